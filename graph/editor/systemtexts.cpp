// The system texts of graph pages.
#include "graph/editor/systemtexts.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/base/alert.h"
#include "framework/resources/reslib.h"
#include "graph/editor/namedelements.h"
#include "graph/editor/viewgeometry.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"
#include "text/editormarkup.h"

namespace {

// 0.5 cm from the page's edges.
constexpr int32_t kSystemTextMargin = 5000;

// The markup that shows `text` as it stands: the markup's escape character
// doubled.
std::string plainToMarkup(const char* text) {
    // The result goes into a markup string, where a single slash would start a command; a file
    // name such as "a/b" therefore becomes "a//b".
    std::string out;
    for (const char* c = text; *c; ++c) {
        out += *c;
        if (*c == '/') out += '/';
    }
    return out;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so the result does not depend on the C library's
    // shared buffer.
    localtime_r(&now, &local);
    return local;
}

// The format of new system texts: the document's text font, size and
// colour, single spaced at 1000 units.
TextFormat systemTextFormat(const GraphDocument* d) {
    TextFormat f{};
    f.font = d->defaultText.fontId;
    // A default size of zero or less is replaced by 12000, so a new text is not made with an
    // unusable size.
    f.size = d->defaultText.size > 0 ? d->defaultText.size : 12000;
    f.colour = d->defaultText.colour;
    f.alignment = kAlignLeft;
    f.lineSpacing = 1000;
    return f;
}

} // namespace

void formatSystemDate(const char* first, const char* second, int year, int month, int day, char* out) {
    // A null text counts as empty, so two nulls are equal and give the dotted form.
    const bool differ = std::strcmp(first ? first : "", second ? second : "") != 0;
    if (differ)
        std::snprintf(out, 16, "%04i-%02i-%02i", year % 10000, month % 100, day % 100);
    else
        std::snprintf(out, 16, "%02i.%02i.%04i", day % 100, month % 100, year % 10000);
}

int16_t makeSystemText(const GraphDocument* d, const char* name, char* out, size_t size) {
    // With no room at all, not even the terminating zero may be written, so this test comes before
    // out[0].
    if (size == 0) return 0;
    out[0] = 0;
    if (!name) return 0;
    if (std::strcmp(name, kSysTextFilename) == 0) {
        std::snprintf(out, size, "%s", d ? d->fileName : "");
        return 1;
    }
    if (std::strcmp(name, kSysTextDate) == 0) {
        const std::tm t = localNow();
        char date[16];
        // struct tm counts years from 1900 and months from 0: 124 and 2 stand for March 2024,
        // which gives "2024-03-05" or "05.03.2024" for the 5th.
        formatSystemDate(findResString(ids::graph::defaultTableName), findResString(ids::graph::placeholderNameA),
                         t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, date);
        std::snprintf(out, size, "%s", date);
        return 1;
    }
    if (std::strcmp(name, kSysTextTime) == 0) {
        const std::tm t = localNow();
        std::snprintf(out, size, "%02i:%02i:%02i", t.tm_hour, t.tm_min, t.tm_sec);
        return 1;
    }
    return 0;
}

int16_t createSystemText(GraphDocument* d, const char* name, int32_t x, int32_t* y) {
    char plain[1100];
    if (!d || !makeSystemText(d, name, plain, sizeof plain)) return 0;
    // p.text.text below points into this string, so it has to live until createGraphObject has
    // returned.
    const std::string markup = plainToMarkup(plain);
    ElementParams p{};
    p.text = TextParams{};
    p.text.line = ElementLineAttr{{0, 0, 0, 255}, 100, 0};
    p.text.format = systemTextFormat(d);
    p.text.text = markup.c_str();
    p.text.textLength = static_cast<int32_t>(markup.size());
    p.text.autoSize = 1;
    // Without a view context nothing is measured and both stay 0; the step for the next text then
    // comes from the finished element's bounds.
    int32_t width = 0, height = 0;
    if (d->viewVgc) measureMarkup(d->viewVgc, markup.c_str(), &p.text.format, &width, &height, 0);
    p.text.box = {x, *y - height, width, height};
    GraphElement* e = createGraphObject(d, elementtype::text, &p, 0, 0);
    if (!e) return 0;
    // The name is what refreshSystemText later finds the text by. The call may hand back another
    // pointer, and the bounds must be read through that one; on null the old pointer stays in use.
    if (GraphElement* named = setElementProperty(d, e, propertycode::name, name)) e = named;
    *y -= height > 0 ? height : e->bounds.h;
    return 1;
}

int16_t createSystemTexts(GraphDocument* d, const SystemTextChoice& choice) {
    if (!d) return 1;
    const int32_t x = d->pageX + kSystemTextMargin;
    // y grows downwards, so this is the lower edge of the first text. Each call moves it up: with
    // y at 292000 and a height of 4000, the box starts at 288000 and the next text ends there. A
    // text not chosen or not made leaves no gap.
    int32_t y = d->pageY + d->pageHeight - kSystemTextMargin;
    if (choice.fileName) createSystemText(d, kSysTextFilename, x, &y);
    if (choice.time) createSystemText(d, kSysTextTime, x, &y);
    if (choice.date) createSystemText(d, kSysTextDate, x, &y);
    return 1;
}

void refreshSystemText(GraphDocument* d, const char* name) {
    char plain[1100];
    // An unknown name or a null document ends here, before an element is touched.
    if (!d || !makeSystemText(d, name, plain, sizeof plain)) return;
    Rect area{};
    if (!setNamedText(d, name, plainToMarkup(plain).c_str(), &area)) showMessage(ids::graph::outOfMemory, 1);
    invalidateDocRect(d, area);
}
