// What the desktop asks of the program for one graph or table file: open it,
// recalculate it, or print it. The file and the printer travel as separate
// fields, so that no file name can be taken for a printer.
#pragma once
#include <cstddef>
#include <string>

enum class DesktopAction { openGraph, recalculate, print, openTable, none };

struct DesktopRequest {
    DesktopAction action = DesktopAction::none;
    std::string file;         // absolute, in code page 850 as the pipe takes it
    std::string printer;      // print: the queue; empty for the default one
    bool recalculate = false; // print: the file's flag, read when the request is made
};

// The longest request text with its NUL: a Linux path and its prefix.
constexpr size_t kMaxRequestText = 4096;

// The request text of the graph and table classes: the file itself (open),
// "-r" and the file (recalculate) or "-p" and the file (print).
std::string makeRequestText(const DesktopRequest& request);
// The request a text stands for: a text without a leading '-' opens the file
// (a graph, or a table for the table class), "-r" and "-p" recalculate or
// print the file after them (graphs only); any other text asks for nothing
// (DesktopAction::none), and so does every '-' text of the table class but
// the single character "-", which opens the file of that name.
DesktopRequest parseRequestText(const std::string& text, bool tableClass);
// Whether the request fits: its text, and the printer's name, each within
// kMaxRequestText bytes with the NUL. A request that does not fit is not sent.
bool fitsRequestText(const DesktopRequest& request);
