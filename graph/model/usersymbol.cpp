// Creating, measuring and freeing user symbols.
#include "graph/model/usersymbol.h"

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "graph/model/elementlist.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

// Builds an empty user symbol around a record list, adds up its stored size and tears it down
// again, releasing the elements before the record that points to them.
UserSymbol* newUserSymbol() {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    if (!symbol) {
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    *symbol = UserSymbol{};
    symbol->elements = newRecordList();
    if (!symbol->elements) {
        freeMem(symbol);
        alertMessage(ids::graph::outOfMemory);
        return nullptr;
    }
    return symbol;
}

int32_t getUserSymbolSize(const UserSymbol* symbol) {
    if (!symbol) return 0;
    int32_t size = static_cast<int32_t>(sizeof(UserSymbol));
    // No purge is asked for, so measuring moves no position; records marked deleted still add
    // their size, while emptied entries add 0.
    const int32_t n = symbol->elements ? countRecords(symbol->elements, 0) : 0;
    for (int32_t p = 1; p <= n; ++p) size += getRecordSize(symbol->elements, p);
    return size;
}

void freeUserSymbol(UserSymbol* symbol) {
    if (!symbol) return;
    freeElementList(symbol->elements);
    freeMem(symbol);
}
