// The run that every chart-kind option panel shares: its form opened with
// the help panel and the panel context, the table link item checked, the
// list of target graph windows filled, the form run, and on confirmation the
// link switch and the chosen graph window handed back. Each panel shows and
// reads back its own values between these steps. GUI thread.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "chart/dialogs/kindpanelitems.h"
#include "chart/model/kindentries.h"
#include "framework/windows/form.h"

// What tells one panel's form from another's.
struct KindPanelFrame {
    const char* resource;
    int16_t templateIndex;
    int16_t help;
    int16_t linkItem;
    int16_t targetList;
    int16_t confirm; // the confirming item; 0: every result but `cancel` confirms, Esc too
    int16_t cancel;
    int16_t focus; // the item focused at the start; 0: the form's default item
};

// One run of a panel, in the panel's storage (zero-initialised).
struct KindPanelSession {
    QplForm form;
    KindPanelContext context;
    TargetWindowList targets;
    const KindPanelFrame* frame;
    int16_t confirmed;
};

// Opens the frame's form with the item callback, sets its help panel and the
// context (table window, subtype, the panel's own record) and shows the
// link item as `linkShown` says (see linkShownFor). 0 when the form cannot
// be opened.
int16_t openKindPanel(KindPanelSession* session, const KindPanelFrame* frame, QplFormCallback callback,
                      QplWindow* table, int16_t subtype, void* values, int16_t linkShown);
// The link item of a panel: offered for a new chart whose caller takes the
// link; else (a change of an existing chart's kind, which leaves its links
// alone) disabled, showing *link, the chart's state, when given.
int16_t linkShownFor(const int16_t* link, int16_t newChart);
// Enables or disables the target list and fills it with "a new window" and
// the graph windows. 0 after a failed fill (reported), the form then closed.
int16_t fillKindPanelTargets(KindPanelSession* session, int16_t enabled);
// Runs the form; 1 when it ended with a result the frame confirms.
int16_t runKindPanelForm(KindPanelSession* session);
// Ends the run: when confirmed, the link switch goes to `link` (when given)
// and, with `take`, the chosen graph window to `window` (null: a new one);
// an existing chart keeps its window. Empties the target list and closes
// the form in every case.
void endKindPanel(KindPanelSession* session, QplWindow** window, int16_t* link, int16_t take);

// A radio item and the value it stands for.
struct RadioChoice {
    int16_t item;
    int16_t value;
};
// The radio items of a kind panel and their values, as the table of kind
// entries lists them for `List`.
template <int16_t List>
constexpr auto kindRadios() {
    std::array<RadioChoice, countKindEntries(List)> radios{};
    size_t n = 0;
    for (const ChartKindEntry& e : chartKindEntries())
        if (e.list == List) radios[n++] = RadioChoice{e.item, e.value};
    return radios;
}
// The value of the first checked radio item of the set, else `none`.
int16_t checkedRadioValue(QplForm* form, std::span<const RadioChoice> set, int16_t none);
// Checks the radio item of the value (none checked when no item has it).
void checkRadioOfValue(QplForm* form, std::span<const RadioChoice> set, int16_t value);
// The entry of the set for the item, null when the item is none of them.
const RadioChoice* radioOfItem(std::span<const RadioChoice> set, int16_t item);
// A radio pair: `on` checked for 1, `off` for 0.
void showRadioPair(QplForm* form, int16_t on, int16_t off, int16_t value);
// A check box shown from a 0/1 value, and its state back as 0/1.
void showSwitch(QplForm* form, int16_t item, int16_t value);
int16_t readSwitch(QplForm* form, int16_t item);
// The text of the frame switch (bit 0x2 of the chart's state): "walls" for
// the subtypes drawn in depth, "frame" for the others.
void setSwitchDText(QplForm* form, int16_t item, bool walls);
