// The table of element names ("RSCPANEL" index 21).
#include "graph/editor/nametable.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/elementnames.h"
#include "graph/editor/graphtableops.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

namespace nameitem {
// Builds a table of element names from a graph document. nameTableCommand runs the steps in order:
// the dialog fills a NameTableChoice, collectNamedElements copies name, type and flags of the
// named elements into a vector, and writeNameTable turns that vector into a table window. The
// entries are copies, so the writing step no longer needs the document. A cancelled dialog or an
// empty vector ends the command before a table is opened.
constexpr int16_t ok = 3, unsorted = 5, keepRepeated = 6, kindColumn = 7, attributesColumn = 8;
} // namespace nameitem

constexpr int kNameTableTemplate = 21;
constexpr int16_t kNameTableHelp = 21508;
constexpr int16_t kNameTableFormFlags = 5; // titled, centred
// The attributes column holds at most this many characters of the flags' text.
constexpr size_t kAttributesLength = 254;

struct NameTableChoice {
    bool unsorted = false, keepRepeated = false, kindColumn = false, attributesColumn = false;
};

// Returns -1 for the one item it handles itself and passes other ids through, so OK reaches
// runForm as its own id.
int16_t nameTableCallback(QplForm* form, int16_t id) {
    if (id == nameitem::unsorted) {
        // Repeated names are only dropped from a sorted list, so the choice to keep them is greyed
        // while unsorted is ticked.
        enableFormItem(form, nameitem::keepRepeated, isFormItemChecked(form, id) ? 0 : 1);
        return -1;
    }
    return id;
}

// Writes to `choice` only when OK ended the dialog; after a cancel it keeps its defaults.
bool askNameTableChoice(NameTableChoice* choice) {
    auto form = std::make_unique<QplForm>();
    QplForm* f = form.get();
    if (!openForm(f, "RSCPANEL", kNameTableTemplate, nameTableCallback, kNameTableFormFlags)) return false;
    f->helpId = kNameTableHelp;
    const int16_t result = runForm(f, nameitem::ok);
    if (result == nameitem::ok) {
        // The ticks are read before closeForm, while the form's items still exist.
        choice->unsorted = isFormItemChecked(f, nameitem::unsorted) != 0;
        choice->keepRepeated = isFormItemChecked(f, nameitem::keepRepeated) != 0;
        choice->kindColumn = isFormItemChecked(f, nameitem::kindColumn) != 0;
        choice->attributesColumn = isFormItemChecked(f, nameitem::attributesColumn) != 0;
    }
    closeForm(f);
    return result == nameitem::ok;
}

// strcmp compares bytes, so capitals come before small ASCII letters: "Zone" sorts ahead of
// "area".
bool isNameBefore(const NameTableEntry& a, const NameTableEntry& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
}

const char* textOf(StringId id) {
    const char* text = getResString(id);
    return text ? text : "";
}

} // namespace

std::vector<NameTableEntry> collectNamedElements(GraphDocument* d, bool unsorted, bool keepRepeated) {
    std::vector<NameTableEntry> entries;
    if (!d || !d->elements) return entries;
    const int32_t n = countRecords(d->elements, 1);
    // List positions count from 1, so the last one is n itself.
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e) continue;
        std::string name = readElementName(e);
        if (!name.empty()) entries.push_back({std::move(name), e->type, e->flags});
    }
    // Returns before the removal of repeats, so keepRepeated has no effect on an unsorted list.
    if (unsorted) return entries;
    std::stable_sort(entries.begin(), entries.end(), isNameBefore);
    if (!keepRepeated) {
        auto same = [](const NameTableEntry& a, const NameTableEntry& b) { return a.name == b.name; };
        // std::unique compares neighbours only and relies on the sort above. Names B, A, B become
        // A, B, B and then A, B; the B that stays carries the type and flags of the first B in the
        // list.
        entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
    }
    return entries;
}

int16_t writeNameTable(const std::vector<NameTableEntry>& entries, bool kindColumn, bool attributesColumn) {
    if (entries.empty()) return 0;
    TableDocument* table = openGraphTable();
    if (!table) return 0;
    int32_t columns = 0;
    setGraphTableCell(table, 0, columns++, textOf(ids::analysis::nameTableNames));
    // Columns are handed out in order and -1 marks one not asked for: both options give 1 and 2,
    // attributes alone gets 1.
    const int32_t kindAt = kindColumn ? columns++ : -1;
    const int32_t attributesAt = attributesColumn ? columns++ : -1;
    if (kindAt >= 0) setGraphTableCell(table, 0, kindAt, textOf(ids::grapheditor::nameTableKinds));
    if (attributesAt >= 0) setGraphTableCell(table, 0, attributesAt, textOf(ids::grapheditor::nameTableAttributes));
    int32_t line = 1;
    for (const NameTableEntry& entry : entries) {
        setGraphTableCell(table, line, 0, entry.name.c_str());
        if (kindAt >= 0) setGraphTableCell(table, line, kindAt, getElementTypeName(entry.type));
        if (attributesAt >= 0) {
            char flags[kElementFlagsTextSize];
            std::string text = describeElementFlags(entry.flags, flags);
            if (text.size() > kAttributesLength) text.resize(kAttributesLength);
            setGraphTableCell(table, line, attributesAt, text.c_str());
        }
        ++line;
    }
    // `line` has moved past the last entry and so equals the number of lines, titles included:
    // three entries give 4.
    sizeGraphTable(table, line, columns);
    return 1;
}

void nameTableCommand(GraphDocument* d) {
    if (!d) return;
    NameTableChoice choice;
    if (!askNameTableChoice(&choice)) return;
    writeNameTable(collectNamedElements(d, choice.unsorted, choice.keepRepeated), choice.kindColumn,
                   choice.attributesColumn);
}
