// What the chart panels share to show a curve.
#include "chart/dialogs/panelcaption.h"

#include <cstring>

#include "chart/model/chart.h"
#include "framework/base/memory.h"
#include "framework/resources/reslib.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "text/markuptag.h"
#include "text/textformatdialog.h"

namespace {

// With a title of 20 characters the name may take 60 - 20 = 40, so the caption ends at 20 + 2 + 40
// = 62.
constexpr size_t kCaptionLimit = 60; // the name ends the caption at 62 characters with ": "
constexpr int32_t kLastFitModel = 29;

std::string textOf(StringId id) {
    const char* s = getResString(id);
    return s ? s : "";
}

} // namespace

std::string makePanelCaption(StringId title, const char* curveName, int32_t curveNumber) {
    std::string caption;
    if (curveNumber > 0)
        caption = textOf(ids::analysis::captionOneCurve);
    else if (curveNumber == 0)
        caption = textOf(ids::analysis::captionAllCurves);
    caption += textOf(title);
    if (curveNumber <= 0 || !curveName || !*curveName) return caption;
    const size_t used = caption.size();
    caption += ": ";
    // This return must come before the subtraction below: both sizes are unsigned, so a longer
    // caption would wrap to a huge count and let the whole name in. Such a caption ends in ": ".
    if (used >= kCaptionLimit) return caption;
    // The plain text is the name itself when it holds no markup.
    char* plain = markupToPlainText(curveName);
    const std::string name = plain ? plain : curveName;
    // The conversion may hand back the pointer it was given, which belongs to the caller. Only a
    // different pointer is freed, and only after the text was copied into the string.
    if (plain != curveName) freeMem(plain);
    caption += name.substr(0, kCaptionLimit - used);
    return caption;
}

void getCurveDisplayName(const Chart*, const char** name, const char* columnName, const ChartCurve* curve,
                         int32_t curveNumber) {
    if (curveNumber <= 0) return;
    *name = curve && curve->legendText ? curve->legendText : columnName;
}

// A text "07abc" gives the number 7 and the text "abc". If the first two characters are not both
// digits, the number stays 0 and they are still cut off.
bool loadCountedString(int32_t index, int16_t* number, std::string* text) {
    if (index < 1 || index > kLastFitModel) return false;
    // The list may hold fewer texts than there are models.
    const char* s = findResString(static_cast<StringId>(ids::analysis::fitModelFirst + (index - 1)));
    if (!s || !*s) return false;
    *number = 0;
    text->clear();
    // A text of one or two characters succeeds with number 0 and an empty text.
    if (std::strlen(s) <= 2) return true;
    if (s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9')
        *number = static_cast<int16_t>((s[0] - '0') * 10 + (s[1] - '0'));
    *text = s + 2;
    return true;
}

int16_t editTextStyleFont(ColourModelPair* model, ChartTextStyle* style) {
    CharStyle& c = style->charStyle;
    FontDescription font{};
    int16_t postScript = 0;
    // When the lookup with the font's own codepage fails, it is repeated with codepage 0.
    if (!getFamilyStyleOfFont(c.font, getFontCodepage(c.font), font.family, font.style, &postScript))
        getFamilyStyleOfFont(c.font, 0, font.family, font.style, &postScript);
    font.size = c.size;
    font.colour = c.colour;
    uint16_t flags = 0;
    if (style->flags & 0x20) flags |= fontfield::family | fontfield::style;
    if (style->flags & 0x40) flags |= fontfield::size;
    if (style->flags & 0x80) flags |= fontfield::colour;
    const uint8_t mask = fontfield::family | fontfield::style | fontfield::size | fontfield::colour;
    // Up to here only local copies were changed, so a cancel leaves the style as it was.
    if (!editTextFormat(model, &font, &flags, mask, 0)) return 0;
    const int16_t id = getFontIdByFamilyStyle(font.family, font.style, 0, 0);
    // An id of 0 or below keeps the old font, while size and colour are still taken over.
    if (id > 0) c.font = id;
    c.size = font.size;
    c.colour = font.colour;
    // The three override bits are rebuilt from the dialog's flags; the other bits of the word are
    // kept.
    int16_t bits = static_cast<int16_t>(style->flags & ~(0x20 | 0x40 | 0x80));
    if (flags & fontfield::colour) bits |= 0x80;
    if (flags & fontfield::size) bits |= 0x40;
    if (flags & fontfield::style) bits |= 0x20;
    style->flags = bits;
    return 1;
}
