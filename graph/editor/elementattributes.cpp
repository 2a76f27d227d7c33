// The element attributes dialog ("RSCPANEL" index 14).
#include "graph/editor/elementattributes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/elementnames.h"
#include "graph/editor/selectionflags.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "resources/stringids.h"

namespace {

namespace attritem {
// Item numbers in the dialog template opened below; they have to match it.
constexpr int16_t locked = 2, notPrinted = 3, ok = 4, hidden = 7, kind = 9, nameLabel = 12, newName = 13, rename = 14,
                  name = 15;
} // namespace attritem

constexpr int kAttributesTemplate = 14;
constexpr int16_t kAttributesHelp = 23510;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int32_t kNameLimit = 255;

// What the selection shows: the flags any selected element has, and the
// kind and first name of the directly selected ones.
struct SelectionSummary {
    // The flags are joined with OR, so a box starts out checked as soon as one selected element
    // has the attribute.
    uint8_t flags = 0;
    int32_t direct = 0;
    int type = -1; // -2: mixed
    std::string name;
};

// Walks the list once. Members of a selected group add their flags, but kind and name come from
// directly selected elements alone. With nothing directly selected the type stays -1.
SelectionSummary summarise(GraphDocument* d) {
    SelectionSummary s;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        if (!e || !(e->flags & (elementflag::selected | elementflag::memberSelected))) continue;
        s.flags |= e->flags;
        if (!(e->flags & elementflag::selected)) continue;
        // The first direct element sets kind and name. A later one of another kind turns the type
        // to -2, and it stays there: kinds 3, 5, 5 end as -2, since 5 differs from -2 too.
        if (s.direct++ == 0) {
            s.type = e->type;
            s.name = readElementName(e);
        } else if (s.type != e->type) {
            s.type = -2;
        }
    }
    return s;
}

int16_t attributesCallback(QplForm* form, int16_t id) {
    // Typing a new name chooses to rename.
    if (id == attritem::newName && form->visible) {
        // Tied to the form being visible, so calls for this item while the form is being set up
        // don't tick the rename box.
        setFormItemChecked(form, attritem::rename, 1);
        return -1;
    }
    return id;
}

} // namespace

int16_t editElementAttributes(GraphDocument* d, int16_t mask, ElementAttributeChoices* choices) {
    if (!d || !choices) return 0;
    const SelectionSummary s = summarise(d);
    // Both negative values, nothing directly selected and mixed kinds, fail this test and show the
    // text for mixed elements without a name.
    const bool oneKind = s.type >= 0;
    auto form = std::make_unique<QplForm>();
    QplForm* f = form.get();
    // When the form can't be opened, `choices` is left as the caller passed it.
    if (!openForm(f, "RSCPANEL", kAttributesTemplate, attributesCallback, kFormFlags)) return 0;
    f->helpId = kAttributesHelp;
    setFormItemChecked(f, attritem::hidden, s.flags & elementflag::hidden ? 1 : 0);
    setFormItemChecked(f, attritem::notPrinted, s.flags & elementflag::notPrinted ? 1 : 0);
    setFormItemChecked(f, attritem::locked, s.flags & elementflag::locked ? 1 : 0);
    // An attribute outside `mask` still shows its state but can't be changed. The same mask is
    // handed back in `choices` along with the values.
    enableFormItem(f, attritem::hidden, mask & elementflag::hidden ? 1 : 0);
    enableFormItem(f, attritem::notPrinted, mask & elementflag::notPrinted ? 1 : 0);
    enableFormItem(f, attritem::locked, mask & elementflag::locked ? 1 : 0);
    const char* kind =
        getResString(oneKind ? getElementClassName(static_cast<uint8_t>(s.type)) : ids::grapheditor::mixedElements);
    setFormItemText(f, attritem::kind, kind ? kind : "");
    // The name shown is that of the first directly selected element, even when several of one kind
    // are selected.
    setFormItemText(f, attritem::name, oneKind ? s.name.c_str() : "");
    enableFormItem(f, attritem::nameLabel, oneKind ? 1 : 0);
    enableFormItem(f, attritem::name, oneKind ? 1 : 0);
    setFormItemLimit(f, attritem::newName, kNameLimit);
    const int16_t result = runForm(f, attritem::newName);
    // The choices are filled in for the ok button alone, and while the form is still open, since
    // they are read from its items.
    if (result == attritem::ok) {
        choices->hidden = isFormItemChecked(f, attritem::hidden) ? 1 : 0;
        choices->notPrinted = isFormItemChecked(f, attritem::notPrinted) ? 1 : 0;
        choices->locked = isFormItemChecked(f, attritem::locked) ? 1 : 0;
        choices->mask = mask;
        choices->rename = isFormItemChecked(f, attritem::rename) ? 1 : 0;
        // The size is taken with sizeof, so `name` in the choices must remain an array; with a
        // pointer the limit would shrink to the pointer's size.
        getFormItemText(f, attritem::newName, choices->name, sizeof choices->name);
    }
    closeForm(f);
    return result == attritem::ok ? 1 : 0;
}

int16_t elementAttributesCommand(GraphDocument* d, int16_t mask) {
    ElementAttributeChoices c{};
    if (!editElementAttributes(d, mask, &c)) return 0;
    // A typed name counts only with the rename box checked; otherwise a null name is passed on.
    setSelectionAttributes(d, c.hidden, c.notPrinted, c.locked, c.mask, c.rename ? c.name : nullptr, nullptr);
    return 1;
}

// Works without the dialog and returns how many elements really got the new name.
int32_t renameSelectedElements(GraphDocument* d, const char* name) {
    if (!d || !name) return 0;
    int32_t renamed = 0;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(d->elements, i));
        // Locked elements keep their name, and so do group members that are not directly selected
        // themselves.
        if (!e || !(e->flags & elementflag::selected) || (e->flags & elementflag::locked)) continue;
        // An element that already has the name is passed over, so it neither counts nor marks the
        // document as modified.
        if (readElementName(e) == name) continue;
        if (setElementProperty(d, e, propertycode::name, name)) ++renamed;
    }
    // Left alone when nothing was renamed, so a call without effect doesn't make the document look
    // changed.
    if (renamed > 0) d->modified = 1;
    return renamed;
}
