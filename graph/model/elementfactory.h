// The one way code outside the element classes makes a new element: the
// create operation of the type's class row, then the caller's flags and
// group number. The parameter records of the types are joined in
// ElementParams (graph/model/elements/elementparams.h).
#pragma once
#include <cstdint>

#include "graph/model/element.h"

struct GraphDocument;
union ElementParams;

// Appends a new element of `type` built from `params` (the record of that
// type) to the document's current element list, and gives it `flags` and
// `group`. Null when the type has no class or no create operation, or when
// the class refused the record or ran out of memory (the list is then as it
// was). Nothing else happens: no undo step, no redraw, no selection.
GraphElement* createGraphObject(GraphDocument* document, uint8_t type, const ElementParams* params, int16_t group,
                                uint8_t flags);
