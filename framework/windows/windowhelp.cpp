// The program's help instance on the help manager, its hook for help on menu
// items, and the help panels of the library's dialogs.
#include "framework/windows/windowhelp.h"

#include "framework/windows/windowstate.h"
#include "platform/help/help.h"

namespace {

// Global: one help instance for the program, created for the main window.
help::HelpInstance* instance = nullptr;
// Global: the library dialogs' panels, set once by the shell.
int32_t libraryHelpIds[libhelp::kCount] = {};
// Global: the program's panels of menu commands, installed by the shell.
const CommandHelpOps* commandHelpOps = nullptr;

bool hookRequest(int16_t mode, uint16_t topic, uint16_t subtopic) { return helpHook(mode, topic, subtopic) != 0; }

constexpr help::HelpHookOps kHelpHookOps = {.helpRequested = hookRequest};

} // namespace

int16_t initHelp(QplWindow* mainWindow, const char* title, const char* library) {
    if (instance) return 1;
    instance = help::createHelpInstance(title ? title : "", library ? library : "");
    if (!instance) return 0;
    help::setHelpHookOps(&kHelpHookOps);
    if (mainWindow) help::associateHelpInstance(instance, mainWindow->frameHwnd);
    return 1;
}

void termHelp(QplWindow*) {
    if (!instance) return;
    help::setHelpHookOps(nullptr);
    help::associateHelpInstance(instance, 0);
    help::destroyHelpInstance(instance);
    instance = nullptr;
}

void showHelpContents() { help::displayHelpContents(instance); }

void showHelpIndex() { help::displayHelpIndex(instance); }

void showHelpPanel(int16_t panel) { help::displayHelpPanel(instance, panel); }

void setHelpActiveWindow(win::Hwnd frame) { help::setHelpActiveWindow(instance, frame); }

void activateWindowHelp(QplWindow* window) {
    if (window) setHelpActiveWindow(window->frameHwnd);
}

int16_t helpHook(int16_t mode, uint16_t, uint16_t subtopic) {
    if (mode != help::hlpm::menu) return 0;
    QplWindow* w = windowLibrary().lastActive;
    if (!w || !w->menuHelpCallback) return 0;
    const int16_t panel = w->menuHelpCallback(static_cast<int16_t>(subtopic));
    if (!panel) return 0;
    showHelpPanel(panel);
    return 1;
}

void setCommandHelpOps(const CommandHelpOps* ops) { commandHelpOps = ops; }

int16_t lookUpCommandHelpPanel(int16_t command) {
    if (!commandHelpOps || !commandHelpOps->panelOfCommand) return 0;
    return commandHelpOps->panelOfCommand(command);
}

int16_t hasHelp() { return instance ? 1 : 0; }

help::HelpInstance* getHelpInstance() { return instance; }

void setLibraryHelpIds(int32_t textFormat, int32_t colourEditor, int32_t twoColourFill, int32_t fileSelection,
                       int32_t jobWindow, int32_t paragraphFormat, int32_t characterTable, int32_t pasteFormat) {
    int32_t ids[libhelp::kCount] = {textFormat, colourEditor,    twoColourFill,  fileSelection,
                                    jobWindow,  paragraphFormat, characterTable, pasteFormat};
    for (int i = 0; i < libhelp::kCount; ++i) libraryHelpIds[i] = ids[i];
}

int32_t getLibraryHelpId(int which) { return which >= 0 && which < libhelp::kCount ? libraryHelpIds[which] : 0; }
