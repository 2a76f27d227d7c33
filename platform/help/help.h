// The help manager: one help instance shows the panels of a help file in its
// own help window, by numeric panel id, with a contents page and an index.
// Help asked on a menu item goes first to the application's hook. GUI thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace help {

struct HelpInstance;

// Kinds of help request given to the hook.
namespace hlpm {
constexpr int16_t frame = -1;
constexpr int16_t window = -2;
constexpr int16_t menu = -3;
} // namespace hlpm

// The application's say in a help request; set by the application, empty
// slots (or no table) leave every request to the help manager.
struct HelpHookOps {
    // True when the application answered the request itself. For menus,
    // topic is the menu's owner window id and subtopic the item id.
    bool (*helpRequested)(int16_t mode, uint16_t topic, uint16_t subtopic);
};
void setHelpHookOps(const HelpHookOps* ops);

// Creates the instance for a help file (a name without a directory is looked
// for in the program's directory) with the help window's title; null when
// the file cannot be read. While an instance exists it answers help on menu
// items (after the hook), by showing its contents.
HelpInstance* createHelpInstance(std::string_view title, std::string_view library);
// Destroys the help window and the instance.
void destroyHelpInstance(HelpInstance* instance);

// Shows a panel in the help window; false when the file has no such panel
// (the window then says so).
bool displayHelpPanel(HelpInstance* instance, int32_t panel);
void displayHelpContents(HelpInstance* instance);
void displayHelpIndex(HelpInstance* instance);
// The window whose help is asked for (the help window stays above it).
void setHelpActiveWindow(HelpInstance* instance, win::Hwnd active);
// Associates the instance with a frame (0: none).
void associateHelpInstance(HelpInstance* instance, win::Hwnd frame);
win::Hwnd associatedFrame(HelpInstance* instance);

// What the help window shows.
enum class HelpPage { none, panel, contents, index, missing };
struct HelpView {
    HelpPage page = HelpPage::none;
    int32_t panel = 0; // HelpPage::panel and HelpPage::missing
    bool visible = false;
    win::Hwnd frame = 0;
    win::Hwnd activeWindow = 0;
};
HelpView queryHelpView(const HelpInstance* instance);
// The texts of the lines the help window shows, first to last.
std::vector<std::string> helpWindowLines(const HelpInstance* instance);

} // namespace help
