// The text class (type 12): record and creation, fitting the box to the
// text, drawing, geometry, properties, messages and the graph file form.
#include "graph/model/elements/textelement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/numfunc.h"
#include "framework/base/sine.h"
#include "framework/files/streamfile.h"
#include "framework/windows/dragdrop.h"
#include "graph/model/contextmenuspec.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elements/shapeattributes.h"
#include "graph/model/elements/attributeset.h"
#include "graph/model/elementtransform.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphstream.h"
#include "graph/model/graphundo.h"
#include "graph/model/recordlist.h"
#include "graphics/areafill.h"
#include "graphics/draw.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "text/editormarkup.h"
#include "text/textedit.h"
#include "text/markuptag.h"
#include "text/textlayout.h"
#include "text/textundo.h"
#include "text/editorcommands.h"
#include "text/editorrtf.h"
#include "text/searchdialog.h"
#include "text/textsearch.h"

namespace {

// A text record is a TextElement with its name right behind it, and the TextElement embeds a whole
// text editor that owns the characters, runs and formats. Three things must agree: the unrotated
// `box`, the editor's rectangle and wrap width, and the rotated bounds in the header. Code that
// changes the box therefore passes it to the editor and then computes the bounds; code that
// changes the text ends in refit, which acts for self-sizing texts. Rotation is kept as an angle
// about the box's corner and applied when drawing, so the editor works on an upright box
// throughout.
constexpr int32_t kTextSize = static_cast<int32_t>(sizeof(TextElement));
// Font index 2, size 4, flags 2, alignment 2, line spacing 4, five spacings and indents 20 and the
// tab count 2 make 36 bytes; the other 8 are the colour. The length in the file header is computed
// from this, so it must follow writeStoredFormat.
constexpr int32_t kStoredFormatBytes = 44; // without the tab stops
// The short stored format of files before 0x41002 with a three-byte colour.
constexpr int32_t kLeastStoredFormatBytes = 17;
// The line given to texts from files with short headers, which store no line attributes.
constexpr ElementLineAttr kDefaultTextLine{{0, 0, 0, 255}, 100, 0};
// Files from this version on store paragraph spacings, indents and tabs, and
// line spacing in page units.
constexpr uint32_t kTextSpacingVersion = 0x41002;

// Marks the read as failed and answers 0, so that a reader can leave with one return statement. It
// also serves for counts and indices that cannot be right, not just for a stream that ended early.
int16_t shortRead(GraphStream* s) {
    s->readStatus = -2;
    return 0;
}

int16_t writeByte(GraphStream* s, uint8_t value) { return writeBytes(s->stream, &value, 1); }

// The cast relies on the GraphElement header standing at the very start of the TextElement.
TextElement* asText(GraphElement* e) { return reinterpret_cast<TextElement*>(e); }
char* textNameOf(TextElement* t) { return reinterpret_cast<char*>(t) + kTextSize; }

// The four corners of a box from its top-left corner on: top-left,
// top-right, bottom-right, bottom-left (inclusive).
void boxCorners(const Rect& b, Point out[4]) {
    // The corners are the last points inside the box, hence the -1: x 10 with width 5 reaches from
    // 10 to 14.
    out[0] = {b.x, b.y};
    out[1] = {b.x + b.w - 1, b.y};
    out[2] = {b.x + b.w - 1, b.y + b.h - 1};
    out[3] = {b.x, b.y + b.h - 1};
}

// Rotation of a point about a centre by tenths of a degree, rounded; the
// sense of rotatePoint.
Point rotateAbout(Point p, Point centre, double angle) {
    // Angles are in tenths of a degree. As y grows downwards, a positive angle turns
    // counterclockwise on the page: the point (10, 0) turned by 900 about (0, 0) lands at (0,
    // -10).
    const double r = angle / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    return {static_cast<int32_t>(std::lround(centre.x + dx * c + dy * s)),
            static_cast<int32_t>(std::lround(centre.y - dx * s + dy * c))};
}

// The frame as a closed 5-point polygon, rotated about the box's corner.
void framePolygon(const TextElement* t, const Rect& box, int16_t angle, Point out[5]) {
    // The margins lie outside the box on each side: box (100, 100, 50, 20) with margins of 5 has
    // the frame (95, 95, 60, 30).
    const Rect f{box.x - t->marginX, box.y - t->marginY, box.w + 2 * t->marginX, box.h + 2 * t->marginY};
    boxCorners(f, out);
    out[4] = out[0];
    if (angle == 0) return;
    // The centre is the corner of the box, not of the frame, because the text is drawn turned
    // about the same point. With another centre frame and text would drift apart as the angle
    // grows.
    const Point centre{box.x, box.y};
    for (int i = 0; i < 5; ++i) out[i] = rotateAbout(out[i], centre, angle);
}

// One device pixel of the context in page units (horizontal and vertical).
int32_t pixelX(const Vgc* vgc) {
    // The length of the transformed unit step, taken with hypot so that it stays right in a turned
    // context. The result is at least 1, so distances built from it do not collapse to zero;
    // without a context it is 1.
    if (!vgc) return 1;
    return std::max<int32_t>(
        1, static_cast<int32_t>(std::lround(std::hypot(vgc->fromLogical.matrix[0], vgc->fromLogical.matrix[1]))));
}
int32_t pixelY(const Vgc* vgc) {
    if (!vgc) return 1;
    return std::max<int32_t>(
        1, static_cast<int32_t>(std::lround(std::hypot(vgc->fromLogical.matrix[2], vgc->fromLogical.matrix[3]))));
}

// Takes the smallest upright rectangle around the turned frame. For the frame (95, 95, 60, 30) of
// a box at (100, 100), an angle of 900 gives x from 95 to 124 and y from 46 to 105, so bounds of
// (95, 46, 30, 60). Must run after each change of box, margins or angle.
GraphElement* computeTextBounds(GraphDocument* d, GraphElement* e) {
    TextElement* t = asText(e);
    Point p[5];
    framePolygon(t, t->box, t->angle, p);
    int32_t x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    // Four corners are enough, since the fifth point repeats the first.
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        y0 = std::min(y0, p[i].y);
        x1 = std::max(x1, p[i].x);
        y1 = std::max(y1, p[i].y);
    }
    e->bounds = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    // The extent is one pixel of the document's view in page units, or 1 without a document or
    // view.
    e->extent = pixelX(d ? d->viewVgc : nullptr);
    return e;
}

void setWrapMode(TextEditor* editor, bool wrap) {
    if (wrap)
        editor->flags |= kEditorWrap | kEditorWordWrap;
    else
        editor->flags &= ~(kEditorWrap | kEditorWordWrap);
}

void setupEditorOptions(TextElement* t) {
    TextEditor* ed = &t->editor;
    ed->flags |= kEditorBoxIsText;
    setWrapMode(ed, true); // the box width is the wrap width; fitting unwraps for a moment
    // Set directly here, so that a later syncEditorBox sees a matching width and lays the text out
    // again just when the box width changes.
    ed->wrapWidth = t->box.w;
    FillAttr white{};
    white.kind = kFillSolid;
    white.colour = ColourRecord{255, 255, 255, 0};
    ed->backgroundInactive = white;
    ed->backgroundActive = white;
    // Outside editing the text has no background and lets the element's own fill show through; the
    // active editor keeps solid white.
    ed->backgroundInactive.kind = kFillNone;
}

} // namespace

// Hands the box to the editor. Line breaks depend on the width alone, so a moved box or a changed
// height does not cost a new layout.
void syncEditorBox(TextElement* t) {
    setEditorRect(&t->editor, &t->box);
    if (t->editor.wrapWidth != t->box.w) {
        t->editor.wrapWidth = t->box.w;
        layoutEditorText(&t->editor);
    }
}

// Lays the text out twice: once unwrapped to measure it, then wrapped at the final width. The
// header's bounds are not updated, so callers have to run computeTextBounds afterwards.
void fitBoxToText(TextElement* t) {
    TextEditor* ed = &t->editor;
    // Updates are held back while the layout is in its passing unwrapped state, and the old
    // setting is put back at the end, whether it was on or off.
    const uint8_t updates = ed->state & kStateUpdates;
    ed->state &= static_cast<uint8_t>(~kStateUpdates);
    setWrapMode(ed, false);
    ed->wrapWidth = 0;
    layoutEditorText(ed);
    int32_t width = 0, height = 0;
    getEditorExtent(ed, &width, &height);
    // The box grows but does not shrink: a box of 300 by 100 around a text of 420 by 60 becomes
    // 420 by 100.
    t->box.w = std::max(t->box.w, width);
    t->box.h = std::max(t->box.h, height);
    setWrapMode(ed, true);
    ed->wrapWidth = t->box.w;
    layoutEditorText(ed);
    setEditorRect(ed, &t->box);
    ed->state |= updates;
}

namespace {

// The usual last step after a change of text or format. A text without automatic size keeps its
// box, so neither its layout nor its bounds are touched here.
void refit(GraphDocument* d, TextElement* t) {
    if (!t->autoSize) return;
    fitBoxToText(t);
    syncEditorBox(t);
    computeTextBounds(d, &t->header);
}

} // namespace

// Creates the element either from markup in `p` or from ready-made `content`. Content is taken
// over, not copied: once moved into the editor the caller's structure is emptied, and from then on
// the editor frees it. If the editor cannot be set up before that point, the content still belongs
// to the caller. Answers null after undoing what was done.
GraphElement* createTextElement(GraphDocument* d, const TextParams* p, TextContent* content) {
    if (!d || !p) return nullptr;
    const int16_t length = elementNameLength(p->name);
    auto* t = static_cast<TextElement*>(appendRecord(d->elements, kTextSize + length + 1));
    if (!t) return nullptr;
    t->header.type = elementtype::text;
    t->header.nameLength = length;
    if (length > 0) std::memcpy(textNameOf(t), p->name, static_cast<size_t>(length));
    textNameOf(t)[length] = 0;
    t->box = p->box;
    // A size below 1 would give corners in reversed order, as the far corner is at x + w - 1.
    t->box.w = std::max(t->box.w, 1);
    t->box.h = std::max(t->box.h, 1);
    // Brings the angle into 0 to 3599, also from below zero: -450 becomes 3150.
    t->angle = static_cast<int16_t>(((p->angle % 3600) + 3600) % 3600);
    t->textOptions = p->chartText == 1 ? textoption::chartText : 0;
    t->marginX = std::max(p->marginX, 0);
    t->marginY = std::max(p->marginY, 0);
    t->line = p->line;
    copyFillAttributes(&t->fill, &p->fill);
    t->autoSize = p->autoSize == 1 ? 1 : 0;
    TextEditor* ed = &t->editor;
    if (!initTextEditor(ed, d->viewVgc, &t->box)) {
        freeTextEditor(ed);
        // The record was already appended, so it has to be marked deleted or a half-built text
        // would stay in the document.
        markRecordDeleted(d->elements, t);
        return nullptr;
    }
    setEditorUpdate(ed, 0);
    // The host is how getTextProperty finds the document for searches, as it is given none itself.
    ed->host = d;
    setupEditorOptions(t);
    setEditorRect(ed, &t->box);
    // New typing and an empty text both start from the given format; the reader passes the format
    // stored in the file this way.
    ed->baseFormat = p->format;
    ed->typingFormat = p->format;
    // The editor records its own undo steps just while the document does; the undoSwitched message
    // keeps the two in step later.
    if (d->undoEnabled)
        ed->state |= kStateUndoOn;
    else
        ed->state &= static_cast<uint8_t>(~kStateUndoOn);
    if (content) {
        // The arrays the editor was set up with are released before their descriptors are
        // overwritten by the content's.
        freeArray(&ed->runs);
        freeArray(&ed->formats);
        ed->text = content->text;
        // Length and capacity are equal because the adopted block was allocated for exactly these
        // characters.
        ed->length = ed->capacity = content->text ? p->textLength : 0;
        ed->runs = content->runs;
        ed->formats = content->formats;
        // Emptied so that the caller's cleanup does not free memory that now belongs to the
        // editor.
        content->text = nullptr;
        initArray(&content->runs, sizeof(TextRun));
        initArray(&content->formats, sizeof(FormatEntry));
    } else if (p->textLength > 0 && p->text) {
        bracketEditorChange(ed, 1, 0);
        const int16_t loaded = loadEditorMarkup(ed, p->text, p->textLength, &p->format);
        bracketEditorChange(ed, 0, 0);
        // Markup that fails to load is no reason to drop the element: it is still created, with a
        // beep to tell the user.
        if (!loaded) beep();
    }
    if (!layoutEditorText(ed)) {
        freeTextEditor(ed);
        markRecordDeleted(d->elements, t);
        return nullptr;
    }
    computeTextBounds(d, &t->header);
    // With ready content the fit is left to readTextElement, which may still switch automatic size
    // on before it calls refit.
    if (!content) refit(d, t);
    return &t->header;
}

namespace {

GraphElement* createText(GraphDocument* d, const void* params) {
    return createTextElement(d, static_cast<const TextParams*>(params), nullptr);
}

// The editor's memory lies outside the record, so it must be released here; marking the record
// deleted does not do it. The editor is released even when no document is given.
int destroyText(GraphDocument* d, GraphElement* e) {
    freeTextEditor(&asText(e)->editor);
    if (d) markRecordDeleted(d->elements, e);
    return 1;
}

// Bit 8 of fontStyle stands for underline, the one character flag that is passed on. The mask
// tells a receiver which fields count: 0 for a plain query, all for an attribute set.
ElementTextAttr textAttrOf(const TextFormat& f, int16_t mask) {
    ElementTextAttr a{};
    a.colour = f.colour;
    a.size = f.size;
    a.fontId = f.font;
    a.fontStyle = (f.charFlags & kCharUnderline) ? 8 : 0;
    a.angle = 0;
    a.changeMask = mask;
    return a;
}

// Applies the marked attributes to the whole text by selecting it all and formatting the
// selection. Fields that the change mask does not name keep their different values along the text.
void applyTextAttributes(GraphDocument* d, TextElement* t, const ElementTextAttr& a) {
    TextEditor* ed = &t->editor;
    const uint8_t updates = ed->state & kStateUpdates;
    ed->state &= static_cast<uint8_t>(~kStateUpdates);
    // The whole text, from the first position to the one behind the last character.
    const TextPos start{0, 0}, end{ed->length, 0};
    setEditorSelection(ed, &start, &end, 0, 0);
    // Starts from the base format so that each field holds something valid; just the fields named
    // in `bits` are carried over.
    TextFormat changes = ed->baseFormat;
    int32_t bits = 0;
    if (a.changeMask & textmask::font) {
        changes.font = a.fontId;
        bits |= kChangeFont;
    }
    if (a.changeMask & textmask::size) {
        changes.size = a.size;
        bits |= kChangeSize;
    }
    if (a.changeMask & textmask::colour) {
        changes.colour = a.colour;
        bits |= kChangeColour;
    }
    if (a.changeMask & textmask::format) {
        changes.charFlags = (a.fontStyle & 8) ? kCharUnderline : 0;
        // The bit names the flag to change, whatever its new value, so that underline can be
        // switched off as well as on. Other character flags stay as they are.
        bits |= kCharUnderline;
    }
    applyEditorFormat(ed, &changes, -1, -1, bits, 0, 0);
    // An empty text keeps its look in the base format.
    mergeTextFormat(&ed->baseFormat, &changes, -1, -1, bits);
    // Without this, text typed next would still have the old look.
    mergeTextFormat(&ed->typingFormat, &changes, -1, -1, bits);
    // Drops the selection that was needed for formatting, leaving the caret at the start of the
    // text.
    setEditorCaret(ed, 0, 0, 0);
    ed->state |= updates;
    refit(d, t);
}

int32_t textSearchProperty(GraphDocument* d, TextElement* t, int32_t code, void* argument);

// For the plain attribute codes a null `out` merely asks whether the property is supported. `out`
// is not an output for each code: find and replace take a request through it, and the editing
// codes take the document.
int getTextProperty(GraphElement* e, int32_t code, void* out) {
    TextElement* t = asText(e);
    TextEditor* ed = &t->editor;
    switch (code) {
        case propertycode::line:
            if (out) *static_cast<ElementLineAttr*>(out) = t->line;
            return 1;
        case propertycode::fill:
            if (out) copyFillAttributes(static_cast<ElementFillAttr*>(out), &t->fill);
            return 1;
        case propertycode::textAttr: {
            TextFormat f;
            // A text can mix formats, but one must be reported: the format at the start stands for
            // the whole text.
            getFormatAt(ed, 0, &f);
            if (out) *static_cast<ElementTextAttr*>(out) = textAttrOf(f, 0);
            return 1;
        }
        case propertycode::attributeSet:
            if (out) {
                auto* style = static_cast<AttributeSet*>(out);
                // 11 is 1 for the line, 2 for the fill and 8 for the text attributes, the same
                // bits setTextProperty tests.
                style->shape.mask = 11;
                style->shape.line = t->line;
                copyFillAttributes(&style->shape.fill, &t->fill);
                TextFormat f;
                getFormatAt(ed, 0, &f);
                style->text = textAttrOf(f, textmask::all);
            }
            return 1;
        case propertycode::showDragRect:
        case propertycode::firstTextQuery: return 1;
        case propertycode::name:
            if (out) std::memcpy(out, textNameOf(t), static_cast<size_t>(e->nameLength) + 1);
            return 1;
        // The length of the markup without a terminator. A caller of code 14 must provide one byte
        // more than this, because a zero is written behind the markup.
        case 13: return getEditorMarkupLength(ed, nullptr, nullptr, 0);
        case 14: {
            if (!out) return 0;
            const int32_t n = getEditorMarkupLength(ed, nullptr, nullptr, 0);
            char* buffer = static_cast<char*>(out);
            const int16_t ok = getEditorMarkup(ed, buffer, n, nullptr, nullptr, 0);
            buffer[n] = 0;
            return ok;
        }
        case 15:
            // A plain byte copy: its pointers still lead to the element's own text and arrays. The
            // receiver must not free it, nor use it once the element's text has changed.
            if (out) std::memcpy(out, ed, sizeof(TextEditor));
            return 1;
        case textproperty::find:
        case textproperty::replace: return textSearchProperty(static_cast<GraphDocument*>(ed->host), t, code, out);
        // Here `out` carries the document, since this call has no parameter for it.
        case textproperty::startEditing:
        case textproperty::endEditing: return textSearchProperty(static_cast<GraphDocument*>(out), t, code, nullptr);
        default: return 0;
    }
}

// Properties 16 to 19, which need the document: find, replace, start and end
// in-place editing.
int32_t textSearchProperty(GraphDocument* d, TextElement* t, int32_t code, void* argument) {
    TextEditor* ed = &t->editor;
    switch (code) {
        case textproperty::find: {
            auto* request = static_cast<SearchRequest*>(argument);
            if (!request) return 0;
            // Position -2 asks for a fresh search, so the caret first goes to the end from which
            // the search runs: behind the last character when searching backward, else to the
            // start.
            if (request->position == -2) {
                const bool backward = (request->flags & searchoption::backward) != 0;
                const TextPos at{backward ? ed->length : 0, 0};
                setEditorSelection(ed, &at, &at, 0, 0);
            }
            const int16_t found = findEditorText(ed, request);
            // Redraws the element whether or not something was found, as the selection may have
            // been moved above.
            if (d) invalidateDocumentRect(d, t->header.bounds);
            return found;
        }
        case textproperty::replace: {
            auto* request = static_cast<SearchRequest*>(argument);
            if (!request) return 0;
            const int16_t done = replaceEditorSelection(ed, request);
            // The replacement may be longer than what it replaced, so the box is fitted before the
            // area to redraw is taken from the bounds.
            refit(d, t);
            if (d) invalidateDocumentRect(d, t->header.bounds);
            return done;
        }
        case textproperty::startEditing: return d ? startEditorTextEditing(d, &t->header, t->box.x, t->box.y) : 0;
        case textproperty::endEditing: return d ? endEditorTextEditing(d) : 0;
        default: return 0;
    }
}

// Answers the element, or null when nothing was set. Callers must go on with the answered pointer,
// because storing a longer or shorter name resizes the record and can move it.
GraphElement* setTextProperty(GraphDocument* d, GraphElement* e, int32_t code, const void* in) {
    TextElement* t = asText(e);
    switch (code) {
        case propertycode::line: t->line = *static_cast<const ElementLineAttr*>(in); break;
        case propertycode::fill: copyFillAttributes(&t->fill, static_cast<const ElementFillAttr*>(in)); break;
        case propertycode::textAttr: applyTextAttributes(d, t, *static_cast<const ElementTextAttr*>(in)); break;
        case propertycode::attributeSet: {
            const auto* style = static_cast<const AttributeSet*>(in);
            if (!(style->shape.mask & 11)) return nullptr;
            // The undo step has to be recorded while the element still has its old values, and
            // after the mask test, so that an empty set leaves no step behind.
            if (d) recordElementChange(d, e);
            if (style->shape.mask & 1) t->line = style->shape.line;
            if (style->shape.mask & 2) copyFillAttributes(&t->fill, &style->shape.fill);
            if (style->shape.mask & 8) applyTextAttributes(d, t, style->text);
            break;
        }
        case propertycode::name:
            return d ? renameElementRecord(d, e, kTextSize, static_cast<const char*>(in)) : nullptr;
        default: return nullptr;
    }
    // Needed although applyTextAttributes ends in refit, which does nothing for texts without
    // automatic size.
    return computeTextBounds(d, e);
}

// Replaces the whole text by markup loaded from the start format.
int16_t replaceTextMarkup(GraphDocument* d, TextElement* t, const char* markup, const TextFormat* start) {
    TextEditor* ed = &t->editor;
    // Held back so that the moment between deleting the old text and loading the new one is not
    // shown.
    const uint8_t updates = ed->state & kStateUpdates;
    ed->state &= static_cast<uint8_t>(~kStateUpdates);
    bracketEditorChange(ed, 1, 0);
    deleteEditorText(ed, 0, ed->length);
    const int32_t n = static_cast<int32_t>(std::strlen(markup));
    // An empty markup is passed with length 1, so that the loader is given the terminating zero
    // instead of no bytes at all.
    const int16_t loaded = loadEditorMarkup(ed, markup, n > 0 ? n : 1, start);
    bracketEditorChange(ed, 0, 0);
    ed->state |= updates;
    refit(d, t);
    return loaded;
}

// Inserts data at the cursor: RTF of the given length, or the plain text
// file that the data names.
int32_t insertTextData(GraphDocument* d, TextElement* t, const TextInsertData* data) {
    // The flag decides how `data` is read: set, together with the RTF kind, it means RTF bytes;
    // clear, a file name. A set flag with another kind inserts nothing and answers 0.
    if (!data || !data->data) return 0;
    TextEditor* ed = &t->editor;
    int16_t done = 0;
    if (data->kind == kInsertRtfKind && data->flag) {
        // A copy, because the loader works with a pointer to it while it is changing the editor.
        const TextFormat start = ed->baseFormat;
        done = loadEditorRtf(ed, static_cast<const char*>(data->data), data->length, &start);
    } else if (data->flag == 0) {
        done = insertTextFile(ed, static_cast<const char*>(data->data));
    }
    refit(d, t);
    return done ? 1 : 0;
}

// Undo (10) or redo (11) of a step list the editor handed to the undo list:
// in-place editing starts first. Undo records the steps that take it back,
// which the undo list keeps for the redo.
int32_t replayTextSteps(GraphDocument* d, GraphElement* e, int32_t message, const intptr_t* pair) {
    // The pair holds the step list and the label of the undo entry. Without a list there is
    // nothing to replay.
    if (!pair || !pair[0]) return 0;
    TextElement* t = asText(e);
    // An element already being edited is left as it is, so that the replay does not start editing
    // a second time.
    if (d && d->activeElement != e) startEditorTextEditing(d, e, t->box.x, t->box.y);
    auto* steps = reinterpret_cast<DynArray*>(pair[0]);
    const auto label = static_cast<StringId>(pair[1]);
    const int16_t done = message == elementmsg::undoOwn ? undoEditorSteps(&t->editor, steps, label)
                                                        : redoEditorSteps(&t->editor, steps, label);
    refit(d, t);
    if (d) invalidateDocumentRect(d, e->bounds);
    return done;
}

int32_t textMessage(GraphDocument* d, int32_t message, GraphElement* e, intptr_t argument) {
    // The release of a step list names no element.
    if (message == elementmsg::releaseOwnUndo) {
        // Must come before the test of `e`: this message arrives with a null element, and leaving
        // early would leak the step list.
        const auto* pair = reinterpret_cast<const intptr_t*>(argument);
        if (pair && pair[0]) freeUndoBlock(reinterpret_cast<DynArray*>(pair[0]));
        return 1;
    }
    if (!e) return 0;
    TextElement* t = asText(e);
    TextEditor* ed = &t->editor;
    switch (message) {
        case elementmsg::menuCommand:
            // Other commands are answered with 0, as not handled here.
            if (argument == kEditTextCommand || argument == kTextMarginsCommand)
                return runEditorTextDialog(d, e, static_cast<int32_t>(argument));
            return 0;
        case elementmsg::insertData: return insertTextData(d, t, reinterpret_cast<const TextInsertData*>(argument));
        case elementmsg::undoOwn:
        case elementmsg::redoOwn: return replayTextSteps(d, e, message, reinterpret_cast<const intptr_t*>(argument));
        case elementmsg::editingEnds: return d ? endEditorTextEditing(d) : 0;
        case elementmsg::ownedBytes: return getEditorMemorySize(ed);
        case elementmsg::undoSwitched:
            // Keeps the editor's undo recording equal to the document's after the element has been
            // created.
            if (argument)
                ed->state |= kStateUndoOn;
            else
                ed->state &= static_cast<uint8_t>(~kStateUndoOn);
            return 1;
        case elementmsg::snapMoveOne:
        case elementmsg::snapMoveFour: return 1;
        case elementmsg::replaceText: {
            const char* markup = reinterpret_cast<const char*>(argument);
            // Copied before the old text is deleted, since the editor may change its typing format
            // on the way.
            const TextFormat start = ed->typingFormat;
            return replaceTextMarkup(d, t, markup ? markup : "", &start);
        }
        case elementmsg::relayout: refit(d, t); return 1;
        case elementmsg::textColour: {
            const auto* colour = reinterpret_cast<const ColourRecord*>(argument);
            if (!colour) return 0;
            // Recolours the text by way of its markup: write it out, strip the colour tags, then
            // load it again with the new colour in the start format. Without the stripping,
            // passages with a colour of their own would keep it.
            const int32_t n = getEditorMarkupLength(ed, nullptr, nullptr, 0);
            // One byte more than the markup gives room for a terminator; the string is cut back to
            // the true length below.
            std::string markup(static_cast<size_t>(n) + 1, '\0');
            if (!getEditorMarkup(ed, markup.data(), n, nullptr, nullptr, 0)) return 0;
            markup.resize(static_cast<size_t>(n));
            char* plain = stripMarkup(markup.c_str(), kStripColour);
            const std::string stripped = plain ? plain : markup;
            // The result may be the input itself or a new block, and just a new block may be
            // freed. Its content was copied to `stripped` before, so releasing it here is fine.
            if (plain && plain != markup.c_str()) freeMem(plain);
            TextFormat start = ed->typingFormat;
            start.colour = *colour;
            return replaceTextMarkup(d, t, stripped.c_str(), &start);
        }
        default: return 0;
    }
}

int startTextCreation(GraphDocument* d, int16_t mode, int32_t x, int32_t y, int32_t minimumSize) {
    return startCreationTool(d, elementtype::text, mode, x, y, minimumSize);
}

// The text's own drawing into the context, rotated about the box's corner.
void drawTextContent(GraphDocument*, Vgc* vgc, TextElement* t) {
    // The editor knows nothing of the angle: it paints upright while a matrix on the context turns
    // the output. What is pushed here must be popped at the end, under the same condition.
    const bool rotated = t->angle != 0;
    if (rotated) {
        const int16_t degrees = static_cast<int16_t>(t->angle / 10);
        // The sine table is scaled to 32767, so the division brings the values back to -1 to 1.
        const double c = cosDeg(degrees) / 32767.0, s = sinDeg(degrees) / 32767.0;
        // The last two entries keep the corner in place. At 90 degrees c is 0 and s is 1, giving
        // {0, -1, 1, 0, cx - cy, cy + cx}: the corner maps to itself and the point 10 to its right
        // to 10 above it, as in rotateAbout.
        const double cx = t->box.x, cy = t->box.y;
        // x' = cx + dx c + dy s, y' = cy - dx s + dy c (the sense of rotatePoint).
        const double matrix[6] = {c, -s, s, c, cx - cx * c - cy * s, cy + cx * s - cy * c};
        pushVgcMatrix(vgc, matrix);
    }
    setVgcGroupId(vgc, t->header.groupNumber);
    TextEditor* ed = &t->editor;
    const bool screen = vgc->kind == kDeviceScreen;
    const int32_t px = pixelX(vgc), py = pixelY(vgc);
    const Rect& r = ed->textRect;
    // One pixel larger on each side, so that the frame line stands around the text and not on it.
    const Rect grown{r.x - px, r.y - py, r.w + 2 * px, r.h + 2 * py};
    // An empty text would be invisible on the screen, so it gets a thin frame, as does a text
    // being edited. Neither frame is drawn on other devices.
    if (screen && (ed->length == 0 || t->editing)) {
        if (t->editing) {
            FillAttr white{};
            white.kind = kFillSolid;
            white.colour = ColourRecord{255, 255, 255, 0};
            setFillAttr(vgc, white);
            drawRect(vgc, grown);
        }
        setLineAttr(vgc, kNotPrintedPen);
        Point p[5];
        boxCorners(grown, p);
        p[4] = p[0];
        drawPolyline(vgc, 5, p);
    }
    // The editor is lent the target context for this one paint. Its own context and flags are put
    // back right after, as later layout and editing use them.
    Vgc* own = ed->vgc;
    const int32_t flags = ed->flags;
    if (rotated) ed->flags |= kEditorNoClip; // an axis-parallel clip would cut the turned text
    ed->vgc = vgc;
    paintEditorRect(ed, &ed->frameRect);
    ed->vgc = own;
    ed->flags = flags;
    // A text larger than its box gets a small black triangle near the lower right corner as a sign
    // that some of it does not fit. It is a screen aid and does not appear on other devices or
    // during editing.
    if (screen && !t->editing && !editorTextFits(ed)) {
        const int32_t right = grown.x + grown.w, bottom = grown.y + grown.h;
        const Point mark[4] = {{right - 11 * px, bottom - 11 * py},
                               {right - 11 * px, bottom - 4 * py},
                               {right - 4 * py, bottom - 11 * py + 4 * py},
                               {right - 11 * px, bottom - 11 * py}};
        FillAttr black{};
        black.kind = kFillSolid;
        black.colour = ColourRecord{0, 0, 0, 255};
        setFillAttr(vgc, black);
        fillPolygon(vgc, 4, mark);
    }
    if (rotated) popVgcMatrix(vgc);
    setVgcClipRect(vgc, nullptr);
}

int drawTextElement(GraphDocument* d, Vgc* vgc, GraphElement* e, const Rect*) {
    TextElement* t = asText(e);
    // An element that is not to be drawn still answers 1: skipping it is no failure.
    if (e->flags & elementflag::neverDrawn) return 1;
    if ((e->flags & elementflag::hidden) && !vgc->outlineView) return 1;
    const bool screen = vgc->kind == kDeviceScreen;
    if (!screen && (e->flags & elementflag::notPrinted)) return 1;
    Point polygon[5];
    framePolygon(t, t->box, t->angle, polygon);
    // This point is reached just on the screen, where a not-printed text shows as its frame alone,
    // without content.
    if (e->flags & elementflag::notPrinted) {
        setLineAttr(vgc, kNotPrintedPen);
        drawPolyline(vgc, 5, polygon);
        return 1;
    }
    setAttributesForDraw(vgc, &t->line, &t->fill);
    // Fill first, then the frame line, then the text, so that each covers the one before. The
    // outline view leaves out the fill but draws the line even when its mode says it is not drawn.
    if ((t->fill.kind & 7) != 0 && !vgc->outlineView) fillPolygon(vgc, 5, polygon);
    if (linebits::lineMode(t->line.packed) == linemode::drawn || vgc->outlineView) drawPolyline(vgc, 5, polygon);
    drawTextContent(d, vgc, t);
    return 1;
}

// Flag bit 1 ties the editor to the document. Flag bit 0 stops before the duplication, so the
// editor goes on holding the pointers it came with, and two records may then share one text.
GraphElement* copyTextOwnedData(GraphDocument* d, GraphElement* e, int16_t flags) {
    TextElement* t = asText(e);
    TextEditor* ed = &t->editor;
    ed->host = (flags & 2) ? d : nullptr;
    // Recording stays off in the copy until it is switched on again, for instance by the
    // undoSwitched message.
    ed->state &= static_cast<uint8_t>(~kStateUndoOn);
    if (flags & 1) return e;
    ed->vgc = d ? d->viewVgc : ed->vgc;
    ed->input = nullptr;
    // Source and target are the same editor: it holds the pointers to duplicate from and receives
    // the duplicates in place. Null tells the caller that this failed.
    if (!copyTextEditor(ed, ed)) return nullptr;
    return e;
}

// A shift changes neither width nor angle, so moving the bounds along is enough and the text needs
// no new layout.
GraphElement* moveText(GraphDocument*, GraphElement* e, int32_t dx, int32_t dy) {
    TextElement* t = asText(e);
    e->bounds.x += dx;
    e->bounds.y += dy;
    t->box.x += dx;
    t->box.y += dy;
    setEditorRect(&t->editor, &t->box);
    return e;
}

} // namespace

// Scales a turned box and finds the upright box and angle that fit the result. Uneven scaling
// would turn the rectangle into a parallelogram, which a text cannot have, so the new box is the
// one that encloses the scaled corners along the new direction.
int16_t scaleRotatedBox(Rect* box, int16_t angle, const ElementTransform& tr) {
    const double sx = tr.scaleX, sy = tr.scaleY;
    int16_t result = angle;
    // A box turned by a multiple of 90 degrees keeps its angle, and the tangent, which has no
    // finite value at 90 and 270, is not needed.
    if (angle % 900 != 0) {
        const double tangent = std::tan(angle / 10.0 * std::numbers::pi / 180.0);
        if (sx != 0) {
            // The direction of the box's upper edge after scaling. An angle of 300 with scaleY 2
            // and scaleX 1 has the tangent 0.577, doubled to 1.155, which gives 491, so 49.1
            // degrees.
            int32_t a = static_cast<int32_t>(std::lround(std::atan2(tangent * sy, sx) * 1800.0 / std::numbers::pi));
            // The tangent is the same half a turn further on. For 1500 the arc tangent gives -300,
            // and adding 1800 restores 1500.
            if (angle > 900 && angle <= 2700) a += 1800;
            result = static_cast<int16_t>(((a % 3600) + 3600) % 3600);
        } else {
            result = tangent * sy > 0 ? 900 : 2700;
        }
    }
    Point c[4];
    boxCorners(*box, c);
    const Point corner{box->x, box->y};
    // Each corner is first turned to its place on the page and then scaled about the transform's
    // origin, because the scaling acts along the page's axes, not the box's.
    for (Point& p : c) {
        p = rotateAbout(p, corner, angle);
        p.x = scaleCoordinate(p.x, tr.originX, sx);
        p.y = scaleCoordinate(p.y, tr.originY, sy);
    }
    const Point origin = (sx < 0 || sy < 0) ? c[3] : c[0];
    // Back into the box's own axes; a size that turned negative puts the
    // corner at the smaller coordinate.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Smallest and largest coordinates in the box's own axes keep width and height positive. With
    // box (0, 0, 101, 51), angle 0 and scaleX -1 about 0, x runs from -100 to 0 and the new box is
    // (-100, 0, 101, 51).
    for (int i = 0; i < 4; ++i) {
        const Point u = rotateAbout(c[i], origin, -result);
        if (i == 0 || u.x < x0) x0 = u.x;
        if (i == 0 || u.y < y0) y0 = u.y;
        if (i == 0 || u.x > x1) x1 = u.x;
        if (i == 0 || u.y > y1) y1 = u.y;
    }
    // Turned back to the page, since the stored corner is the point about which the box is
    // rotated.
    const Point topLeft = rotateAbout({x0, y0}, origin, result);
    *box = {topLeft.x, topLeft.y, x1 - x0 + 1, y1 - y0 + 1};
    return result;
}

namespace {

// The shift is applied before the scaling, so the scaling acts on the moved box; drawTextOutline
// keeps the same order.
int transformText(GraphDocument* d, GraphElement* e, const ElementTransform* tr) {
    TextElement* t = asText(e);
    if (tr->flags & transformflag::shift) moveText(d, e, tr->dx, tr->dy);
    if (tr->flags & transformflag::scale) {
        t->angle = scaleRotatedBox(&t->box, t->angle, *tr);
        if (tr->scaleSizes) {
            // The font sizes follow the vertical factor alone, without its sign, as a mirrored
            // text still needs positive sizes.
            scaleEditorSizes(&t->editor, std::abs(tr->scaleY));
            t->editor.typingFormat = t->editor.baseFormat;
            layoutEditorText(&t->editor);
        }
        // Done after the sizes were scaled, so that the box is measured against the text in its
        // new size.
        if (t->autoSize) fitBoxToText(t);
        syncEditorBox(t);
    }
    // Called without a test here, as scaleLineWidth checks the scale flag itself.
    scaleLineWidth(*tr, &t->line);
    computeTextBounds(d, e);
    return 1;
}

int16_t drawTextOutline(GraphDocument* d, GraphElement* e, int16_t mode, const void* parameter) {
    if (!d || !d->viewVgc || !parameter) return 0;
    TextElement* t = asText(e);
    // Works on copies of box and angle: dragging shows a preview and must leave the element as it
    // is.
    Rect box = t->box;
    int16_t angle = t->angle;
    if (mode == 1) {
        const auto* pair = static_cast<const int32_t*>(parameter);
        box.x += pair[0];
        box.y += pair[1];
    } else {
        const auto& tr = *static_cast<const ElementTransform*>(parameter);
        if (tr.flags & transformflag::shift) {
            box.x += tr.dx;
            box.y += tr.dy;
        }
        // The same function as in transformText, so that the outline shown while dragging matches
        // the box that results from the scaling.
        if (tr.flags & transformflag::scale) angle = scaleRotatedBox(&box, angle, tr);
    }
    Point p[5];
    framePolygon(t, box, angle, p);
    setLineAttr(d->viewVgc, (t->marginX || t->marginY) ? kNotPrintedPen : kOutlineViewPen);
    drawPolyline(d->viewVgc, 5, p);
    return 1;
}

// The box turns about its own corner, so moving that corner and adding to the angle rotates the
// whole text: 3500 turned by 200 becomes 100. The layout is not affected.
int rotateText(GraphDocument* d, GraphElement* e, const Rotation* rotation) {
    TextElement* t = asText(e);
    rotatePoint(&t->box.x, &t->box.y, *rotation);
    t->angle = static_cast<int16_t>((((t->angle + rotation->angle) % 3600) + 3600) % 3600);
    setEditorRect(&t->editor, &t->box);
    computeTextBounds(d, e);
    return 1;
}

// A text cannot be slanted, so just its corner takes part: the box moves to the skewed place with
// its size and angle unchanged.
int skewText(GraphDocument* d, GraphElement* e, DistortParams* params) {
    TextElement* t = asText(e);
    Point corner{t->box.x, t->box.y};
    skewPoints(params, &corner, 1);
    t->box.x = corner.x;
    t->box.y = corner.y;
    setEditorRect(&t->editor, &t->box);
    computeTextBounds(d, e);
    return 1;
}

// Mirrors the corner alone. Size and angle stay, so the text remains readable: a box at x 100
// mirrored about x = 200 starts at 300.
int mirrorText(GraphDocument* d, GraphElement* e, int32_t x, int32_t y, int16_t axis) {
    TextElement* t = asText(e);
    if (axis)
        t->box.x = 2 * x - t->box.x;
    else
        t->box.y = 2 * y - t->box.y;
    setEditorRect(&t->editor, &t->box);
    computeTextBounds(d, e);
    return 1;
}

// `mode` goes in as the wanted kinds of snap and comes out as the kind found. It is written on
// success only, through a local copy, so a failed search leaves it unchanged.
int findTextSnapPoint(GraphDocument*, GraphElement* e, int32_t tolerance, Point* point, int16_t* mode) {
    TextElement* t = asText(e);
    const Rect& b = e->bounds;
    // The centre is answered without regard to the tolerance.
    if (*mode == 4) {
        point->x = b.x + b.w / 2;
        point->y = b.y + b.h / 2;
        return 1;
    }
    Point polygon[5];
    framePolygon(t, t->box, t->angle, polygon);
    const int16_t m = *mode;
    // Corners are tried before edges. A corner also lies on two edges, so the other order would
    // let an edge win over it.
    if ((m & 1) != 0) {
        for (int i = 0; i < 4; ++i) {
            int16_t found = m;
            if (snapToVertex(polygon[i], point, tolerance, &found)) {
                *mode = found;
                return 1;
            }
        }
    }
    if ((m & 2) != 0 || m == 8 || m == 16 || m == 32 || m == 64) {
        int16_t found = m;
        if (snapToSegments(polygon, nullptr, 5, point, tolerance, &found)) {
            *mode = found;
            return 1;
        }
    }
    return 0;
}

// The element menu: for each kind among the selected elements the line,
// fill and font dialogs; for a text under the pointer outside groups its
// properties, the text dialog and the margins.
int addTextMenuEntries(GraphDocument*, GraphElement* e, ContextMenuSpec* menu, int16_t flag) {
    if (flag == 0) {
        static constexpr StringId kAttributes[3] = {ids::grapheditor::menuLineStyle, ids::grapheditor::menuFillPattern,
                                                    ids::grapheditor::menuFont};
        // Limited by the slots that exist: a selection without text offers fewer than three.
        for (int i = 0; i < 3 && i < menu->sectionCounts[0]; ++i)
            menu->sections[0][i].id = static_cast<int32_t>(kAttributes[i]);
        return 0;
    }
    if (e->groupNumber != 0) return 0;
    appendMenuEntry(menu, 1, 0, static_cast<int32_t>(ids::grapheditor::menuProperties));
    appendMenuEntry(menu, 1, 0, kEditTextCommand);
    appendMenuEntry(menu, 1, 0, kTextMarginsCommand);
    return 1;
}

// A double click: editing starts at the document's tool point, where the
// click was.
int editTextProperties(GraphDocument* d, GraphElement* e, int32_t) {
    return d ? startEditorTextEditing(d, e, d->toolPointX, d->toolPointY) : 0;
}

// ---- Graph file form ----

// Reads a stored format; `fixed` counts the bytes that attributeBytes does
// not (everything but the colour).
int16_t readStoredFormat(GraphStream* s, TextFormat* f, int32_t* fixed) {
    *f = TextFormat{};
    // Reads the fields in the order in which writeStoredFormat writes them; the two have to be
    // changed together.
    int16_t index = 0, flags = 0, paragraph = 0;
    int32_t size = 0, spacing = 0;
    if (!readInt16(s->stream, &index) || !readInt32(s->stream, &size) || !readInt16(s->stream, &flags))
        return shortRead(s);
    if (!readColour(s, &f->colour)) return 0;
    if (!readInt16(s->stream, &paragraph) || !readInt32(s->stream, &spacing)) return shortRead(s);
    *fixed += 14;
    // Files hold an index into their font table, which is turned into a font id here.
    f->font = fontIdAt(s, index);
    f->size = size;
    f->charFlags = flags;
    f->alignment = paragraph;
    if (s->version < kTextSpacingVersion) {
        // Older files use another unit for line spacing: a stored 720 becomes 254. Their format
        // ends here, and the fields not read keep the defaults set above.
        f->lineSpacing = static_cast<int32_t>(std::lround(spacing * 254.0 / 720.0));
        return 1;
    }
    f->lineSpacing = spacing;
    int32_t v[5];
    for (int32_t& x : v)
        if (!readInt32(s->stream, &x)) return shortRead(s);
    f->spaceBefore = v[0];
    f->spaceAfter = v[1];
    f->leftIndent = v[2];
    f->rightIndent = v[3];
    f->firstIndent = v[4];
    int16_t tabs = 0;
    if (!readInt16(s->stream, &tabs)) return shortRead(s);
    *fixed += 22;
    // A negative count would skip the loop and put the byte count wrong, so it is refused.
    if (tabs < 0) return shortRead(s);
    // Every stored stop is read so that the stream stays in step; the first
    // 16 are kept.
    for (int32_t i = 0; i < tabs; ++i) {
        int32_t position = 0;
        uint8_t kind[2];
        if (!readInt32(s->stream, &position) || !readBytes(s->stream, kind, 2)) return shortRead(s);
        // Stops beyond the array's size are read but dropped.
        if (i < kMaxTabStops) f->tabs[i] = TabStop{position, kind[0], kind[1]};
    }
    *fixed += 6 * tabs;
    f->tabCount = static_cast<int16_t>(std::min<int32_t>(tabs, kMaxTabStops));
    return 1;
}

int16_t writeStoredFormat(GraphStream* s, const TextFormat& f) {
    // The same limits as in storedFormatBytes. If they differed, the length announced in the
    // element's header would not match the bytes written.
    const int16_t tabs = static_cast<int16_t>(std::clamp<int32_t>(f.tabCount, 0, kMaxTabStops));
    if (!writeInt16(s->stream, fontIndexOf(s, f.font)) || !writeInt32(s->stream, f.size) ||
        !writeInt16(s->stream, f.charFlags) || !writeColour(s, &f.colour) || !writeInt16(s->stream, f.alignment) ||
        !writeInt32(s->stream, f.lineSpacing) || !writeInt32(s->stream, f.spaceBefore) ||
        !writeInt32(s->stream, f.spaceAfter) || !writeInt32(s->stream, f.leftIndent) ||
        !writeInt32(s->stream, f.rightIndent) || !writeInt32(s->stream, f.firstIndent) || !writeInt16(s->stream, tabs))
        return 0;
    for (int i = 0; i < tabs; ++i) {
        const uint8_t kind[2] = {f.tabs[i].kind, f.tabs[i].decimalChar};
        if (!writeInt32(s->stream, f.tabs[i].position) || !writeBytes(s->stream, kind, 2)) return 0;
    }
    return 1;
}

int32_t storedFormatBytes(const TextFormat& f) {
    // Six bytes per stop, 4 for the position and 2 for its kind and decimal character: three stops
    // make 44 + 18 = 62.
    return kStoredFormatBytes + 6 * std::clamp<int32_t>(f.tabCount, 0, kMaxTabStops);
}

// Frees what a failed read allocated.
struct ReadBuffers {
    TextContent content{};
    ReadBuffers() {
        initArray(&content.runs, sizeof(TextRun));
        initArray(&content.formats, sizeof(FormatEntry));
    }
    // Runs on each way out of readTextElement. After createTextElement has taken the content over,
    // the structure is empty and there is nothing left to free.
    ~ReadBuffers() {
        freeMem(content.text);
        freeArray(&content.runs);
        freeArray(&content.formats);
    }
};

int16_t outOfMemory(GraphStream* s) {
    s->readStatus = -3;
    return 0;
}

// Reads the parts into local buffers, checks them, and creates the element last, so a damaged file
// leaves no half-read text in the document. `fixed` adds up the bytes read so far, without
// colours, line and fill, for the comparison with the length in the header.
int readTextElement(GraphStream* s, const ElementFileHeader* fileHeader) {
    ElementFileHeader h = *fileHeader;
    const bool old = s->version < graphversion::longHeaders;
    int32_t fixed = 0;
    uint8_t lead[2];
    if (!readBytes(s->stream, lead, old ? 2 : 1)) return shortRead(s);
    fixed += old ? 2 : 1;
    TextParams p{};
    int16_t flags = 0;
    if (!readCoordinate(s, &p.box.x) || !readCoordinate(s, &p.box.y) || !readCoordinate(s, &p.box.w) ||
        !readCoordinate(s, &p.box.h))
        return 0;
    if (!readInt16(s->stream, &p.angle) || !readInt16(s->stream, &flags)) return shortRead(s);
    // Four box coordinates of 3 bytes each, then 2 bytes for the angle and 2 for the flags.
    fixed += 16;
    if (old) {
        p.line = kDefaultTextLine;
        p.fill = ElementFillAttr{};
    } else {
        if (!readCoordinate(s, &p.marginX) || !readCoordinate(s, &p.marginY)) return 0;
        fixed += 6;
        if (!readLineAttributes(s, &p.line) || !readFillAttributes(s, &p.fill)) return 0;
    }
    if (!readStoredFormat(s, &p.format, &fixed)) return 0;
    int32_t length = 0;
    if (!readInt32(s->stream, &length)) return shortRead(s);
    fixed += 4;
    // Counts beyond the element's data or the bytes the file still holds
    // cannot be right: no allocation for them.
    int64_t left = getBytesLeft(s);
    // When the number of bytes left is not known, the element's own length serves as the limit.
    if (left < 0) left = h.dataLength;
    if (length < 0 || length > h.dataLength || length > left) return shortRead(s);
    ReadBuffers buffers;
    TextContent& content = buffers.content;
    if (length > 0) {
        content.text = static_cast<char*>(allocMem(length));
        if (!content.text) return outOfMemory(s);
        if (!readBytes(s->stream, content.text, length)) return shortRead(s);
    }
    fixed += length;
    int32_t runCount = 0;
    if (!readInt32(s->stream, &runCount)) return shortRead(s);
    fixed += 4;
    left -= length + 4;
    // Each run takes 8 bytes, so 1000 bytes of data cannot hold more than 125 runs.
    if (runCount < 0 || runCount > h.dataLength / 8 || runCount > left / 8) return shortRead(s);
    if (!resizeArray(&content.runs, runCount)) return outOfMemory(s);
    int32_t start = 0;
    for (int32_t i = 0; i < runCount; ++i) {
        int32_t run[2];
        if (!readInt32(s->stream, &run[0]) || !readInt32(s->stream, &run[1])) return shortRead(s);
        auto* r = static_cast<TextRun*>(getArrayItem(&content.runs, i));
        *r = TextRun{start, run[0], run[1]};
        // Each run must be at least one character long and stay within the text that is left.
        // Lengths 5 and 7 for a text of 12 give the starts 0 and 5 and end at 12.
        if (run[0] <= 0 || run[0] > length - start) return shortRead(s);
        start += run[0];
    }
    fixed += 8 * runCount;
    // The runs must cover the text exactly.
    if (start != length) return shortRead(s);
    int32_t formatCount = 0;
    if (!readInt32(s->stream, &formatCount)) return shortRead(s);
    fixed += 4;
    // Computed in 64 bits so that a large run count cannot overflow.
    left -= 8 * int64_t{runCount} + 4;
    if (formatCount < 0 || formatCount > h.dataLength / (4 + kStoredFormatBytes) ||
        formatCount > left / (4 + kLeastStoredFormatBytes))
        return shortRead(s);
    if (!resizeArray(&content.formats, formatCount)) return outOfMemory(s);
    for (int32_t i = 0; i < formatCount; ++i) {
        auto* entry = static_cast<FormatEntry*>(getArrayItem(&content.formats, i));
        // The stored reference count is read to keep the stream in step, but not used: the counts
        // are built anew from the runs below.
        int32_t kept = 0;
        if (!readInt32(s->stream, &kept)) return shortRead(s);
        fixed += 4;
        if (!readStoredFormat(s, &entry->format, &fixed)) return 0;
        entry->refCount = 0;
    }
    // Every run names a stored format; the reference counts follow the runs.
    for (int32_t i = 0; i < runCount; ++i) {
        const auto* r = static_cast<const TextRun*>(getArrayItem(&content.runs, i));
        // Checked before the index is used, as a wrong one would reach outside the format array.
        if (r->format < 0 || r->format >= formatCount) return shortRead(s);
        ++static_cast<FormatEntry*>(getArrayItem(&content.formats, r->format))->refCount;
    }
    if (!matchDataLength(s, &h, fixed)) return shortRead(s);
    std::string name(size_t(h.nameLength) + 1, '\0');
    if (!readElementName(s, name.data(), h.nameLength)) return 0;
    p.textLength = length;
    p.autoSize = (flags & 1) ? 1 : 0;
    // The chart flag counts only when the reader was asked to include charts.
    p.chartText = ((flags & 2) && (s->readerFlags & graphread::withCharts)) ? 1 : 0;
    p.name = name.c_str();
    GraphElement* e = createTextElement(s->document, &p, &content);
    if (!e) return outOfMemory(s);
    TextElement* t = asText(e);
    // In older files, a text of one or two lines that is higher than its box is made self-sizing,
    // so that the refit below enlarges the box instead of cutting the text.
    if (s->version < kTextSpacingVersion && getLineCount(&t->editor) < 3 && getTextHeight(&t->editor) > t->box.h)
        t->autoSize = 1;
    refit(s->document, t);
    return adoptReadElement(s, &h, e);
}

// The header with the data length goes first, so the length is worked out before anything is
// written and must equal the bytes that follow.
int writeTextElement(GraphStream* s, ElementFileHeader* h, GraphElement* e) {
    TextElement* t = asText(e);
    const TextEditor* ed = &t->editor;
    int32_t formatBytes = 0;
    for (int32_t i = 0; i < ed->formats.count; ++i)
        formatBytes += 4 + storedFormatBytes(static_cast<const FormatEntry*>(getArrayItem(&ed->formats, i))->format);
    // In order: lead byte, box, angle, flags, margins, line, fill, typing format, text length and
    // text, run count and runs, format count and formats, name. An empty text without tabs, runs,
    // formats and name takes 62 + 44 + 12 = 118 bytes.
    const int64_t length = 1 + 12 + 2 + 2 + 6 + 11 + 28 + int64_t(storedFormatBytes(ed->typingFormat)) + 4 +
                           ed->length + 4 + 8 * int64_t(ed->runs.count) + 4 + formatBytes + e->nameLength;
    // Summed in 64 bits, so that a length too large for the header field is refused here instead
    // of wrapping round.
    if (length > INT32_MAX) return 0;
    h->dataLength = static_cast<int32_t>(length);
    const int16_t flags = static_cast<int16_t>((t->autoSize ? 1 : 0) | (t->textOptions & textoption::chartText));
    if (!writeElementHeader(s, h) || !writeByte(s, 1) || !writeCoordinate(s, t->box.x) ||
        !writeCoordinate(s, t->box.y) || !writeCoordinate(s, t->box.w) || !writeCoordinate(s, t->box.h) ||
        !writeInt16(s->stream, t->angle) || !writeInt16(s->stream, flags) || !writeCoordinate(s, t->marginX) ||
        !writeCoordinate(s, t->marginY) || !writeLineAttributes(s, &t->line) || !writeFillAttributes(s, &t->fill) ||
        !writeStoredFormat(s, ed->typingFormat) || !writeInt32(s->stream, ed->length) ||
        (ed->length > 0 && !writeBytes(s->stream, ed->text, ed->length)) || !writeInt32(s->stream, ed->runs.count))
        return 0;
    for (int32_t i = 0; i < ed->runs.count; ++i) {
        const auto* r = static_cast<const TextRun*>(getArrayItem(&ed->runs, i));
        if (!writeInt32(s->stream, r->length) || !writeInt32(s->stream, r->format)) return 0;
    }
    if (!writeInt32(s->stream, ed->formats.count)) return 0;
    for (int32_t i = 0; i < ed->formats.count; ++i) {
        const auto* f = static_cast<const FormatEntry*>(getArrayItem(&ed->formats, i));
        if (!writeInt32(s->stream, f->refCount) || !writeStoredFormat(s, f->format)) return 0;
    }
    // The name is written without its terminator; its length is in the header and the reader
    // supplies the zero.
    return e->nameLength == 0 || writeBytes(s->stream, textNameOf(t), e->nameLength);
}

// Run before writing can refer to fonts by index: a font used by a format but not collected would
// have no entry to point to. Stops at the first font that cannot be taken in.
int collectTextFonts(FontTable* table, GraphElement* e) {
    const TextEditor* ed = &asText(e)->editor;
    if (ed->formats.count == 0) return table->collect(table, 1, ed->typingFormat.font);
    for (int32_t i = 0; i < ed->formats.count; ++i)
        if (!table->collect(table, 1, static_cast<const FormatEntry*>(getArrayItem(&ed->formats, i))->format.font))
            return 0;
    // The current format is stored as well: its font must be in the table.
    return table->collect(table, 1, ed->typingFormat.font);
}

} // namespace

const char* textElementName(const TextElement* t) { return reinterpret_cast<const char*>(t) + kTextSize; }

// The functions above have internal linkage and are reached from outside through this table. The
// initialisers must stay in the order in which ElementClass declares its members, as the language
// demands it.
const ElementClass kTextClass{
    .create = createText,
    .destroy = destroyText,
    .handleMessage = textMessage,
    .getProperty = getTextProperty,
    .setProperty = setTextProperty,
    .startCreation = startTextCreation,
    .computeBounds = computeTextBounds,
    .draw = drawTextElement,
    .copyOwnedData = copyTextOwnedData,
    .move = moveText,
    .transform = transformText,
    .drawDragOutline = drawTextOutline,
    .rotate = rotateText,
    .skew = skewText,
    .mirror = mirrorText,
    .findSnapPoint = findTextSnapPoint,
    .addMenuEntries = addTextMenuEntries,
    .editProperties = editTextProperties,
    .readElement = readTextElement,
    .writeElement = writeTextElement,
    .collectFonts = collectTextFonts,
    .nameId = ids::grapheditor::text,
};
