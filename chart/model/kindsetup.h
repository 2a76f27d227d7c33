// The set-up of a chart kind: the kind's option panel runs on a set of
// remembered choices, which are then written into the chart (kind, subtype
// and the option bits that belong to the kind). Used when a chart is made
// from a table (creating) and when the kind of a chart is changed (editing).
//
// The choices of each kind live for the whole run of the program: a new
// chart takes them as they are, an edited chart of the same kind first loads
// its own settings into them. The panels themselves belong to the chart
// dialogs, which install them through KindPanelOps.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;

// The remembered choices of one chart kind. Each kind uses the fields its
// set-up names; the others stay as they are.
struct KindChoices {
    int16_t kind;    // kind 8: 8, or 4 when the panel chose the area form
    int16_t subtype; // as the panel shows it (kind 10: 1 to 10, see plusTen)
    int16_t curveMark;
    int16_t percent;
    int16_t turned;
    int16_t walls;
    int16_t lineKindFlag; // kind 1: kindFlags 0x20000
    int16_t axes2021;     // layoutMode 0x200
    // kind 10
    int16_t layoutMode;
    int16_t renderOption;
    int16_t renderOption2;
    int16_t plusTen;
    // kind 4
    int16_t colourRamps;     // stateFlags 0x20000
    int16_t contourLines;    // template options5 0x10
    int16_t contourShown;    // set by the set-up: the panel offers contourLines
    int16_t surfaceOption;   // template options5 0x2000000
    int16_t surfaceState;    // stateFlags 0x40000
    int16_t firstAxisFlag;   // flags bit 0x1 of the first axis
    int16_t axisChoiceShown; // set by the set-up: the panel offers firstAxisFlag
    int16_t kindFlagGrid;    // kindFlags 0x8000000
    int16_t kindFlagSurface; // kindFlags 0x10000000
    int16_t regridRequested; // set by the panel
    // kind 5
    int16_t tableForm; // 0 to 3
    double tableValues[2];
    int16_t tableSwitches[5]; // tableLayout flags 0x1, 0x8, 0x10, 0x20, 0x20000
    // kind 13
    int16_t subtypeOffered; // set by the set-up
};

// What the panel of a kind is given.
struct KindPanelRequest {
    int16_t kind;         // the kind whose panel runs (8 for the 3-D line panel)
    const char* resource; // the panel's form resource ("RSCLINE", ...)
    Chart* chart;
    void** windowSlot;    // the chart's owner: the graph window the panel chose
    QplWindow* table;     // the table window when creating, else null
    int16_t* dataSetWord; // out, may be null
    KindChoices* choices; // edited in place
    int16_t creating;
    char* objectPath; // kind 13: the chosen object file (1026 bytes), else null
};

// The option panels of the chart kinds. The chart dialogs install them; a
// test installs a double that sets the choices.
struct KindPanelOps {
    // Runs the panel; 1 confirmed, 0 cancelled. Empty (or no table): every
    // panel is cancelled.
    int16_t (*runKindPanel)(KindPanelRequest* request);
};
void setKindPanelOps(const KindPanelOps* ops);
const KindPanelOps* getKindPanelOps();

// options5 = 0x300000 for the template and slots 0 to 32.
void resetCurveOptions(Chart* chart);
// Sets or clears bit 0x100000 of options5 in the template and slots 0 to 32.
void setCurveMark(Chart* chart, int16_t on);

// The set-up of the chart's kind `kind`: 1 confirmed (editing: the result of
// the column check), 0 cancelled, or -1 when the kind has no set-up.
// `table` is the table window when creating; `dataSetWord` and (kind 13)
// `objectPath` receive the panel's choices.
int16_t setupChartKind(int16_t kind, Chart* chart, QplWindow* table, int16_t creating, int16_t* dataSetWord,
                       char* objectPath);

// The remembered choices of a kind (1 to 13; kind 12 shares none with 1).
// Null for a kind without a set-up.
KindChoices* kindChoices(int16_t kind);
// Puts every kind's choices back to the values the program starts with.
void resetKindChoices();
