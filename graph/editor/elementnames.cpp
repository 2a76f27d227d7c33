// Object-type names and flag texts of graph elements.
#include "graph/editor/elementnames.h"

#include <algorithm>
#include <cstring>

#include "framework/base/stringid.h"
#include "framework/resources/reslib.h"
#include "graph/model/element.h"
#include "graph/model/elementdispatch.h"
#include "resources/stringids.h"

namespace {

// The table keeps string ids instead of texts, so the wording is looked up in the resources each
// time a name is asked for.
struct TypeName {
    int32_t type;
    StringId text;
};

// Searched from the top, with the first match winning. A type without a row here is reported as
// "Unknown".
constexpr TypeName kTypeNames[] = {
    {0, ids::grapheditor::typeNone},
    {1, ids::grapheditor::typeOne},
    {elementtype::rectangle, ids::grapheditor::typeRectangle},
    {elementtype::roundRect, ids::grapheditor::typeRoundRect},
    {elementtype::ellipseTool, ids::grapheditor::typeEllipseTool},
    {elementtype::ellipse, ids::grapheditor::typeEllipse},
    {elementtype::line, ids::grapheditor::typeLine},
    {elementtype::freehandTool, ids::grapheditor::typeFreehand},
    {elementtype::openPolyline, ids::grapheditor::typeOpenPolyline},
    {elementtype::polyline, ids::grapheditor::typePolyline},
    {elementtype::marker, ids::grapheditor::typeMarker},
    {elementtype::bitmap, ids::grapheditor::typeBitmap},
    {elementtype::text, ids::grapheditor::typeText},
    {elementtype::group, ids::grapheditor::typeGroup},
    {elementtype::chartPart, ids::grapheditor::typeChartPart},
};

// A mask may hold several bits, and one of them being set is enough for its text to appear.
struct FlagText {
    int32_t mask;
    StringId text;
};

// In the order the texts are appended; the first stands for either kind of
// selection.
constexpr FlagText kFlagTexts[] = {
    {elementflag::selected | elementflag::memberSelected, ids::grapheditor::flagAnySelected},
    {elementflag::selected, ids::grapheditor::flagSelected},
    {elementflag::memberSelected, ids::grapheditor::flagMemberSelected},
    {elementflag::inserting, ids::grapheditor::flagInserting},
    {elementflag::locked, ids::grapheditor::flagLocked},
    {elementflag::hidden, ids::grapheditor::flagHidden},
    {elementflag::neverDrawn, ids::grapheditor::flagNeverDrawn},
    {elementflag::notPrinted, ids::grapheditor::flagNotPrinted},
};

// Appends as much of `part` as fits into the 300 characters.
void appendCut(char* text, const char* part) {
    const size_t used = std::strlen(text);
    // The text must not be longer than 300 characters on entry, as this unsigned subtraction would
    // wrap. With 298 used, room is 2: a ", " still fits, and the next part adds nothing but the
    // terminator at index 300.
    const size_t room = static_cast<size_t>(kElementFlagsTextSize - 1) - used;
    const size_t n = std::min(room, std::strlen(part));
    std::memcpy(text + used, part, n);
    text[used + n] = '\0';
}

} // namespace

const char* getElementTypeName(int32_t type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) {
            const char* text = findResString(entry.text);
            // Covers a type that is in the table but whose string the resources lack.
            return text ? text : "Unknown";
        }
    return "Unknown";
}

char* describeElementFlags(int32_t flags, char* text) {
    text[0] = '\0';
    for (const FlagText& entry : kFlagTexts) {
        // An element with just the selected flag matches the first two rows and so gets both
        // flagAnySelected and flagSelected.
        if (!(flags & entry.mask)) continue;
        if (text[0]) appendCut(text, ", ");
        const char* part = findResString(entry.text);
        appendCut(text, part ? part : "");
    }
    return text;
}

std::string readElementName(GraphElement* e) {
    if (!e || e->nameLength <= 0) return {};
    // One zero byte beyond nameLength keeps the buffer terminated for the strlen below: a length
    // of 5 gives 6 bytes.
    std::string name(static_cast<size_t>(e->nameLength) + 1, '\0');
    if (!getElementProperty(e, propertycode::name, name.data())) return {};
    // Drops the terminator and whatever follows it. Otherwise the string's size would count zero
    // bytes, and comparing it with an equal name would fail.
    name.resize(std::strlen(name.c_str()));
    return name;
}
