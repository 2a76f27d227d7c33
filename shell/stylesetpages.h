// The two curve style set pages of the preferences: 32 entries drawn as
// items 7 to 38, a click edits one; save, load and the defaults.
#pragma once
#include <cstdint>

#include "chart/model/stylesets.h"

struct QplForm;

// What a style set page works on: the dialog's copy of the sets.
struct StyleSetPage {
    QplForm* form;
    CurveStyleSets* sets;
    int16_t unit; // the dialog unit the line dialog shows widths in
};

// Hooks the drawing of the 32 entries up; the page's userData must be `page`.
void prepareLineSetPage(StyleSetPage* page);
void prepareFillSetPage(StyleSetPage* page);
// The pages' item handlers.
int16_t lineSetPageItem(QplForm* form, int16_t item);
int16_t fillSetPageItem(QplForm* form, int16_t item);
