// Start and end of the graph module.
#include "graph/model/graphmodule.h"

#include "graph/model/elementclass.h"

namespace {

// The class row each element kind defines at the end of its own file; a kind
// joins here when it is built. Types without a kind (and tool rows not yet
// built) answer null and keep an empty row.
const ElementClass* builtInClassRow(uint8_t type) {
    switch (type) {
        default: return nullptr;
    }
}

} // namespace

int16_t initGraphModule() {
    for (uint8_t type : kElementClassOrder) installElementClass(type, builtInClassRow(type));
    return 1;
}

int16_t exitGraphModule() {
    clearElementClasses();
    return 1;
}
