// Select by attributes and find text in a graph window.
#include "chart/dialogs/attributecriteria.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/numbers.h"
#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/styles/fillpatterndialog.h"
#include "graph/editor/styles/linestyledialog.h"
#include "graph/editor/units.h"
#include "graph/editor/viewmapping.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/graphdocument.h"
#include "graph/model/recordlist.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "table/window/tablefind.h"
#include "text/searchdialog.h"
#include "text/textformatdialog.h"
#include "views/colourdialog.h"

namespace {

// Carries out two commands on a graph window: selecting elements by their attributes, and finding
// text in them. selectByAttributes fills the program-wide criteria with starting values, runs a
// form over them and hands the result to selectMatching. While that form runs, criteriaCallback
// rebuilds the criteria bits from the items, editCriterionValues opens the dialog for a checked
// attribute and drawCriteriaPreview paints the current values. The callbacks find their data
// through a CriteriaDialog on the stack. findTextInGraph uses criteria of its own and walks the
// elements itself.
constexpr int kCriteriaTemplate = 25;
constexpr int16_t kCriteriaHelp = 11116;
constexpr int16_t kFormFlags = 5; // titled, centred
constexpr int32_t kNameLimit = 256;
constexpr int32_t kOpeningCriteria = 0x800;     // the elements that answer a text query
constexpr int32_t kAttributeCriteria = 0x4020F; // line, fill, text, marker, name, colour
constexpr int16_t kAllTextFields = 31;
constexpr int16_t kUnderlined = 8; // text style bit
// 96 pixels to the inch, which is about 37.8 to the centimetre.
constexpr double kPixelsPerCm = 96.0 / 2.54;

// The dialog's own record: the criteria, and whether the form is set up
// (the items' own notices while it is filled are no user's).
struct CriteriaDialog {
    // Its user data points back at this record, so the record must not be moved or copied while
    // the form is open.
    QplForm form{};
    AttributeCriteria* criteria = nullptr;
    bool ready = false;
};

GraphDocument* documentOf(const AttributeCriteria* c) { return c ? graphDocumentOf(c->window) : nullptr; }

// Without a document the model is 0.
int16_t colourModelOf(const AttributeCriteria* c) {
    const GraphDocument* d = documentOf(c);
    return d ? d->colourModel : 0;
}

GraphElement* elementAt(GraphDocument* d, int32_t i) { return static_cast<GraphElement*>(getRecord(d->elements, i)); }

// An element counts when it is selected itself or as a member of a group, provided it is neither
// deleted nor locked.
bool isCounted(const GraphElement* e) {
    return e && !isRecordDeleted(e) && (e->flags & (elementflag::selected | elementflag::memberSelected)) &&
           !(e->flags & elementflag::locked);
}

// The one selected element, or null when none or more than one is.
GraphElement* onlySelected(GraphDocument* d) {
    GraphElement* found = nullptr;
    const int32_t n = countRecords(d->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        GraphElement* e = elementAt(d, i);
        if (!isCounted(e)) continue;
        // A second hit settles the answer, so the rest of the list need not be read.
        if (found) return nullptr;
        found = e;
    }
    return found;
}

// The attributes of the one selected element, by its kind.
void takeElementValues(GraphElement* e, SelectCriteria* c) {
    // Only properties that the kind has are overwritten. The others keep the document defaults
    // that selectByAttributes put there beforehand, so this must run after those are set.
    switch (e->type) {
        case elementtype::text:
            getElementProperty(e, propertycode::textAttr, &c->text);
            getElementProperty(e, propertycode::fill, &c->fill);
            getElementProperty(e, propertycode::line, &c->line);
            break;
        case elementtype::line:
        case elementtype::freehandTool: getElementProperty(e, propertycode::line, &c->line); break;
        // These kinds supply no line, fill or text values, but their name is still taken below.
        case elementtype::marker:
        case elementtype::bitmap:
        case elementtype::group:
        case elementtype::chartPart: break;
        default:
            getElementProperty(e, propertycode::fill, &c->fill);
            getElementProperty(e, propertycode::line, &c->line);
            break;
    }
    char name[kNameLimit + 1] = "";
    // An unnamed element, or one whose name cannot be read, leaves the name in the criteria as it
    // was.
    if (e->nameLength > 0 && getElementProperty(e, propertycode::name, name) && name[0])
        std::snprintf(c->name, sizeof c->name, "%s", name);
}

void readName(QplForm* form, SelectCriteria* c) {
    char name[kNameLimit + 1] = "";
    getFormItemText(form, criteriaitem::name, name, sizeof name);
    std::snprintf(c->name, sizeof c->name, "%s", name);
}

// The opening value 0x800 lies outside the mask 0x4020F, so the values button and the preview
// start disabled and come alive once an attribute is checked.
void enableValues(QplForm* form, const SelectCriteria& c) {
    const int16_t on = (c.criteria & kAttributeCriteria) ? 1 : 0;
    enableFormItem(form, criteriaitem::values, on);
    enableFormItem(form, criteriaitem::preview, on);
}

// "Any attributes" and "All elements" stand against the conditions of
// their group: checking one side unchecks the other.
void keepChoicesApart(QplForm* form, int16_t item) {
    static constexpr int16_t kAttributes[] = {criteriaitem::line, criteriaitem::fill, criteriaitem::text,
                                              criteriaitem::colour};
    static constexpr int16_t kScopes[] = {criteriaitem::notPrinted, criteriaitem::locked, criteriaitem::hidden,
                                          criteriaitem::onlySelected, criteriaitem::byName};
    auto uncheck = [form](std::span<const int16_t> items) {
        for (int16_t id : items) setFormItemChecked(form, id, 0);
    };
    const bool on = isFormItemChecked(form, item) != 0;
    // Unchecking an item never checks its opposite, so a group may end up with nothing checked.
    if (!on) return;
    if (item == criteriaitem::anyAttributes) uncheck(kAttributes);
    if (item == criteriaitem::allElements) uncheck(kScopes);
    // The other direction: a single condition clears the "any" choice but leaves its neighbours
    // alone, so line and fill can be asked for together.
    for (int16_t id : kAttributes)
        if (item == id) setFormItemChecked(form, criteriaitem::anyAttributes, 0);
    for (int16_t id : kScopes)
        if (item == id) setFormItemChecked(form, criteriaitem::allElements, 0);
}

// Every item event rebuilds the criteria from the items, which drops the
// opening value.
int16_t criteriaCallback(QplForm* form, int16_t item) {
    auto* dialog = static_cast<CriteriaDialog*>(form->userData);
    if (!dialog || !dialog->ready) return item;
    AttributeCriteria* c = dialog->criteria;
    if (item == criteriaitem::values) {
        editCriterionValues(form, c);
        // The button is used up here, but the function goes on, so the criteria are rebuilt and
        // the preview redrawn after the values were edited.
        item = -1;
    }
    // OK leaves before the rebuild. If no item was touched, the criteria still hold
    // kOpeningCriteria when the form closes.
    if (item == criteriaitem::ok || item == criteriaitem::cancel) return item;
    // Must come before the items are read below, or both sides of a group could enter the
    // criteria.
    keepChoicesApart(form, item);
    SelectCriteria& s = c->select;
    int16_t scope = 0;
    int32_t flags = 0;
    auto checked = [form](int16_t id) { return isFormItemChecked(form, id) != 0; };
    if (checked(criteriaitem::notPrinted)) scope |= selectstate::notPrinted;
    if (checked(criteriaitem::locked)) scope |= selectstate::locked;
    if (checked(criteriaitem::onlySelected)) scope |= selectstate::selectedUnlocked;
    if (checked(criteriaitem::hidden)) scope |= selectstate::hidden;
    if (checked(criteriaitem::byName)) flags |= selectcriterion::name;
    // The name condition above is independent of this choice, so "any attributes" can still be
    // narrowed by name.
    if (!checked(criteriaitem::anyAttributes)) {
        if (checked(criteriaitem::colour)) flags |= selectcriterion::colourOnly;
        if (checked(criteriaitem::line)) flags |= selectcriterion::line;
        if (checked(criteriaitem::fill)) flags |= selectcriterion::fill;
        if (checked(criteriaitem::text)) flags |= selectcriterion::text;
    }
    s.state = scope;
    s.criteria = flags;
    readName(form, &s);
    enableValues(form, s);
    redrawFormItem(form, criteriaitem::preview);
    return item;
}

void showCriteria(QplForm* form, const SelectCriteria& s) {
    const int32_t f = s.criteria;
    setFormItemChecked(form, criteriaitem::notPrinted, (s.state & selectstate::notPrinted) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::locked, (s.state & selectstate::locked) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::hidden, (s.state & selectstate::hidden) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::onlySelected, (s.state & selectstate::selectedUnlocked) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::byName, (f & selectcriterion::name) ? 1 : 0);
    const int16_t scopeBits =
        selectstate::selectedUnlocked | selectstate::locked | selectstate::notPrinted | selectstate::hidden;
    // "All elements" is derived, not stored: it means no scope bit and no name condition. With
    // state 0 and criteria 0x800, both this item and "any attributes" come up checked.
    setFormItemChecked(form, criteriaitem::allElements, !(s.state & scopeBits) && !(f & selectcriterion::name) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::anyAttributes, (f & kAttributeCriteria) ? 0 : 1);
    setFormItemChecked(form, criteriaitem::colour, (f & selectcriterion::colourOnly) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::line, (f & selectcriterion::line) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::fill, (f & selectcriterion::fill) ? 1 : 0);
    setFormItemChecked(form, criteriaitem::text, (f & selectcriterion::text) ? 1 : 0);
    setFormItemLimit(form, criteriaitem::name, kNameLimit);
    setFormItemText(form, criteriaitem::name, s.name);
    enableValues(form, s);
}

// The colour components on 0..100.
int16_t percentOf(int v) { return static_cast<int16_t>((v * 20 + 25) / 51); }

// The system's "light colour": one that needs white text on it.
bool isLightColor(const ColourRecord& c) { return needsWhiteText(c.red, c.green, c.blue, c.black) != 0; }

void fillRect(Vgc* vgc, const ColourRecord& colour, int32_t x, int32_t y, int32_t w, int32_t h) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    // The box includes both corners, hence the minus one: x = 0 with w = 10 covers 0 to 9.
    drawBox(vgc, CornerBox{x, y, x + w - 1, y + h - 1});
}

// The size is in thousandths of a point, so 8000 is 8 pt.
void textAt(Vgc* vgc, int16_t fontId, int32_t size, const ColourRecord& colour, int32_t x, int32_t y,
            const char* text) {
    TextAttr attr = kDefaultTextAttr;
    attr.colour = colour;
    attr.size = size;
    attr.fontId = fontId;
    setTextAttr(vgc, attr);
    drawText(vgc, x, y, text);
}

int16_t previewFont() { return getFontIdByName(0, 4, "*", -1, 0); }

} // namespace

AttributeCriteria& programAttributeCriteria() {
    // Global: the criteria of the dialog live for the program run.
    static AttributeCriteria criteria{};
    return criteria;
}

// Writes the label and the colour's components in the given model, each as a percentage. A model
// that is not listed falls back to red, green and blue.
std::string formatColourText(const ColourRecord& colour, int16_t model) {
    const char* label = getResString(ids::grapheditor::criteriaColour);
    char out[160];
    switch (model) {
        case colourmodel::cmy:
            // Each component is the complement of the stored one: red 255 gives c:0 and red 0
            // gives c:100.
            std::snprintf(out, sizeof out, "%s c:%d, m:%d, y:%d", label, percentOf(255 - colour.red),
                          percentOf(255 - colour.green), percentOf(255 - colour.blue));
            break;
        case colourmodel::hsv: {
            int16_t h = 0, s = 0, v = 0;
            rgbToHsv(colour, &h, &s, &v);
            std::snprintf(out, sizeof out, "%s h:%d, s:%d, v:%d", label, percentOf(h), percentOf(s), percentOf(v));
            break;
        }
        case colourmodel::cmyk: {
            int16_t c = 0, m = 0, y = 0, k = 0;
            colourToCmyk(colour, &c, &m, &y, &k);
            std::snprintf(out, sizeof out, "%s c:%d, m:%d, y:%d, k:%d", label, percentOf(c), percentOf(m), percentOf(y),
                          percentOf(k));
            break;
        }
        default:
            std::snprintf(out, sizeof out, "%s r:%d, g:%d, b:%d", label, percentOf(colour.red), percentOf(colour.green),
                          percentOf(colour.blue));
            break;
    }
    return out;
}

// Tries the checked attributes in the order colour, line, fill, text. Accepting a dialog ends the
// function, while cancelling moves on to the next checked attribute. Every dialog works on a copy,
// so a cancelled one leaves the criteria unchanged.
void editCriterionValues(QplForm* form, AttributeCriteria* c) {
    if (!c) return;
    GraphDocument* d = documentOf(c);
    SelectCriteria& s = c->select;
    int16_t model = colourModelOf(c);
    const int16_t unit = d ? d->unit : 0;
    // Stores the colour model chosen in a dialog in the document, which is where the preview and
    // the next dialog read it from.
    auto keepModel = [&] {
        if (d) d->colourModel = model;
    };
    if (s.criteria & selectcriterion::colourOnly) {
        ColourRecord copy = s.colour;
        if (editColour(ColourModelPair{model, 1}, &copy)) {
            s.colour = copy;
            if (form) redrawFormItem(form, criteriaitem::preview);
            return;
        }
    }
    if (s.criteria & selectcriterion::line) {
        // The criteria keep line type, both end styles and the on/off mode packed in one word.
        // They are spread into a record for the dialog and packed again after it; the finish style
        // sits two bits up, hence the shift.
        LineStyleRecord r{};
        r.colour = s.line.colour;
        r.style = static_cast<int16_t>(linebits::lineType(s.line.packed));
        r.width = s.line.width;
        r.startEnd = static_cast<int16_t>(s.line.packed & linebits::startStyleMask);
        r.finishEnd = static_cast<int16_t>((s.line.packed & linebits::endStyleMask) >> 2);
        r.noLine = linebits::lineMode(s.line.packed) == 0 ? 1 : 0;
        int16_t colourAllowed = 1;
        if (editLineStyle(&model, unit, &r, &colourAllowed, 1)) {
            keepModel();
            s.line.colour = r.colour;
            s.line.width = r.width;
            // The record knows only line or no line, so any nonzero mode comes back as 1.
            s.line.packed = linebits::pack(static_cast<unsigned>(r.startEnd), static_cast<unsigned>(r.finishEnd),
                                           static_cast<unsigned>(r.style), r.noLine ? 0u : 1u);
            if (form) redrawFormItem(form, criteriaitem::preview);
            return;
        }
    }
    if (s.criteria & selectcriterion::fill) {
        ElementFillAttr copy = s.fill;
        if (editFillPattern(&model, unit, &copy, fillkinds::all)) {
            keepModel();
            s.fill = copy;
            if (form) redrawFormItem(form, criteriaitem::preview);
            return;
        }
    }
    if (s.criteria & selectcriterion::text) {
        FontDescription font{};
        int16_t postScript = 0;
        // The names are looked up under the font's own code page first, then under code page 0
        // when that finds nothing.
        if (!getFamilyStyleOfFont(s.text.fontId, getFontCodepage(s.text.fontId), font.family, font.style, &postScript))
            getFamilyStyleOfFont(s.text.fontId, 0, font.family, font.style, &postScript);
        font.size = s.text.size;
        font.colour = s.text.colour;
        font.underline = (s.text.fontStyle & kUnderlined) ? 1 : 0;
        // The mask tells which parts of the font count as criteria. The dialog may change it, and
        // only parts still set in it are taken over below.
        auto fields = static_cast<uint16_t>(s.text.changeMask);
        ColourModelPair pair{model, 1};
        if (editTextFormat(&pair, &font, &fields, kAllTextFields, 0)) {
            model = pair.model;
            keepModel();
            if (fields & (fontfield::family | fontfield::style)) {
                const int16_t id = getFontIdByFamilyStyle(font.family, font.style, 0, 0);
                // When no font matches the family and style, the previous font stays.
                if (id > 0) s.text.fontId = id;
            }
            if (fields & fontfield::size) s.text.size = font.size;
            if (fields & fontfield::underline)
                s.text.fontStyle = static_cast<int16_t>(font.underline ? (s.text.fontStyle | kUnderlined)
                                                                       : (s.text.fontStyle & ~kUnderlined));
            if (fields & fontfield::colour) s.text.colour = font.colour;
            s.text.changeMask = static_cast<int16_t>(fields);
        }
    }
    // Reached after the text dialog, accepted or not, and when every dialog before it was
    // cancelled.
    if (form) redrawFormItem(form, criteriaitem::preview);
}

// Previews only the first checked attribute, in the same order editCriterionValues uses. Returns 0
// without drawing when the canvas, the item or the criteria are missing.
int drawCriteriaPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* dialog = static_cast<CriteriaDialog*>(userData);
    if (!vgc || !item || !dialog || !dialog->criteria) return 0;
    const AttributeCriteria* c = dialog->criteria;
    const SelectCriteria& s = c->select;
    const GraphDocument* d = documentOf(c);
    const int32_t w = item->w, h = item->h;
    ColourRecord background{};
    getSystemColour(syscolour::dialogBackground, &background);
    // Clears the item first, because some cases below draw no ground of their own and would leave
    // the previous preview showing.
    fillRect(vgc, background, x, y, w, h);
    const int16_t smallFont = previewFont();
    const ColourRecord black{0, 0, 0, 255}, white{255, 255, 255, 0};
    std::string colourText;
    bool light = false; // white text on the colour or fill drawn behind it
    if (s.criteria & selectcriterion::colourOnly) {
        fillRect(vgc, s.colour, x, y, w, h);
        colourText = formatColourText(s.colour, colourModelOf(c));
        light = isLightColor(s.colour);
    } else if (s.criteria & selectcriterion::line) {
        char unitName[32] = "";
        char number[64];
        // The width is converted to the document's current unit. Without a document it is shown in
        // centimetres and no unit name follows.
        const double width = d ? cmToCurrentUnit(d, unitsToCm(s.line.width)) : unitsToCm(s.line.width);
        std::snprintf(number, sizeof number, "%-.4g", width);
        formatNumberText(number, 3, 1, 0, 0, 1);
        if (d) getCurrentUnitName(d, unitName);
        char text[160];
        std::snprintf(text, sizeof text, "%s %s %s", getResString(ids::grapheditor::criteriaLineWidth), number,
                      unitName);
        if (!isLightColor(s.line.colour)) fillRect(vgc, white, x, y, w, h);
        // The item is laid out in rows by its height: with h = 40 the sample line lies at 10, this
        // text at 25 and the colour text at 37.
        textAt(vgc, smallFont, 8000, black, x, y + static_cast<int32_t>(h * 2.5 / 4), text);
        LineAttr line = kDefaultLineAttr;
        unpackLineAttributes(&line, &s.line);
        // Line widths are stored in 1/10000 cm. A width of 500 is 0.05 cm, which gives 1.89 and is
        // cut to 1 pixel.
        line.width = static_cast<int16_t>(s.line.width * kPixelsPerCm / 10000.0);
        setLineAttr(vgc, line);
        const Point sample[2] = {{x + 10, y + h / 4}, {x + w - 15, y + h / 4}};
        drawPolyline(vgc, 2, sample);
        colourText = formatColourText(s.line.colour, colourModelOf(c));
    } else if (s.criteria & selectcriterion::fill) {
        // When the low three bits of the kind are 0 no box is drawn. The dialog background then
        // stays visible, and the colour text is written in black whatever the fill colour is.
        if ((s.fill.kind & 7) != 0) {
            setFillAttr(vgc, toFillAttr(s.fill));
            drawBox(vgc, CornerBox{x, y, x + w - 1, y + h - 1});
        }
        colourText = formatColourText(s.fill.colour, colourModelOf(c));
        light = (s.fill.kind & 7) != 0 && isLightColor(s.fill.colour);
    } else if (s.criteria & selectcriterion::text) {
        char family[40] = "", style[40] = "";
        int16_t postScript = 0;
        getFamilyStyleOfFont(s.text.fontId, getFontCodepage(s.text.fontId), family, style, &postScript);
        const int16_t mask = s.text.changeMask;
        // The mask bits name the parts to show: 1 family, 2 style, 4 size, 8 colour, 16 underline.
        // The opening mask 31 shows all five.
        if (mask & 0x1) {
            char text[100];
            std::snprintf(text, sizeof text, "%s %s", family, postScript ? "(PS)" : "");
            const int16_t font = getFontCodepage(s.text.fontId) ? smallFont : s.text.fontId;
            textAt(vgc, font, 9000, black, x, y + h / 4, text);
        }
        // Style, size and underline are joined into one line, which is drawn in the font, size and
        // colour being asked for, so it also serves as a sample.
        std::string line;
        if (mask & 0x2) line += style;
        if (mask & 0x4) {
            char size[64];
            std::snprintf(size, sizeof size, "%.5f", s.text.size / 1000.0);
            formatNumberText(size, 3, 1, 0, 0, 1);
            char points[96];
            std::snprintf(points, sizeof points, " %s pt ", size);
            line += points;
        }
        if ((mask & 0x10) && (s.text.fontStyle & kUnderlined)) line += " underlined";
        if (!line.empty())
            textAt(vgc, s.text.fontId, s.text.size, s.text.colour, x, y + static_cast<int32_t>(h * 2.5 / 4),
                   line.c_str());
        if (mask & 0x8) colourText = formatColourText(s.text.colour, colourModelOf(c));
    }
    // White is used only when a colour or fill was painted behind the text and needs it; the line
    // and text cases leave light false.
    if (!colourText.empty()) textAt(vgc, smallFont, 8000, light ? white : black, x, y + h - 3, colourText.c_str());
    return 1;
}

// Returns 1 after OK, even if nothing matched, and 0 on Cancel, without a document or when the
// form cannot open.
int16_t selectByAttributes(QplWindow* window) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d) return 0;
    AttributeCriteria& c = programAttributeCriteria();
    CriteriaDialog dialog;
    dialog.criteria = &c;
    dialog.form.userData = &dialog;
    if (!openForm(&dialog.form, "RSCPANEL", kCriteriaTemplate, criteriaCallback, kFormFlags)) return 0;
    QplForm* form = &dialog.form;
    form->helpId = kCriteriaHelp;
    SelectCriteria& s = c.select;
    // The criteria outlive the call, but each opening starts afresh, so nothing from the previous
    // run shows up in the form.
    s = SelectCriteria{};
    s.line = d->defaultLine;
    s.fill = d->defaultFill;
    s.text = d->defaultText;
    // With exactly one element selected its attributes replace the defaults, which makes it easy
    // to look for others like it.
    if (GraphElement* e = onlySelected(d)) takeElementValues(e, &s);
    // Has to follow the step above, so that the colour condition starts from the selected
    // element's fill and not from the default.
    s.colour = s.fill.colour;
    s.state = 0;
    // Stays in force until the first item event, when criteriaCallback builds the bits from the
    // items.
    s.criteria = kOpeningCriteria;
    s.text.changeMask = kAllTextFields;
    c.window = window;
    showCriteria(form, s);
    setFormItemCallbacks(form, criteriaitem::preview, drawCriteriaPreview, nullptr, &dialog);
    // Set only after all items are filled. Until then the callback passes events through, so
    // filling cannot overwrite the opening criteria.
    dialog.ready = true;
    const int16_t result = runForm(form, criteriaitem::ok);
    dialog.ready = false;
    if (result != criteriaitem::ok) {
        closeForm(form);
        return 0;
    }
    // The callback skips OK before it reads the name, so the final text is fetched here, while the
    // form is still open.
    readName(form, &s);
    closeForm(form);
    // When only selected elements are wanted, the present selection is the set to search and must
    // survive. Otherwise the marks are erased first, while the selection they belong to still
    // exists.
    if (!(s.state & selectstate::selectedUnlocked)) {
        drawSelectionMarks(d, 0);
        deselectAll(d);
    }
    if (d->viewWindow) setVisibleArea(d, d->viewWindow->view);
    selectMatching(d, s, 1);
    if (d->viewWindow) invalidateWindow(d->viewWindow, nullptr);
    return 1;
}

// Returns 1 whenever the search dialog could be opened, whether or not text was found, and 0
// otherwise.
int16_t findTextInGraph(QplWindow* window, SearchRequest* request) {
    GraphDocument* d = graphDocumentOf(window);
    if (!d || !request) return 0;
    constexpr uint16_t kCommandAndDone = 0x10 | 0x20 | 0x40 | 0x80;
    // Searching within the selection makes no sense with nothing selected, so that option is
    // cleared before the dialog shows it.
    if (d->selectedCount <= 0) request->flags &= static_cast<uint16_t>(~searchflag::option2);
    request->position = -2;
    // The request outlives this call, so command and done bits left from an earlier search are
    // removed before the dialog runs.
    request->flags = static_cast<uint16_t>((request->flags & ~kCommandAndDone) | searchflag::keepOption16Disabled);
    if (!openSearchDialog(request, 0)) return 0;
    if (runSearchDialog(request) && (request->flags & searchflag::commands)) {
        request->flags |= searchflag::inSelection;
        const bool inSelection = (request->flags & searchflag::option2) != 0;
        if (!inSelection) {
            drawSelectionMarks(d, 0);
            deselectAll(d);
        }
        // A local set of criteria, so a text search leaves those of the attribute dialog alone.
        SelectCriteria criteria{};
        criteria.criteria = kOpeningCriteria;
        criteria.state = inSelection ? selectstate::selectedUnlocked : 0;
        bool told = false;
        // The count is read again on every round, so the loop follows the list if a search step
        // changes its length.
        for (int32_t i = 1; i <= countRecords(d->elements, 1); ++i) {
            GraphElement* e = elementAt(d, i);
            if (!e || isRecordDeleted(e)) continue;
            // An element nested in a chart is judged by its outermost group. An element without a
            // group is judged by its own type.
            GraphElement* top = outermostGroup(d, e, 0);
            if ((top ? top : e)->type == elementtype::chartPart) {
                // The notice about skipped charts appears once per search, however many chart
                // elements follow.
                if (!told) askMessage(ids::grapheditor::findSkipsCharts);
                told = true;
                continue;
            }
            const int32_t found = searchInMatching(d, e, criteria, request);
            // -2 moves on to the next element, while -1 or a request to close ends the search. Any
            // other result also continues with the next element.
            if (found == -2) continue;
            if (found == -1 || (request->flags & searchflag::close)) break;
        }
    }
    // Undoes the flag set above, since the same request may be used again elsewhere.
    request->flags &= static_cast<uint16_t>(~searchflag::keepOption16Disabled);
    closeSearchDialog(request);
    return 1;
}

// Any other command number is ignored, and the result of either function is dropped. Both work on
// the window passed in, and the search keeps its settings in the request that tableSearchRequest
// supplies.
void runCriteriaCommand(QplWindow* view, int16_t command) {
    if (command == 168) selectByAttributes(view);
    if (command == 169) findTextInGraph(view, tableSearchRequest());
}
