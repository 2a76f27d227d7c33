// The settings form of a graph file's recalculate-before-printing flag, the
// page the desktop shows for the file: a check box that stores the flag at
// every click, Undo (back to the flag before the last change) and Default
// (off, the flag before kept for Undo). It runs in a program whose window
// library and resource library are open.
#pragma once
#include <cstdint>
#include <string>

// Item numbers of the form.
namespace recalcpageitem {
constexpr int16_t close = 2, recalculate = 3, undo = 4, standard = 5;
} // namespace recalcpageitem

// Runs the form for the file (an absolute path, code page 850) until it is
// closed. 1, or 0 when the form could not open. A flag that cannot be
// stored is said in a message box and the check box shows the flag kept.
int16_t runRecalcPage(const std::string& file);

// Starts the window system and the resource library `library`, runs the
// form and ends them again: the desktop's settings command. 1, or 0 when
// the window system, the library or the form could not be had.
int16_t showRecalcSettings(const std::string& file, const std::string& library);
