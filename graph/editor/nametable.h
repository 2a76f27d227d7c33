// The table of element names: every named element of a graph document as a
// line of a new table window, with its kind and its attributes on request.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GraphDocument;

// One named element: its name, type and flags.
struct NameTableEntry {
    std::string name;
    uint8_t type;
    uint8_t flags;
};

// The named elements of the document in list order, members of groups
// included; sorted by name (byte by byte, equal names in list order) unless
// `unsorted`, and of a run of equal names only the first unless
// `keepRepeated` (which needs sorting).
std::vector<NameTableEntry> collectNamedElements(GraphDocument* document, bool unsorted, bool keepRepeated);

// Writes the entries into a new table window: line 0 the column titles (name,
// then the kind and the attributes when asked), then one line per entry; the
// table is sized to them. 1 when the table was built; 0 without entries or
// when no table window could be opened.
int16_t writeNameTable(const std::vector<NameTableEntry>& entries, bool kindColumn, bool attributesColumn);

// Command 122: the dialog of the table's options, then the table.
void nameTableCommand(GraphDocument* document);
