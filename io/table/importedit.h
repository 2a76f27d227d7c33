// The edit around an import or an insertion: with the edit flag one table
// edit, so that the whole import is one undo step named "Import"; a file
// larger than 100000 bytes with undo on is imported without recording after
// the user is told, and the window's undo list is emptied. Leaving the scope,
// on every return, closes the edit, puts undo recording back, marks the
// table modified and refreshes the window's menus. The cells of the import
// are sized together when it ends (table/cellfitting.h).
#pragma once
#include <cstdint>

#include "table/cellfitting.h"

struct TableDocument;

class ImportEdit {
public:
    ImportEdit(TableDocument* doc, const char* path, int16_t edit);
    ~ImportEdit();
    ImportEdit(const ImportEdit&) = delete;
    ImportEdit& operator=(const ImportEdit&) = delete;

private:
    TableDocument* doc_;
    bool edit_;
    bool undoPaused_ = false;
    CellFittingScope fitting_;
};
