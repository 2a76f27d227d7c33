// The character and paragraph format dialogs of the text engine.
#include "text/textformatdialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/base/alert.h"
#include "framework/base/national.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/windowhelp.h"
#include "framework/windows/listcontrol.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontlists.h"
#include "graphics/fontman.h"
#include "graphics/geometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "text/textformat.h"
#include "text/textmeasure.h"

// Runs the dialog in which a user picks font, size, underline and colour. chooseFont and
// chooseTextFormat pack their arguments into a FontDescription with flag and mask bits and call
// editTextFormat, which fills the controls, runs the form and writes results back only on OK. In
// between, textFormatCallback updates a TextFormatEdit, reached through the form's user data, and
// redraws the sample. Sizes are thousandths of a point throughout.
const int32_t kPresetFontSizes[kPresetSizeCount] = {6000,  6500,  7000,  7500,  8000,  8500,  9000,
                                                    9500,  10000, 10500, 11000, 11500, 12000, 14000,
                                                    16000, 18000, 20000, 24000, 28000, 36000, 48000};

namespace {

constexpr const char* kTextFormatDialogTextResource = "RSCTEXT";
constexpr int16_t kTextFormatDialogFormFlags = 5;
constexpr int kSampleLength = 80;

// The character format dialog's state: the form's user data. The caller's
// arguments are copied in and written back only on OK.
struct TextFormatEdit {
    QplForm form{};
    ControlBlock familyControl{}, styleControl{}, sizeControl{};
    ListBoxBlock codePageBox{};
    // Translate list rows into family indexes and font ids; they have to be refilled together with
    // the lists they describe.
    DynArray familyIndexes{}, styleList{};
    int16_t familyIndex = -1;
    int16_t fontId = 0;
    // entrySize keeps the caller's size, which returns when the size box is unticked.
    int32_t size = 0, entrySize = 0;
    int16_t codePage = 0;
    // Negative means undetermined, for instance a selection of mixed text; 0 is off and above 0 is
    // on.
    int16_t underline = 0;
    ColourRecord colour{};
    ColourModelPair model{};
    // Set while lists are being filled, so that the callback does not take the selections made by
    // filling for the user's choice.
    bool rebuilding = false;
    // Frees the arrays on every way out of editTextFormat, the early returns included.
    ~TextFormatEdit() {
        freeArray(&familyIndexes);
        freeArray(&styleList);
    }
};

int32_t sizeFromField(QplForm* form, int16_t item) {
    // Rounds instead of truncating, since a product such as points * 1000.0 can land just below
    // the whole number. The result is clamped, so callers get a size within the limits.
    auto size = static_cast<int32_t>(std::lround(getFormItemNumber(form, item) * 1000.0));
    clampFontSize(&size);
    return size;
}

void presetText(int32_t size, char* out, int32_t n) {
    const double points = size / 1000.0;
    // Whole sizes are padded to four characters, "12  " for 12000; others show one decimal, "10.5"
    // for 10500.
    if (size % 1000 == 0)
        std::snprintf(out, static_cast<size_t>(n), "%-3.0f ", points);
    else
        std::snprintf(out, static_cast<size_t>(n), "%-3.1f", points);
}

// The sample: a text control (form control kind 44) shows the sample text
// in the chosen format.
void showSample(TextFormatEdit* e) {
    char text[kSampleLength + 1];
    copyResString(ids::framework::formatSample, text, sizeof text);
    // Plain characters as markup: a slash is written twice.
    char markup[2 * kSampleLength + 1];
    // Each character may be doubled, so markup holds twice the sample length plus the closing
    // zero. "1/2" becomes "1//2".
    int32_t n = 0;
    for (const char* c = text; *c; ++c) {
        markup[n++] = *c;
        if (*c == '/') markup[n++] = '/';
    }
    markup[n] = 0;
    // Starts zeroed, so spacing, indents and tab stops play no part in the sample.
    TextFormat format{};
    format.font = e->fontId;
    format.size = e->size;
    // An undetermined underline is shown as none.
    format.charFlags = e->underline > 0 ? kCharUnderline : 0;
    format.colour = e->colour;
    format.alignment = kAlignLeft;
    setControlText(&e->form, textitem::sample, markup, &format);
}

void showSizeInField(TextFormatEdit* e) {
    char text[32];
    formatFontSize(e->size, text, sizeof text);
    setFormItemText(&e->form, textitem::sizeField, text);
}

void fillSizeList(TextFormatEdit* e) {
    enableListUpdate(&e->sizeControl, 0);
    int16_t selected = -1;
    for (int i = 0; i < kPresetSizeCount; ++i) {
        char text[16];
        presetText(kPresetFontSizes[i], text, sizeof text);
        if (!insertListControlItem(&e->sizeControl, i, text)) {
            alertMessage(ids::framework::systemFailed);
            // Leaves only the loop, so list updating is still switched on again below.
            break;
        }
        // Only an exact match selects a row. A size of 13000 is not in the table, so it appears in
        // the size field alone.
        if (kPresetFontSizes[i] == e->size) selected = static_cast<int16_t>(i);
    }
    enableListUpdate(&e->sizeControl, 1);
    if (selected >= 0)
        selectListControlItem(&e->sizeControl, selected, 1);
    else
        showSizeInField(e);
}

// Makes each group of controls usable only while its box is ticked. It runs after the initial
// ticks are set and after each event the callback handles.
void enableFromChecks(TextFormatEdit* e) {
    const int16_t font = isFormItemChecked(&e->form, textitem::fontCheck);
    enableFormItem(&e->form, textitem::families, font);
    enableFormItem(&e->form, textitem::styles, font);
    const int16_t size = isFormItemChecked(&e->form, textitem::sizeCheck);
    enableFormItem(&e->form, textitem::sizes, size);
    enableFormItem(&e->form, textitem::sizeField, size);
    enableFormItem(&e->form, textitem::colour, isFormItemChecked(&e->form, textitem::colourCheck));
}

void onFamilyChosen(TextFormatEdit* e) {
    const int16_t index =
        getFamilyIndexFromListItem(&e->familyIndexes, static_cast<int16_t>(getListControlSelection(&e->familyControl)));
    // Choosing the same family again changes nothing, so the style already picked is kept.
    if (index < 0 || index == e->familyIndex) return;
    e->familyIndex = index;
    e->rebuilding = true;
    int16_t found = -1;
    // The current font is passed in so that the new list can offer a matching style; if none is
    // found, fontId stays as it was.
    fillStyleList(&e->styleList, &e->familyIndexes, index, e->codePage, &e->styleControl, e->fontId, &found);
    e->rebuilding = false;
    if (found >= 0) e->fontId = found;
}

// Answers -1 for the controls it handles itself and the item number for others, such as OK, which
// is how editTextFormat gets to see OK as the form's result.
int16_t textFormatCallback(QplForm* form, int16_t item) {
    auto* e = static_cast<TextFormatEdit*>(form->userData);
    if (e->rebuilding && (item == textitem::families || item == textitem::styles || item == textitem::codePages))
        return -1;
    int16_t answer = -1;
    switch (item) {
        // Nothing to store: enableFromChecks below reads the box itself.
        case textitem::fontCheck: break;
        case textitem::sizeCheck:
            // Ticking takes over what the field says; unticking goes back to the size the dialog
            // was opened with, so the sample shows that again.
            e->size =
                isFormItemChecked(form, textitem::sizeCheck) ? sizeFromField(form, textitem::sizeField) : e->entrySize;
            break;
        case textitem::families: onFamilyChosen(e); break;
        case textitem::styles: {
            const int16_t id =
                getFntStyleIdFromList(&e->styleList, static_cast<int16_t>(getListControlSelection(&e->styleControl)));
            if (id >= 0) e->fontId = id;
            break;
        }
        case textitem::sizes: {
            const int32_t i = getListControlSelection(&e->sizeControl);
            // Rows were inserted in table order, so the row number is also the index into the
            // table. The test also covers a list without a selection.
            if (i >= 0 && i < kPresetSizeCount) {
                e->size = kPresetFontSizes[i];
                showSizeInField(e);
            }
            break;
        }
        case textitem::sizeField:
            // The field is also written while the dialog is being set up; such changes are ignored
            // until the form is visible.
            if (form->visible) e->size = sizeFromField(form, textitem::sizeField);
            break;
        case textitem::colour:
            if (isFormItemChecked(form, textitem::colourCheck)) {
                // The colour dialog works on a copy, so cancelling it leaves the chosen colour
                // alone.
                ColourRecord copy = e->colour;
                if (editColour(e->model, &copy)) e->colour = copy;
            }
            break;
        case textitem::underline: e->underline = getFormItemTriState(form, textitem::underline); break;
        default: answer = item; break;
    }
    enableFromChecks(e);
    showSample(e);
    return answer;
}

// Family and style names of the font manager hold up to 33 characters; the
// description keeps 31 of them.
void copyName(char* out, const char* name) {
    // `out` must hold 32 bytes. The count stops at 31, so a name of 33 characters loses its last
    // two and the result still ends in a zero.
    const size_t n = strnlen(name, 31);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

} // namespace

void clampFontSize(int32_t* size) {
    if (*size < kMinFontSize) *size = kMinFontSize;
    if (*size > kMaxFontSize) *size = kMaxFontSize;
}

// 10500 is printed as "10.50000" and cut to "10.5". 10000 becomes "10." and then "10": the zeros
// before the point survive because the loop stops at the point.
void formatFontSize(int32_t size, char* out, int32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%-.5f", size / 1000.0);
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '0') text[--length] = '\0';
    // Runs after the zeros are gone, since only then can the point be the last character.
    if (length > 0 && text[length - 1] == '.') text[--length] = '\0';
    std::snprintf(out, static_cast<size_t>(n), "%s", text);
}

// On entry `flags` tells which fields have a known value, on return which ones to apply; `mask`
// tells which the user may change. Returns 1 on OK. On 0 the model, the description and the flags
// are untouched.
int16_t editTextFormat(ColourModelPair* model, FontDescription* font, uint16_t* flags, uint8_t mask, int8_t options) {
    if (fontFamilies.count == 0) {
        alertMessage(ids::framework::systemFailed);
        return 0;
    }
    // The form keeps a pointer to this record as its user data, so the record must not move while
    // the form is open.
    auto e = std::make_unique<TextFormatEdit>();
    e->form.userData = e.get();
    e->fontId = getFontIdByFamilyStyle(font->family, font->style, font->codePage, 1);
    // An unknown family or style starts the dialog on font 0 instead of failing.
    if (e->fontId < 0) e->fontId = 0;
    e->size = e->entrySize = font->size;
    e->codePage = font->codePage;
    e->underline = font->underline;
    e->colour = font->colour;
    e->model = *model;
    if (!openForm(&e->form, kTextFormatDialogTextResource, 0, textFormatCallback, kTextFormatDialogFormFlags)) return 0;
    e->form.helpId = static_cast<int16_t>(getLibraryHelpId(libhelp::kTextFormat));
    // The three-state underline box carries the bit that marks a default
    // button on other buttons: OK is the default.
    setFormDefaultButton(&e->form, textitem::ok);
    e->familyControl.owner = e->styleControl.owner = e->sizeControl.owner = &e->form;
    attachListControl(&e->familyControl, &e->form, textitem::families);
    attachListControl(&e->styleControl, &e->form, textitem::styles);
    attachListControl(&e->sizeControl, &e->form, textitem::sizes);
    attachListBox(&e->codePageBox, &e->form, textitem::codePages);
    enableFormItem(&e->form, textitem::codePages, 0);
    setFormItemText(&e->form, textitem::codePageText, "");
    e->rebuilding = true;
    int16_t found = -1;
    // The order matters: fillFamilyList sets familyIndex, which fillStyleList needs, and the
    // second call is skipped if the first fails.
    const bool listed =
        fillFamilyList(&e->familyIndexes, &e->familyControl, (options & 1) ? 0 : 1, e->fontId, &e->familyIndex) &&
        fillStyleList(&e->styleList, &e->familyIndexes, e->familyIndex, -1, &e->styleControl, e->fontId, &found);
    e->rebuilding = false;
    if (!listed) {
        closeForm(&e->form);
        return 0;
    }
    // From here on onFamilyChosen passes -1 as the code page, as the first filling of the style
    // list did.
    e->codePage = -1;
    if (found >= 0) e->fontId = found;
    // Comes before fillSizeList, which looks for this size in the table and may show it in the
    // field.
    clampFontSize(&e->size);
    fillSizeList(e.get());
    // Family and style share one box, so either bit ticks it.
    setFormItemChecked(&e->form, textitem::fontCheck, (*flags & (fontfield::family | fontfield::style)) ? 1 : 0);
    setFormItemChecked(&e->form, textitem::sizeCheck, (*flags & fontfield::size) ? 1 : 0);
    setFormItemChecked(&e->form, textitem::colourCheck, (*flags & fontfield::colour) ? 1 : 0);
    // An offered underline without a known value starts undetermined. One that is not offered is
    // set to off and disabled.
    if (mask & fontfield::underline) {
        setFormItemTriState(&e->form, textitem::underline,
                            (*flags & fontfield::underline) ? (e->underline ? 1 : 0) : -1);
    } else {
        setFormItemTriState(&e->form, textitem::underline, 0);
        enableFormItem(&e->form, textitem::underline, 0);
    }
    // Fields the caller does not offer stay off.
    if (!(mask & (fontfield::family | fontfield::style))) enableFormItem(&e->form, textitem::fontCheck, 0);
    if (!(mask & fontfield::size)) enableFormItem(&e->form, textitem::sizeCheck, 0);
    if (!(mask & fontfield::colour)) enableFormItem(&e->form, textitem::colourCheck, 0);
    enableFromChecks(e.get());
    const int16_t result = runForm(&e->form, textitem::sizeField);
    if (result == textitem::ok) {
        // Starts from the caller's flags, so bits that stand for none of these fields pass through
        // unchanged.
        uint16_t out = *flags;
        // A field is reported only if it was offered and its box is ticked; otherwise its bits are
        // cleared and the description keeps its old value.
        if ((mask & (fontfield::family | fontfield::style)) && isFormItemChecked(&e->form, textitem::fontCheck)) {
            char family[34] = "", style[34] = "";
            int16_t postScript = 0;
            // If the names of the chosen font cannot be had, those of the first style in the list
            // are used.
            if (!getFamilyStyleOfFont(e->fontId, -1, family, style, &postScript)) {
                const int16_t first = getFntStyleIdFromList(&e->styleList, 0);
                getFamilyStyleOfFont(first, -1, family, style, &postScript);
            }
            copyName(font->family, family);
            copyName(font->style, style);
            font->codePage = getFontCodepage(e->fontId);
            out |= fontfield::family | fontfield::style;
        } else {
            out &= static_cast<uint16_t>(~(fontfield::family | fontfield::style));
        }
        if ((mask & fontfield::size) && isFormItemChecked(&e->form, textitem::sizeCheck)) {
            // Read from the field rather than from e->size, so that the last typed value counts,
            // clamped to the limits.
            font->size = sizeFromField(&e->form, textitem::sizeField);
            out |= fontfield::size;
        } else {
            out &= static_cast<uint16_t>(~fontfield::size);
        }
        const int16_t underline = getFormItemTriState(&e->form, textitem::underline);
        // Left undetermined, underline is reported as not to be applied and the description keeps
        // its old value.
        if ((mask & fontfield::underline) && underline < 0) {
            out &= static_cast<uint16_t>(~fontfield::underline);
        } else {
            font->underline = underline > 0 ? 1 : 0;
            out |= fontfield::underline;
        }
        // Stored whether or not the box is ticked; the colour bit tells the caller if it applies.
        font->colour = e->colour;
        if ((mask & fontfield::colour) && isFormItemChecked(&e->form, textitem::colourCheck))
            out |= fontfield::colour;
        else
            out &= static_cast<uint16_t>(~fontfield::colour);
        *flags = out;
        *model = e->model;
    }
    // The list controls are attached to the form, so they are cleared while it is still open.
    clearListControl(&e->familyControl);
    clearListControl(&e->styleControl);
    clearListControl(&e->sizeControl);
    closeForm(&e->form);
    return result == textitem::ok ? 1 : 0;
}

int16_t chooseTextFormat(ColourModelPair* model, int16_t* fontId, int32_t* size, int16_t* underline,
                         ColourRecord* colour, int16_t* colourUsed) {
    FontDescription font{};
    char family[34] = "", style[34] = "";
    int16_t postScript = 0;
    // Asks with the font's own code page first and with 0 if that finds nothing.
    if (!getFamilyStyleOfFont(*fontId, getFontCodepage(*fontId), family, style, &postScript))
        getFamilyStyleOfFont(*fontId, 0, family, style, &postScript);
    copyName(font.family, family);
    copyName(font.style, style);
    font.codePage = getFontCodepage(*fontId);
    font.size = *size;
    uint16_t flags = 7;
    uint8_t mask = 7;
    if (colour && colourUsed) {
        font.colour = *colour;
        flags = mask = 15;
    } else {
        font.colour = {0, 0, 0, 255};
    }
    // A null pointer or a negative value leaves underline out of both flags and mask, and the
    // value is then not written back below either.
    if (underline && *underline >= 0) {
        font.underline = *underline;
        flags |= fontfield::underline;
        mask |= fontfield::underline;
    }
    // On cancel or failure the font, size, underline and colour of the caller stay as they were.
    if (!editTextFormat(model, &font, &flags, mask, 0)) return 0;
    const int16_t id = getFontIdByFamilyStyle(font.family, font.style, font.codePage, 1);
    // If no font matches the returned names, the caller keeps the old font but still gets the new
    // size.
    if (id >= 0) *fontId = id;
    *size = font.size;
    if (colour) *colour = font.colour;
    if (underline && *underline >= 0) *underline = font.underline;
    if (colourUsed) *colourUsed = (flags & fontfield::colour) ? 1 : 0;
    return 1;
}

int16_t chooseFont(ColourModelPair* model, int16_t* fontId, int32_t* size) {
    // A fixed starting model for a nested colour dialog: RGB.
    *model = {colourmodel::rgb, 0};
    // Negative, so chooseTextFormat does not offer underline and its box is disabled.
    int16_t noUnderline = -1;
    return chooseTextFormat(model, fontId, size, &noUnderline, nullptr, nullptr);
}
