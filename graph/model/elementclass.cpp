// The table of element class rows, indexed by ElementType.
#include "graph/model/elementclass.h"

namespace {
// Empty until the graph module starts; rows point at each kind's own table.
// Global: the registry of element classes is the program's, filled once by the
// graph module.
const ElementClass* elementClasses[kElementClassRows] = {};
} // namespace

const ElementClass* getElementClass(uint8_t type) { return type < kElementClassRows ? elementClasses[type] : nullptr; }

int16_t installElementClass(uint8_t type, const ElementClass* row) {
    if (type >= kElementClassRows) return 0;
    elementClasses[type] = row;
    return 1;
}

void clearElementClasses() {
    for (const ElementClass*& row : elementClasses) row = nullptr;
}
