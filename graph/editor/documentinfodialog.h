// The document information dialog of a graph window: the counts of its
// elements, groups and charts, its comment, and the names and data links of
// its charts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DynArray;
struct GraphDocument;
struct QplWindow;

// The names of a document's charts as the dialogs edit them: copies of the
// names as the user sees them (an automatic name without its marker),
// written back to the charts only when the information dialog is confirmed,
// and then only the names that were edited.
struct ChartNamesEdit {
    std::vector<std::string> names;
    std::vector<std::string> shown; // the names as the dialog began with them
    int16_t changed = 0;            // the rename dialog ended with a button other than Cancel
};

// Command 39 of the graph window. On OK the comment is stored (one
// terminating zero when empty) and, when the names were edited, every
// chart whose name was changed takes its new name; the document is then
// modified. 1 confirmed, 0 otherwise.
int16_t documentInfoDialog(QplWindow* view);

// The chart names in a list with an entry field for the selected one.
// 1 when the names may have changed, 0 when left by Cancel or when the
// list could not be filled.
int16_t renameChartsDialog(ChartNamesEdit* state);
