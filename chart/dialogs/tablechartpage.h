// The settings page of table charts: the table's total size, the width,
// text style, alignment and fills of a column (or of all columns), where the
// texts sit in their cells and the fit tolerance.
#pragma once
#include <cstdint>

#include "chart/dialogs/curvechange.h"
#include "chart/model/chart.h"
#include "framework/windows/form.h"

struct QplWindow;

namespace tableitem {
constexpr int16_t allColumns = 2, left = 5, centred = 6, right = 7, firstFillLabel = 9, firstFill = 11, secondFill = 13,
                  alternate = 14, secondFillLabel = 15, ok = 16, cancel = 17, alignOn = 18, fillsOn = 19,
                  columnName = 21, widthLabel = 22, columnWidth = 23, widthUnit = 24, textStyle = 25,
                  availableLabel = 26, available = 27, totalWidth = 29, totalWidthUnit = 31, totalHeight = 32,
                  totalHeightUnit = 34, narrowest = 37, lowest = 38, top = 40, middle = 41, bottom = 42,
                  fontsSilently = 43, tolerance = 46, coupled = 48;
}

// The table layout under the names of the page (chartnames.h): minRowHeight,
// minColumnWidth = values[0], [1]; tableFlags = flags; totalWidth,
// totalHeight = values2[0], [1]; tableNumber (the fit tolerance) = word.
namespace tablelayoutbit {
constexpr uint32_t headerRow = 0x20, headerColumn = 0x40, heightSet = 0x100, widthSet = 0x200, fontsSilently = 0x800,
                   textsAtTop = 0x1000, textsAtBottom = 0x2000, coupled = 0x4000, columnWidthSet = 0x8000;
}

// The undoable change: the settings head (whose curve part is the whole
// curve set, which holds every column's text style, width and state word),
// then the table layout.
struct TableChange {
    SettingsChange head;
    TableChartLayout layout;
};

// The page's working values (the form's user data).
struct TablePageState {
    ChartTextStyle font; // the working text style
    FillStyleEntry fill1;
    FillStyleEntry fill2;
    int16_t fontChanged;
    int16_t alignOn;
    int16_t fillsOn;
    int16_t realColumn; // the curve is a data column, not the header
    int16_t coupled;
    double totalWidth, totalHeight, columnWidth; // accepted, cm
    double shownWidth, shownHeight, shownColumn; // as shown at opening, cm
    double minColumnWidth, minRowHeight;
    double available; // the width the column may reach when coupled
    QplWindow* window;
    Chart* chart;
    ChartCurve* curve;
    int16_t index; // the curve's slot
    int32_t columnCount, rowCount;
    int16_t single, live, widthActive, totalActive, widthChanged;
    int16_t lastItem;
    int16_t lastNumber;
    // The colour model the fill and font dialogs show, the document's at
    // opening; the document takes the one chosen last only on OK.
    int16_t colourModel;
};

// 1 when the chart changed, 0 when cancelled.
int16_t editTableChartSettings(QplWindow* window, Chart* chart, int16_t curveId);
int16_t tablePageItemChanged(QplForm* form, int16_t item);
int16_t exchangeTableValues(SettingsChange* record, Chart* chart, int16_t direction);
int16_t beginTableChange(QplWindow* window, TableChange* record, Chart* chart, ChartCurve* target, int16_t wholeSet);
// The checks of the three sizes (centimetres): 1 accepted, 0 refused after
// the message with the last accepted value shown again.
int16_t checkTotalWidth(QplWindow* window, QplForm* form, TablePageState* page, double value);
int16_t checkColumnWidth(QplWindow* window, QplForm* form, TablePageState* page, double value);
int16_t checkTotalHeight(QplWindow* window, QplForm* form, TablePageState* page, double value);
void updateTableItems(QplForm* form, TablePageState* page);
// The paint callback of the fill previews (items 11 and 13); userData is
// the working fill the item shows.
int drawFillPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect* update);
