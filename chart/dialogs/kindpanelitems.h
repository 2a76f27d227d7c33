// The two items that every chart-kind option panel carries: the list in
// which the user picks the graph window that receives the new chart, and
// the check box that links the new chart to its table file.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/base/stringid.h"
#include "framework/windows/listcontrol.h"

struct QplForm;
struct QplWindow;

// KindPanelContext::linkShown of a link item the user may change (a new
// chart's; it starts checked).
constexpr int16_t kLinkOffered = -1;

// The user data of a chart-kind option panel.
struct KindPanelContext {
    int16_t linkItem;       // the item id of the link check box
    QplWindow* table;       // the table window the chart is made from, or null
    int16_t subtype;        // the subtype chosen so far
    void* values;           // the panel's own record, or null
    int16_t linkShown = -1; // kLinkOffered; else nobody reads the link item back and it shows this state disabled
};

// A list box of target windows: entry 0 a fixed text, entry k (k >= 1) the
// graph window windows[k - 1].
struct TargetWindowList {
    ListBoxBlock box;
    DynArray windows; // QplWindow*
};

// Binds the list box item to the list and fills it: the text of `firstEntry`,
// then the file name of every graph window; entry 0 selected. 1, or 0 after
// the out-of-memory message with the list box emptied.
int16_t fillTargetWindowList(TargetWindowList* list, QplForm* form, int16_t item, StringId firstEntry);
// The graph window of the selected entry when `take` is set and one is
// selected, else null; empties the list in every case (called once after
// each fill, whatever the form answered).
QplWindow* takeTargetWindow(TargetWindowList* list, int16_t take);

// For the item callback of a panel (whose user data is a KindPanelContext):
// 1 when `item` is the link item of a panel with a table window, after the
// rule: a checked link to a table that was never saved asks whether to save
// it; Save As keeps the link, refusing or a failed or cancelled Save As
// unchecks it. 0 for any other item.
int16_t checkTableLinkItem(QplForm* form, int16_t item);
// An offered link item: enabled and checked, then the rule applied to it;
// else disabled, showing the context's state.
void initTableLinkItem(QplForm* form);
