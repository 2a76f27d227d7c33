// Selecting the elements of a graph document by their attributes: line,
// fill and text attributes, a colour in any of them, the name, the kind and
// the state flags.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "graph/model/element.h"

struct GraphDocument;
struct SearchRequest;

namespace selectcriterion {
constexpr int32_t line = 1 << 0;
constexpr int32_t fill = 1 << 1;
constexpr int32_t text = 1 << 2;
constexpr int32_t marker = 1 << 3;
constexpr int32_t groupsOnly = 1 << 6;
constexpr int32_t canTransform = 1 << 7;
constexpr int32_t name = 1 << 9;
constexpr int32_t textsOnly = (1 << 11) | (1 << 12);
constexpr int32_t canMove = 1 << 13;
constexpr int32_t canRotate = 1 << 14;
constexpr int32_t colourOnly = 1 << 18;
} // namespace selectcriterion

namespace selectstate {
constexpr int16_t selectedUnlocked = 0x01;
constexpr int16_t locked = 0x02;
constexpr int16_t notPrinted = 0x04;
constexpr int16_t hidden = 0x10;
} // namespace selectstate

// What the criteria dialog fills in.
struct SelectCriteria {
    int32_t criteria; // selectcriterion bits
    int16_t state;    // selectstate bits
    char name[257];
    ColourRecord colour; // colour-only mode
    ElementLineAttr line;
    ElementFillAttr fill;
    ElementTextAttr text; // changeMask: the parts compared (textmask); the angle is not
};

// 1 when the element passes every requested test.
int16_t matchesCriteria(GraphElement* element, const SelectCriteria& criteria);
// Selects every matching element (for a chart member its whole chart) that is
// not selected yet; the number of selections made.
int32_t selectMatching(GraphDocument* document, const SelectCriteria& criteria, int16_t drawHandles);
// Searches (and replaces, as the search dialog asks) inside a matching text,
// which is edited in place meanwhile: -2 when the element does not match, 0
// when it cannot be searched or the search was stopped or refused, else the
// number of occurrences found in it.
int32_t searchInMatching(GraphDocument* document, GraphElement* element, const SelectCriteria& criteria,
                         SearchRequest* request);
