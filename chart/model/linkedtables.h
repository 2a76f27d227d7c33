// Finding and opening the tables linked to a chart's data sets: one link
// (every refresh uses it), and all links of the charts of a graph window.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct QplWindow;

// The table window of link `link` of the chart, opened without the question
// to create a missing file (hidden with `hidden`), or null. A table window
// that shows the file already is answered with *wasOpen 1. Otherwise the
// stored name, then the same file name in the default table folder and in
// the graph document's folder are tried; a window without owner asks before
// taking such a candidate and lets the user look for a missing file. A file
// found elsewhere becomes the link's name and marks the graph modified.
QplWindow* openLinkedTable(QplWindow* graph, Chart* chart, int32_t link, int16_t hidden, int16_t* wasOpen);
// Opens the linked tables of every chart of the graph window's document
// (links with a not-linked name left out); a table open already is brought
// to the front unless hidden. 1 when the document has charts, else 0.
int16_t openLinkedTables(QplWindow* graph, int16_t hidden);
// Lets the user choose another table file for a link; confirms a changed
// file name first. 1 when `name` was replaced, 0 cancelled.
int16_t chooseLinkedTableFile(std::string& name);
// Whether a link name is one of the two names of a data set without table.
bool isNotLinkedName(const char* name);
// The name a link gets when its table is lost ("No table").
const char* defaultTableName();
