// The links dialog of a chart ("RSCLINKS" 0): every column of every data
// set with its table, role and side; pointing a data set at another file,
// unlinking, removing it or showing its table; the line range and the link
// options. Confirmed, the data store is rebuilt as one undoable change of
// the chart; cancelled, the links and options are as they were.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

// Items of the dialog.
namespace linksitem {
constexpr int16_t list = 2, ok = 3, unlink = 4, showTable = 5, chooseFile = 6, removeData = 8, cancel = 9;
constexpr int16_t fromLine = 12, fromLabel = 13, toLine = 14, toLabel = 15, roleOptions = 18;
constexpr int16_t allLines = 19, storedLines = 20, groupMode = 22;
constexpr int16_t rescaleRows = 24, rescaleColumns = 25, rescaleZ = 26, titles = 27, fullRecalc = 28;
constexpr int16_t curveSwitch = 29, firstSide = 30, secondSide = 31;
constexpr int16_t roleNone = 36, roleDeviation = 37, roleDeviationPlus = 38, roleDeviationMinus = 39;
constexpr int16_t roleZ = 40, roleX = 41, roleY = 42, roleXDeviation = 43, chartName = 45;
} // namespace linksitem

// Runs the dialog on the chart of the graph window's document. 1 when the
// links changed (the change was made), else 0.
int16_t linksDialog(QplWindow* graph, Chart* chart);
