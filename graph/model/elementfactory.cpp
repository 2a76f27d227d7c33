// Element creation through the class rows.
#include "graph/model/elementfactory.h"

#include "graph/model/elementdispatch.h"

GraphElement* createGraphObject(GraphDocument* document, uint8_t type, const ElementParams* params, int16_t group,
                                uint8_t flags) {
    if (!document || !params) return nullptr;
    // The type must match the record held in the union, since the class receives it as an untyped
    // pointer.
    GraphElement* element = createElement(type, document, params);
    if (!element) return nullptr;
    // Flags and group overwrite whatever the class set during creation.
    element->flags = flags;
    element->groupNumber = group;
    return element;
}
