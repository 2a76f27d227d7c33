// The copy tool of graph files with their linked tables (main window
// command 41): graph files are copied or moved to one directory, the tables
// their charts link to are copied to another, the links of the copies are
// turned to the copied tables, and everything done is written to the log
// "QCPYLOG.TXT" in the graph target directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Chart;
struct QplForm;

constexpr const char* kCopyToolLogName = "QCPYLOG.TXT";

// One table link of a chart of a listed graph file.
struct TableLinkEntry {
    std::string path; // the table file as the link names it
    std::string name; // its file name without directory
    int32_t graphIndex;
    Chart* chart;
    int16_t copied;
    int16_t exists;
};

struct CopyToolState {
    std::vector<std::string> files; // the graph files
    char graphTarget[1024];
    char tableTarget[1024];
    int16_t move;            // 1: the sources go after a complete copy
    int16_t stopOnAmbiguous; // 1: nothing is copied when two tables share a name
    int16_t error;
    int32_t current; // the file being processed, -1 when idle
    int32_t copiedCount;
    QplForm* form; // the tool's form for its status items, or null
};

// Runs one copy or move of the state's files into its target directories
// (which must exist) and writes the log. 1.
int16_t copyGraphFiles(CopyToolState* state);
// A run as the form's copy and move buttons start it: a missing target
// directory is created when the user agrees (0x15370058). 1 when the run
// took place, 0 when it was cancelled or a directory could not be made.
int16_t runCopyTool(CopyToolState* state, int16_t move);
// Main window command 41: the form of the copy tool ("RSCPANEL" index 24).
void copyGraphFilesTool();
