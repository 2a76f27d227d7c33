// The option panels of the chart kinds: a new chart, a refilled template or
// a change of a chart's kind asks the subtype and the switches of the kind,
// the graph window that receives a new chart and whether the chart stays
// linked to its table file.
//
// Every panel returns 1 when the user confirmed and 0 otherwise (also when
// its form cannot be opened or its target list cannot be filled); only a
// confirmation changes a value. Arguments in the same order throughout: the
// chosen graph window (null: a new window; written only for a new chart),
// the table window, the link switch (may be null), the panel's values, and
// last whether the chart is new. Values are 0/1 switches unless named.
#pragma once
#include <cstdint>

#include "chart/model/kindsetup.h"

struct QplWindow;

// Kind 1.
int16_t editLineOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* rowsSorted,
                        int16_t* switchB, int16_t* orientation, int16_t* switchD, int16_t* switchE, int16_t newChart);
// Kind 11.
int16_t editLineVariantAOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype,
                                int16_t* orientation, int16_t* switchD, int16_t newChart);
// Kind 12.
int16_t editLineVariantBOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* switchB,
                                int16_t* switchD, int16_t newChart);
// Kind 8, and kind 4 with subtypes 5 to 8: the panel also chooses the kind.
int16_t edit3DLineOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* kind, int16_t* subtype,
                          int16_t* viewSwitch, int16_t* rowsSorted, int16_t* switchD, int16_t newChart);
// Kind 4. `smooth` and `axisSwitch` may be null: their items are then left
// out.
struct AreaOptions {
    int16_t* subtype;
    int16_t* grid;
    int16_t* recompute;
    int16_t* smooth;
    int16_t* viewSwitch;
    int16_t* switchC;
    int16_t* switchD;
    int16_t* switchA;
    int16_t* switchB;
    int16_t* axisSwitch;
    int16_t* optionE;
    int16_t* optionF;
};
int16_t editAreaOptions(QplWindow** window, QplWindow* table, int16_t* link, const AreaOptions* values,
                        int16_t newChart);
// Kind 7.
int16_t editProfileOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* rowsSorted,
                           int16_t* orientation, int16_t* switchD, int16_t newChart);
// Kind 2.
int16_t editBarOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* orientation,
                       int16_t* switchB, int16_t* switchD, int16_t newChart);
// Kind 3.
int16_t editPieOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* switchB,
                       int16_t newChart);
// Kind 5: the form index 0 to 3 (the subtype minus 1), five switches and
// two lengths in centimetres, shown in the measurement unit `unit`.
struct TableOptions {
    int16_t* form;
    int16_t* switch1;
    int16_t* switch2;
    double* length2;
    double* length1;
    int16_t* switch3;
    int16_t* switch4;
    int16_t* switch5;
    int16_t unit;
};
int16_t editTableOptions(QplWindow** window, QplWindow* table, int16_t* link, const TableOptions* values,
                         int16_t newChart);
// Kind 6.
int16_t editSpecialOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* orientation,
                           int16_t* switchD, int16_t newChart);
// Kind 10: the view flag word, the start angle in tenths of a degree and
// the sense (1 or -1).
int16_t editPolarOptions(QplWindow** window, QplWindow* table, int16_t* link, int16_t* subtype, int16_t* viewWord,
                         int16_t* angle, int16_t* sense, int16_t* rowsSorted, int16_t* variant, int16_t newChart);
// Kind 13: the graph file shown (a buffer of kObjectPathSize bytes) and the
// placement (may be null: not offered).
constexpr int32_t kObjectPathSize = 1026;
int16_t editObjectOptions(QplWindow** window, QplWindow* table, int16_t* link, char* path, int16_t* subtype,
                          int16_t newChart);
// Charts from a template file: the option word (templateoption bits) and
// the graph window, which is always taken (null: a new one).
int16_t editTemplateOptions(QplWindow** window, QplWindow* table, int16_t* options);

// Runs the panel of the request's kind on its remembered choices.
int16_t runKindPanelRequest(KindPanelRequest* request);
// The panels as the chart model asks for them.
extern const KindPanelOps kKindPanels;
