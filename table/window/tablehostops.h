// What the table window asks of the program around it: the start directory
// of its file dialogs, the limits of its undo list and the recent-file list.
// The shell installs the table at start-up; a test installs its own. Every
// slot may be empty; its comment says what happens then.
#pragma once
#include <cstdint>

struct QplWindow;

struct TableHostOps {
    // The program's current table directory (kMaxPath bytes). Empty: "", the
    // process's current directory.
    void (*getTableDirectory)(char* out);
    // A Save As chose a file in `dir`: it becomes the current table
    // directory. Empty: nothing is remembered.
    void (*setTableDirectory)(const char* dir);
    // The undo limits of a new table window: the steps always kept and the
    // byte budget. Empty: 20 steps and 50000 bytes.
    void (*getUndoLimits)(int32_t* steps, int32_t* bytes);
    // Enters a saved or opened table file in the recent-file list, with the
    // window that shows it (null when none). Empty: nothing.
    void (*addRecentFile)(QplWindow* window, const char* path);
};

// Installs `ops` (kept, not copied); null empties every slot.
void setTableHostOps(const TableHostOps* ops);

// The wrappers, each with its slot's empty default.
void getTableDirectory(char* out);
void setTableDirectory(const char* dir);
void getTableUndoLimits(int32_t* steps, int32_t* bytes);
void addRecentTableFile(QplWindow* window, const char* path);
