// Help: one help instance for the whole program, created for the main window
// at start; panels are shown by numeric id. Help asked on a menu item is
// answered by the active document window's menu-help call-back. GUI thread.
#pragma once
#include <cstdint>

#include "framework/windows/window.h"
#include "platform/help/help.h"
#include "platform/win/types.h"

// Creates the help instance for the help file `library` with the help
// window's title, installs the help hook and associates the instance with
// the main window's frame; 0 when the help file cannot be read (the program
// then runs without help).
int16_t initHelp(QplWindow* mainWindow, const char* title, const char* library);
// Releases the hook and the association, destroys the instance.
void termHelp(QplWindow* mainWindow);
void showHelpContents();
void showHelpIndex();
void showHelpPanel(int16_t panel);
// The frame whose help is asked for.
void setHelpActiveWindow(win::Hwnd frame);
void activateWindowHelp(QplWindow* window);
// The help hook: help on a menu item (mode -3) of the last activated
// document window with a menu-help call-back shows the panel the call-back
// gives and answers 1; every other request, and a call-back that knows no
// panel (0), answers 0, for the help manager's own handling.
int16_t helpHook(int16_t mode, uint16_t topic, uint16_t subtopic);

// The program's help panels of menu commands, which document frames of every
// kind take as their menu-help call-back; the shell installs the table at
// start-up, since the panels of the whole menu are the program's business.
struct CommandHelpOps {
    // The help panel of a menu command. Empty: 0.
    int16_t (*panelOfCommand)(int16_t command);
};
// Installs `ops` (kept, not copied); null removes them.
void setCommandHelpOps(const CommandHelpOps* ops);
// The panel of a menu command by the installed table; 0 without one, and
// help on the item then shows the help contents. A frame's menuHelpCallback.
int16_t lookUpCommandHelpPanel(int16_t command);

// Whether a help instance exists.
int16_t hasHelp();
// The help instance, null when none (to ask what its window shows).
help::HelpInstance* getHelpInstance();

// The help panels of the library's dialogs, set once at start by the shell:
// text format, colour editor, two-colour fill, file selection, job window,
// paragraph format, character table, paste format.
namespace libhelp {
constexpr int kTextFormat = 0, kColourEditor = 1, kTwoColourFill = 2, kFileSelection = 3, kJobWindow = 4,
              kParagraphFormat = 5, kCharacterTable = 6, kPasteFormat = 7, kCount = 8;
} // namespace libhelp
void setLibraryHelpIds(int32_t textFormat, int32_t colourEditor, int32_t twoColourFill, int32_t fileSelection,
                       int32_t jobWindow, int32_t paragraphFormat, int32_t characterTable, int32_t pasteFormat);
// The panel of a library dialog (libhelp index); 0 until set.
int32_t getLibraryHelpId(int which);
