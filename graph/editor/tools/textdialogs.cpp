// The text dialog ("RSCTEDIT" index 0) and the margins dialog of text
// elements.
#include "graph/editor/tools/textdialogs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/boxsize.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"
#include "text/editormarkup.h"
#include "text/textedit.h"
#include "text/textundo.h"

namespace {

namespace textitem {
// Runs the modal dialogs behind a text element's menu and applies what was confirmed.
// runTextDialog picks the dialog by command. Both editing functions refuse elements of other
// types, record the element for undo before the first change, and remember its old bounds. After
// the change they recompute the bounds and repaint old and new area together, so nothing of a
// larger former text stays on the page.
constexpr int16_t text = 2, ok = 3;
} // namespace textitem

constexpr int16_t kTextDialogHelp = 10608;
constexpr int16_t kTextDialogsFormFlags = 5; // titled, centred

// Valid for elements whose type has been checked to be text; both callers do so first.
TextElement* asText(GraphElement* e) { return reinterpret_cast<TextElement*>(e); }

// Returns a copy, so bounds taken before a change survive the recomputation.
Rect boundsOfTextDialogs(const GraphElement* e) {
    Rect b{};
    return *getElementBounds(e, &b);
}

// The smallest box around both: {0, 0, 10, 10} and {5, 5, 10, 10} give {0, 0, 15, 15}.
Rect unite(const Rect& a, const Rect& b) {
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

int16_t editMarkupDialog(GraphDocument* d, GraphElement* e) {
    if (!d || !e || e->type != elementtype::text) return 0;
    TextElement* t = asText(e);
    TextFormat start{};
    // The first call yields the length and the starting format; the text is fetched into a buffer
    // of that size plus a terminator.
    const int32_t n = getEditorMarkupLength(&t->editor, &start, nullptr, 0);
    std::string markup;
    try {
        markup.assign(static_cast<size_t>(n) + 1, '\0');
    } catch (const std::bad_alloc&) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    getEditorMarkup(&t->editor, markup.data(), n, &start, nullptr, 0);
    markup.resize(static_cast<size_t>(n));
    auto form = std::make_unique<QplForm>();
    if (!openForm(form.get(), "RSCTEDIT", 0, nullptr, kTextDialogsFormFlags)) return 0;
    form->helpId = kTextDialogHelp;
    setControlText(form.get(), textitem::text, markup.c_str(), &start);
    const int16_t result = runForm(form.get(), textitem::text);
    if (result == textitem::ok) {
        char* edited = nullptr;
        TextFormat editedStart = start;
        if (getControlTextAlloc(form.get(), textitem::text, &edited, reinterpret_cast<intptr_t>(&editedStart))) {
            // Has to come before the old text is deleted, since undo needs the former content.
            recordElementChange(d, e);
            const Rect before = boundsOfTextDialogs(e);
            TextEditor* ed = &t->editor;
            // Updates are switched off while the text is exchanged, so the half-built content is
            // not drawn. The saved bit restores the former setting, whatever it was.
            const uint8_t updates = ed->state & kStateUpdates;
            ed->state &= static_cast<uint8_t>(~kStateUpdates);
            // The bracket joins deletion and loading into one change of the editor.
            bracketEditorChange(ed, 1, 0);
            deleteEditorText(ed, 0, ed->length);
            const int32_t length = static_cast<int32_t>(std::char_traits<char>::length(edited));
            // An empty field loads nothing, and the text stays empty after the deletion.
            if (length > 0) loadEditorMarkup(ed, edited, length, &editedStart);
            bracketEditorChange(ed, 0, 0);
            ed->state |= updates;
            // The field's text was allocated for this function, which has to free it.
            freeMem(edited);
            sendElementMessage(elementtype::text, d, elementmsg::relayout, e, 0);
            computeElementBounds(d, e);
            invalidateDocRect(d, unite(before, boundsOfTextDialogs(e)));
            d->modified = 1;
        }
    }
    closeForm(form.get());
    return result == textitem::ok ? 1 : 0;
}

int16_t editTextMargins(GraphDocument* d, GraphElement* e) {
    if (!d || !e || e->type != elementtype::text) return 0;
    TextElement* t = asText(e);
    int32_t width = t->marginX, height = t->marginY, factor = 0;
    int16_t on = t->autoSize ? 1 : 0;
    if (!editBoxSize(d, &width, &height, &on, &factor, 0)) return 0;
    recordElementChange(d, e);
    const Rect before = boundsOfTextDialogs(e);
    // Negative entries become 0, so a margin of -50 is stored as 0.
    t->marginX = std::max(width, 0);
    t->marginY = std::max(height, 0);
    // A new layout is requested when the automatic size was switched; changed margins are handled
    // by the editor box and the bounds below.
    if (on != t->autoSize) {
        t->autoSize = on;
        sendElementMessage(elementtype::text, d, elementmsg::relayout, e, 0);
    }
    syncEditorBox(t);
    computeElementBounds(d, e);
    invalidateDocRect(d, unite(before, boundsOfTextDialogs(e)));
    d->modified = 1;
    return 1;
}

int16_t runTextDialog(GraphDocument* d, GraphElement* e, int32_t command) {
    if (command == kEditTextCommand) {
        const int16_t done = editMarkupDialog(d, e);
        if (done) invalidateDocRect(d, boundsOfTextDialogs(e));
        return done;
    }
    if (command == kTextMarginsCommand) return editTextMargins(d, e);
    return 0;
}
