// Opening files by their type from the main window: the Open and Import
// table commands, opening a file by name (recent files, reopening at start),
// reopening the marked recent files, and the macro command of document
// windows.
#pragma once
#include <cstdint>

struct QplWindow;

// The Open command: the file dialog on the last open directory with its six
// filters and the graph preview, then openChosenFile.
void cmdFileOpen();
// What Open does with the name the dialog gives: graph files and templates in
// a graph window, tables in a table window, graphics libraries in their
// window, other drawings imported into a new graph window; a name without
// extension is tried as a graph file, then as a table, then bare. 1 when a
// window shows the file.
int16_t openChosenFile(const char* path);
// Whether the Open dialog lists `path` under the filter of that index.
int16_t acceptOpenFile(const char* path, int16_t filterIndex);
// The Import table command: the file dialog on the import directory, then
// the file in a table window.
void cmdImportTable();
// Whether the Import table dialog lists `path` under the filter of that index.
int16_t acceptImportFile(const char* path, int16_t filterIndex);
// 1 when `path` names a table document by its type (the filter index is not
// used); the filter of the dialog in which a linked table is picked.
int16_t isTableFile(const char* path, int16_t filterIndex);

// Opens a graph document or template, a table or a graphics library by its
// type, enters it in the recent-file list and raises its window. A missing
// file is reported with its path. 1 when a window shows it.
int16_t openFileByName(const char* path);
// Opens recent-file entry count-1-n (0 the newest).
int16_t openRecentFile(int32_t n);
// Opens the recent files whose flags have a bit of `mask`, oldest first, or
// the newest when none has; a file that fails is dropped from a list longer
// than five, else unmarked (a file that no longer exists without a box). The
// number opened; -1 when memory ran out.
int32_t reopenRecentFiles(int16_t mask);

// The macro command of graph and table windows: the macro file dialog, the
// macro run for the window, then every window the macro opened handed to the
// user.
void chooseAndRunMacro(QplWindow* window);
