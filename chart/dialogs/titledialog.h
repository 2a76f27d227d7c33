// The title dialog of a chart: the three titles with their character
// styles, whether each is drawn, their angles and the line, fill and size
// of their boxes, changed as one undo step. The same form without boxes
// and angles edits the program's default titles.
#pragma once
#include <cstdint>

#include "chart/model/chartparts.h"

struct Chart;
struct QplWindow;

// Item numbers of the title form.
namespace titleitem {
constexpr int16_t text1 = 3, text2 = 5, text3 = 7, ok = 8, cancel = 9;
constexpr int16_t angle1 = 14, angle2 = 12, angle3 = 16;
constexpr int16_t shown1 = 29, shown2 = 30, shown3 = 31;
constexpr int16_t fill1 = 20, outline1 = 21, size1 = 22;
constexpr int16_t fill2 = 18, outline2 = 17, size2 = 19;
constexpr int16_t fill3 = 23, outline3 = 24, size3 = 25;
} // namespace titleitem

// The angle that stands for "no angle": the form then has no boxes.
inline constexpr int16_t kNoTitleAngle = 32000;
// Bit of ChartTextStyle::flags: the title is drawn.
inline constexpr int16_t kTitleShown = 0x0002;

// The titles of one chart: the undo record of the dialog. The texts are
// owned copies (allocMem), null or empty for an empty title.
struct TitleChange {
    char* texts[3];
    CharStyle styles[3];
    ChartTextStyle blocks[3];
    int16_t angles[3];
    Chart* chart;
    int32_t byteSize; // the record and its texts
    int16_t partId;   // the part that opened the dialog
};

// The dialog on the chart's titles: nonzero when confirmed and applied, 0
// on Cancel or failure (the chart keeps its titles).
int16_t editChartTitles(QplWindow* window, Chart* chart, int16_t partId);
// Copies the chart's titles into the record (its texts cloned, their bytes
// counted): 1, or 0 after the out-of-memory message (nothing left
// allocated).
int16_t snapshotTitles(const Chart* chart, TitleChange* change);
// Mode 0 runs the form on the record and applies it as one undo step;
// modes 1 and 2 are the step's undo and redo, -1 its release.
int16_t commitTitleChange(QplWindow* window, TitleChange* change, int16_t mode);
// The form on three texts (owned allocMem blocks, replaced on OK) with
// their styles, angles (tenths of a degree; kNoTitleAngle for the first
// offers no angles and no boxes) and boxes (null: none). 1 when confirmed.
// A part id of -1 disables the text items.
int16_t runTitleForm(QplWindow* window, char* texts[3], CharStyle styles[3], int16_t angles[3], ChartTextStyle* blocks,
                     int16_t partId);
