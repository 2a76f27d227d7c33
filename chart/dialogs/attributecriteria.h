// The two commands of a graph window that work on all its elements at
// once: select by attributes (the criteria dialog, "RSCPANEL" 25, whose
// OK selects the elements the matcher finds) and find text (the program's
// search form over the texts of the page).
#pragma once
#include <cstdint>
#include <string>

#include "framework/base/colourrecord.h"
#include "graph/editor/selectbyattributes.h"

struct QplForm;
struct QplFormItem;
struct QplWindow;
struct Rect;
struct SearchRequest;
struct Vgc;

// Items of "RSCPANEL" template 25.
namespace criteriaitem {
constexpr int16_t line = 2, fill = 3, text = 4, notPrinted = 7, locked = 8, colour = 9, values = 10, name = 11;
constexpr int16_t hidden = 12, ok = 13, cancel = 14, preview = 16, anyAttributes = 17, byName = 18, allElements = 19;
constexpr int16_t onlySelected = 20;
} // namespace criteriaitem

// The criteria of the dialog, kept for the program run and filled anew at
// every opening: the matcher's criteria (its state word holds the scope
// bits, its text's change mask the text properties that count) and the
// window the dialog was opened for.
struct AttributeCriteria {
    SelectCriteria select;
    QplWindow* window;
};
AttributeCriteria& programAttributeCriteria();

// Command 168: 1 when OK was chosen and the selection made, else 0.
int16_t selectByAttributes(QplWindow* window);
// Command 169 with the program's search request: 1 when the search form
// ran, 0 when it cannot be opened.
int16_t findTextInGraph(QplWindow* window, SearchRequest* request);
// The graph window's commands 168 and 169.
void runCriteriaCommand(QplWindow* view, int16_t command);

// The value editor behind item 10: the dialog of the first criterion set
// (colour, line, fill, text style); a cancelled one passes on to the next.
void editCriterionValues(QplForm* form, AttributeCriteria* criteria);
// The paint call-back of item 16.
int drawCriteriaPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect* area);
// "<colour text> r:.., g:.., b:.." (and the other models) with components
// on 0..100.
std::string formatColourText(const ColourRecord& colour, int16_t model);
