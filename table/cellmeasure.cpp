// Measuring cell texts.
#include "table/cellmeasure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "table/tabledocument.h"
#include "table/tablewindowops.h"

int16_t isPlainCellText(const char* text) {
    if (!text) return 1;
    size_t n = 0;
    for (const char* p = text; *p; ++p, ++n) {
        if (*p == '/' || *p == '\r' || *p == '\n' || n >= 253) return 0;
    }
    return 1;
}

int32_t plainTextWidth(const TableDocument* doc, const char* text) {
    int32_t width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        width += doc->charWidths[*p].advance;
    return width;
}

void measureCellText(const TableDocument* doc, const char* text, int32_t* width, int32_t* height) {
    *width = 0;
    *height = doc->defaultLineHeight - 4;
    if (!text) return;
    // One pass: the advances are summed while looking for what makes the
    // text rich, which most cell texts (numbers) never hold.
    int32_t plain = 0;
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p, ++n) {
        if (*p == '/' || *p == '\r' || *p == '\n' || n >= 253) break;
        plain += doc->charWidths[*p].advance;
    }
    if (!*p) {
        *width = plain;
        return;
    }
    int32_t w = 0, h = 0;
    if (measureTableMarkup(doc, text, &w, &h)) {
        *width = w;
        *height = h;
    } else {
        *width = plainTextWidth(doc, text);
    }
    *height += 1;
}

namespace {

// The characters that end the plain part of a text: its end, line ends and
// the '/' of markup.
constexpr bool endsPlainText(unsigned char c) { return c == 0 || c == '/' || c == '\r' || c == '\n'; }
constexpr auto kEndsPlain = [] {
    std::array<bool, 256> ends{};
    for (int c = 0; c < 256; ++c) ends[static_cast<size_t>(c)] = endsPlainText(static_cast<unsigned char>(c));
    return ends;
}();

} // namespace

void measureCellBytes(const TableDocument* doc, const char* bytes, int32_t length, int32_t* width, int32_t* height) {
    *width = 0;
    *height = doc->defaultLineHeight - 4;
    if (!bytes || length <= 0) return;
    // Only the first 253 characters can be plain.
    const int32_t limit = std::min(length, 253);
    int32_t plain = 0;
    int32_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (; n < limit && !kEndsPlain[p[n]]; ++n) plain += doc->charWidths[p[n]].advance;
    if (n == length || !p[n]) {
        *width = plain;
        return;
    }
    const std::string text(bytes, static_cast<size_t>(length));
    measureCellText(doc, text.c_str(), width, height);
}
