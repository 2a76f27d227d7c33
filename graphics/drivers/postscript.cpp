// The PostScript and EPS driver (kinds 3 and 10): a page as PostScript text
// that calls the procedures of the prolog QAVOPS.INI, with the fonts of the
// document declared, re-encoded for code page 850 and, on request, embedded,
// and a font report written beside the output.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/colour.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/muldiv.h"
#include "framework/files/files.h"
#include "framework/files/programdir.h"
#include "framework/windows/window.h"
#include "graphics/attributes.h"
#include "graphics/drivers/driveroutput.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/vectorfile.h"
#include "graphics/fontman.h"
#include "graphics/pixelimage.h"
#include "graphics/textout.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

constexpr int16_t kPostscriptResolution = 720;
constexpr const char* kProlog = "QAVOPS.INI";
constexpr int16_t kProgramCodePage = 850;

// One font of the document, in the order the header declares them.
struct PsFontEntry {
    int16_t fontId;
    char name[32];    // the face name, blanks made '-'
    char psName[52];  // the name written into the file
    int16_t resident; // the printer holds it: never embedded
    int16_t status;   // 0 Type 1, 1 substituted, 2 no PostScript font, 3 unmappable code page
    int16_t codePage;
};

// Allocated by psOpen, freed by psClose; owns its output file and font list.
struct PsDriverState {
    char fileName[kMaxPath];
    char title[kMaxPath]; // the name the document is known by
    VectorFile out;
    int32_t psStart;
    int16_t hasPreview;
    int16_t eps;
    int16_t copies;
    int16_t embedFonts;
    double matrix[6];
    DynArray fonts; // PsFontEntry
    int16_t closedPath;
    int16_t lineStyle;
    int32_t lineWidth;
    ColourRecord lineColour;
    int16_t startCap;
    int16_t endCap;
    ColourRecord fillColour;
    ColourRecord textColour;
    int32_t textSize;  // thousandths of a point
    int16_t textAngle; // tenths of a degree
};

// Codes 128..255 of texts in a symbol font, code page 850 to the Windows set.
constexpr uint8_t kSymbolTranslation[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5, 0xC9, 0xE6, 0xC6,
    0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83, 0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1,
    0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB, 0x82, 0x84, 0x85, 0x20, 0x86, 0xC1, 0xC2, 0xC0, 0xA9,
    0x89, 0x8B, 0x91, 0x92, 0xA2, 0xA5, 0x8A, 0x93, 0x94, 0x96, 0x98, 0x97, 0x9B, 0xE3, 0xC3, 0x87, 0x8C, 0x99, 0x9A,
    0x9F, 0x88, 0x9C, 0xA4, 0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0xA0, 0xCD, 0xCE, 0xCF, 0x20, 0x20, 0x20, 0x20, 0xA6, 0xCC,
    0x20, 0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xDE, 0xFE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4, 0xAD, 0xB1,
    0x20, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x95, 0xFF,
};

PsDriverState* stateOfPostscript(Vgc* vgc) { return static_cast<PsDriverState*>(vgc->driverState); }

PsFontEntry* fontAt(PsDriverState* s, int32_t i) { return static_cast<PsFontEntry*>(getArrayItem(&s->fonts, i)); }

void line(PsDriverState* s, const char* text) { putLine(&s->out, text); }

// ---- colours ----------------------------------------------------------

bool cmykMode(const Vgc* vgc) { return vgc->colorModel == 3 && vgc->colorModelOn; }

// The colour operands and the operator of one use ("p", "f" or "s"); the
// suffix follows the operator directly ("c" for a closed stroke).
void putPostscriptColour(Vgc* vgc, PsDriverState* s, const ColourRecord& c, char use, const char* suffix) {
    char text[96];
    if (cmykMode(vgc)) {
        int16_t v[4];
        colourToCmyk(c, &v[0], &v[1], &v[2], &v[3]);
        for (int16_t& x : v) x = clampColourComponent(x);
        std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f %cc%s", v[0] / 255.0, v[1] / 255.0, v[2] / 255.0,
                      v[3] / 255.0, use, suffix);
    } else {
        const int32_t r = std::max<int32_t>(c.red, 0), g = std::max<int32_t>(c.green, 0),
                      b = std::max<int32_t>(c.blue, 0);
        if (c.red == c.green && c.green == c.blue)
            std::snprintf(text, sizeof text, "%.3f %cg%s", r / 255.0, use, suffix);
        else
            std::snprintf(text, sizeof text, "%.3f %.3f %.3f %cc%s", r / 255.0, g / 255.0, b / 255.0, use, suffix);
    }
    putText(&s->out, text);
}

// ---- paths --------------------------------------------------------------

void putPostscriptPoint(PsDriverState* s, Point p, const char* op) {
    putTenths(&s->out, p.x);
    putBytes(&s->out, " ", 1);
    putTenths(&s->out, p.y);
    putText(&s->out, op);
}

// The path of n points: bit 0 of a type starts a Bezier segment, bit 1 a figure.
void writePostscriptPath(PsDriverState* s, int32_t n, const uint8_t* types, const Point* points) {
    if (n < 1) return;
    putPostscriptPoint(s, points[0], " m\r\n");
    int32_t i = 0;
    while (i < n && !s->out.error) {
        const uint8_t t = types ? types[i] : 0;
        if (t & 2) {
            s->closedPath = 0;
            putPostscriptPoint(s, points[i], " m\r\n");
        } else {
            putPostscriptPoint(s, points[i], " l\r\n");
        }
        if ((t & 1) && i + 3 < n) {
            for (int k = 1; k <= 3; ++k) {
                putTenths(&s->out, points[i + k].x);
                putBytes(&s->out, " ", 1);
                putTenths(&s->out, points[i + k].y);
                putBytes(&s->out, k < 3 ? " " : " c\r\n", k < 3 ? 1 : 4);
            }
            i += 3;
        } else {
            ++i;
        }
    }
}

void takeStrokeAttributes(Vgc* vgc, PsDriverState* s) {
    s->lineColour = vgc->line.colour;
    // The dash procedure of the pattern the screen draws: ls7 dots only
    // where the screen alternates its pixels, any other style is solid.
    s->lineStyle = static_cast<int16_t>(getDrawnLineStyle(vgc->line) - 1);
    s->lineWidth = vgc->deviceLineWidth > 0 ? vgc->deviceLineWidth : 1;
    s->startCap = vgc->line.lineEnd;
    s->endCap = vgc->line.lineJoin;
    line(s, s->startCap || s->endCap ? "1 setlinejoin" : "0 setlinejoin");
}

// "lsN scale ls width colour" with the stroke operator.
void writeStroke(Vgc* vgc, PsDriverState* s) {
    char text[64];
    std::snprintf(text, sizeof text, "ls%d %d ls ", s->lineStyle + 1, s->lineWidth / 10 + 1);
    putText(&s->out, text);
    putTenths(&s->out, s->lineWidth);
    putBytes(&s->out, " ", 1);
    putPostscriptColour(vgc, s, s->lineColour, 'p', s->closedPath ? "c" : "");
    putBytes(&s->out, "\r\n", 2);
}

bool samePoint(Point a, Point b) { return a.x == b.x && a.y == b.y; }

int16_t psStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    PsDriverState* s = stateOfPostscript(vgc);
    if (n < 1) return 0;
    takeStrokeAttributes(vgc, s);
    s->closedPath = samePoint(points[0], points[n - 1]) ? 1 : 0;
    writePostscriptPath(s, n, types, points);
    writeStroke(vgc, s);
    return 1;
}

void writeRoundEnd(PsDriverState* s, Point p) {
    for (int k = 0; k < 2; ++k) {
        putTenths(&s->out, p.x);
        putBytes(&s->out, " ", 1);
        putTenths(&s->out, p.y);
        putBytes(&s->out, " ", 1);
    }
    putText(&s->out, "rnd\r\n");
}

// From this many points on, a point list is written compactly: its first
// point as "x y M" in whole device units (tenths of a point), the others as
// their steps from the point before, "dx dy" in device units, several to a
// line that ends with "k R" (R draws its k steps). The steps of a line are
// written last first, as R takes them from the operand stack. R adds each
// step to the integer position the list has reached and draws to that
// position exactly as "x y L" would, so that the file is about a third of
// the one-point-a-line form and renders the same pixels; no rounding error
// builds up along the list. Shorter lists keep the one-point-a-line form.
constexpr int32_t kCompactPoints = 64;
// A compact line is ended once it holds this many characters (DSC lines stay
// below 255).
constexpr int32_t kCompactLineLength = 200;
// Steps are added in PostScript integers (32 bits): a list whose points
// reach beyond this is written as absolute "x y L", several to a line.
constexpr int32_t kRelativeLimit = 1 << 30;

bool isCompact(int32_t n) { return n >= kCompactPoints; }

bool fitsRelative(int32_t n, const Point* points) {
    for (int32_t i = 0; i < n; ++i)
        if (points[i].x >= kRelativeLimit || points[i].x <= -kRelativeLimit || points[i].y >= kRelativeLimit ||
            points[i].y <= -kRelativeLimit)
            return false;
    return true;
}

// The first point of a polyline or polygon: "x y M" in device units for a
// compact list (which R's steps start from), "x.x y.y m" otherwise.
void writeStart(PsDriverState* s, int32_t n, const Point* points) {
    if (!isCompact(n) || !fitsRelative(n, points)) {
        putPostscriptPoint(s, points[0], " m\r\n");
        return;
    }
    char text[40];
    char* p = std::to_chars(text, text + sizeof text, points[0].x).ptr;
    *p++ = ' ';
    p = std::to_chars(p, text + sizeof text, points[0].y).ptr;
    std::memcpy(p, " M\r\n", 4);
    putBytes(&s->out, text, static_cast<int32_t>(p + 4 - text));
}

// Points 1..n-1 as absolute "x y L", several to a line.
void writeAbsoluteLinetos(PsDriverState* s, int32_t n, const Point* points) {
    char text[kCompactLineLength + 40];
    int32_t k = 0;
    for (int32_t i = 1; i < n && !s->out.error; ++i) {
        if (k) text[k++] = ' ';
        for (const int32_t v : {points[i].x, points[i].y}) {
            k = static_cast<int32_t>(std::to_chars(text + k, text + sizeof text, v).ptr - text);
            text[k++] = ' ';
        }
        text[k++] = 'L';
        if (k >= kCompactLineLength || i == n - 1) {
            text[k++] = '\r';
            text[k++] = '\n';
            putBytes(&s->out, text, k);
            k = 0;
        }
    }
}

// Points 1..n-1 of a polyline or polygon as linetos.
void writeLinetos(PsDriverState* s, int32_t n, const Point* points) {
    if (!isCompact(n)) {
        for (int32_t i = 1; i < n && !s->out.error; ++i) putPostscriptPoint(s, points[i], " l\r\n");
        return;
    }
    if (!fitsRelative(n, points)) {
        writeAbsoluteLinetos(s, n, points);
        return;
    }
    // The steps of one line, first to last, and the text they take.
    constexpr int32_t kMaxSteps = kCompactLineLength / 4 + 1;
    int32_t dx[kMaxSteps], dy[kMaxSteps];
    char text[kCompactLineLength + 64];
    size_t k = 0;
    // A number and what follows it, within the line's room.
    const auto put = [&](int32_t v, const char* after, size_t afterLength) {
        k = static_cast<size_t>(std::to_chars(text + k, text + sizeof text, v).ptr - text);
        if (k + afterLength > sizeof text) return;
        std::memcpy(text + k, after, afterLength);
        k += afterLength;
    };
    int32_t steps = 0, length = 0;
    for (int32_t i = 1; i < n && !s->out.error; ++i) {
        dx[steps] = points[i].x - points[i - 1].x;
        dy[steps] = points[i].y - points[i - 1].y;
        length += 4 + (dx[steps] < 0) + (dy[steps] < 0);
        for (const int32_t v : {dx[steps], dy[steps]})
            for (uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); m >= 10; m /= 10)
                ++length;
        ++steps;
        if (length < kCompactLineLength && steps < kMaxSteps && i < n - 1) continue;
        k = 0;
        for (int32_t j = steps - 1; j >= 0; --j) {
            put(dx[j], " ", 1);
            put(dy[j], " ", 1);
        }
        put(steps, " R\r\n", 4);
        putBytes(&s->out, text, static_cast<int32_t>(k));
        steps = length = 0;
    }
}

// An open solid polyline longer than this is stroked in pieces of this many
// points: Ghostscript takes several times longer for one stroke of a
// million points than for its pieces. Each piece starts on the last but one
// point of the piece before, so that the step between them is stroked twice
// and every join is drawn whole by one piece; with butt ends and one colour
// the pieces cover the same pixels as one stroke. Dashed and closed lines
// stay one stroke (a piece would start its dashes anew, or lack the
// closing join).
constexpr int32_t kStrokePiece = 1024;

int16_t psPolyline(Vgc* vgc, int32_t n, const Point* points) {
    PsDriverState* s = stateOfPostscript(vgc);
    if (n < 2) return 0;
    takeStrokeAttributes(vgc, s);
    s->closedPath = samePoint(points[0], points[n - 1]) ? 1 : 0;
    if (n > kStrokePiece && !s->closedPath && s->lineStyle == 0) {
        for (int32_t first = 0, last = 0; last < n - 1 && !s->out.error; first = last - 1) {
            last = std::min(first + kStrokePiece - 1, n - 1);
            writeStart(s, last - first + 1, points + first);
            writeLinetos(s, last - first + 1, points + first);
            writeStroke(vgc, s);
        }
    } else {
        writeStart(s, n, points);
        writeLinetos(s, n, points);
        writeStroke(vgc, s);
    }
    if (s->startCap == 2) writeRoundEnd(s, points[0]);
    if (s->endCap == 2) writeRoundEnd(s, points[n - 1]);
    return 1;
}

void writeFill(Vgc* vgc, PsDriverState* s) {
    putPostscriptColour(vgc, s, s->fillColour, 'f', "");
    putBytes(&s->out, "\r\n", 2);
}

int16_t psFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    PsDriverState* s = stateOfPostscript(vgc);
    s->fillColour = vgc->fill.colour;
    if (n < 1) return 0;
    writePostscriptPath(s, n, types, points);
    writeFill(vgc, s);
    return 1;
}

int16_t psPolygon(Vgc* vgc, int32_t n, const uint8_t*, const Point* points) {
    PsDriverState* s = stateOfPostscript(vgc);
    s->fillColour = vgc->fill.colour;
    if (n < 2) return 0;
    writeStart(s, n, points);
    writeLinetos(s, n, points);
    writeFill(vgc, s);
    return 1;
}

int16_t psBox(Vgc* vgc, Point a, Point b) {
    const Point p[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    return psPolygon(vgc, 5, nullptr, p);
}

int16_t psClipPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    PsDriverState* s = stateOfPostscript(vgc);
    if (!points) {
        line(s, "grestore");
        return 1;
    }
    line(s, "gsave");
    writePostscriptPath(s, n, types, points);
    line(s, "clip newpath");
    return 1;
}

// ---- text -----------------------------------------------------------------

bool isEuroFont(const PsFontEntry* f) {
    return std::strstr(f->psName, "EuroSerif-") || std::strstr(f->psName, "EuroMono-") ||
           std::strstr(f->psName, "EuroSans-");
}

// The string as a PostScript string body: parentheses and backslashes
// escaped, codes above 127 as octal escapes (the Euro fonts' one glyph up
// there is 0xB3), control codes as blanks.
std::string escapeText(const char* text, bool euro) {
    std::string out;
    out.reserve(std::strlen(text) * 4 + 8);
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<uint8_t>(*p);
        char octal[8];
        if (c == '(')
            out += "\\050";
        else if (c == ')')
            out += "\\051";
        else if (c == '\\')
            out += "\\\\";
        else if (c > 127) {
            std::snprintf(octal, sizeof octal, "\\%3o", euro ? 0xB3u : static_cast<unsigned>(c));
            out += octal;
        } else if (c < 32)
            out += ' ';
        else
            out += static_cast<char>(c);
    }
    return out;
}

int16_t psText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    PsDriverState* s = stateOfPostscript(vgc);
    if (!text) return 0;
    s->textColour = vgc->text.colour;
    s->textSize = mulDiv(vgc->fontDeviceSize, 72, kPostscriptResolution);
    s->textAngle = static_cast<int16_t>(vgc->deviceTextAngle);
    // The caller's text stays as it is: translations work on a copy.
    std::string copy(text);
    char procedure[16] = "QPLDefFont";
    bool euro = false;
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const PsFontEntry* f = fontAt(s, i);
        if (f->fontId != vgc->text.fontId) continue;
        std::snprintf(procedure, sizeof procedure, "font%d", static_cast<int>(i));
        euro = isEuroFont(f);
        if (isSymbolFont(f->fontId))
            for (char& c : copy)
                if (static_cast<uint8_t>(c) >= 128)
                    c = static_cast<char>(kSymbolTranslation[static_cast<uint8_t>(c) - 128]);
        break;
    }
    putPostscriptColour(vgc, s, s->textColour, 's', "");
    putBytes(&s->out, "\r\n", 2);
    char start[64];
    std::snprintf(start, sizeof start, " %.1f ", s->textAngle / 10.0);
    putText(&s->out, start);
    putTenths(&s->out, x);
    putBytes(&s->out, " ", 1);
    putTenths(&s->out, y);
    putText(&s->out, " ts\r\n");
    putBytes(&s->out, "(", 1);
    putText(&s->out, escapeText(copy.c_str(), euro).c_str());
    char tail[64];
    std::snprintf(tail, sizeof tail, ") %.1f %s t", s->textSize / 1000.0, procedure);
    line(s, tail);
    line(s, "te");
    return 1;
}

int16_t psTextPositioned(Vgc* vgc, int32_t x, int32_t y, int32_t n, const char* chars, const int32_t*) {
    if (n < 0 || !chars) return 0;
    const std::string run(chars, static_cast<size_t>(n));
    return psText(vgc, x, y, run.c_str());
}

// ---- images -------------------------------------------------------------

// The most bytes a PostScript string holds (level 1 and 2 interpreters).
constexpr int32_t kMaxPostscriptString = 65535;

// The colours (0x00RRGGBB) of an image of up to 8 bits a pixel, as the
// screen shows them: a 1-bit image in black and white (0-bits black when its
// palette begins with a 0 byte, else white), the others through their
// palette, entries it lacks black.
void buildImageColours(const PixelImage* image, uint32_t colours[256]) {
    std::fill(colours, colours + 256, 0u);
    if (image->bitsPerPixel == 1) {
        const bool blackFirst = image->palette && image->paletteBytes >= 4 && (image->palette[0] & 0xFF) == 0;
        colours[0] = blackFirst ? 0x000000u : 0xFFFFFFu;
        colours[1] = blackFirst ? 0xFFFFFFu : 0x000000u;
        return;
    }
    const int32_t entries = std::min<int32_t>(image->paletteBytes / 4, 256);
    for (int32_t i = 0; i < entries && image->palette; ++i)
        colours[i] = static_cast<uint32_t>(image->palette[i]) & 0xFFFFFFu;
}

// The colours (0x00RRGGBB) of row y of the image, as stored (the first row
// is the picture's lowest): 24 bits blue, green, red; 16 bits 5 each of
// blue, green and red from the low end of a little-endian word.
void readImageRow(const PixelImage* image, const uint32_t colours[256], int32_t y, uint32_t* out) {
    const uint8_t* src = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytesPerRow);
    for (int32_t x = 0; x < image->width; ++x) {
        switch (image->bitsPerPixel) {
            case 1: out[x] = colours[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: out[x] = colours[x % 2 ? src[x / 2] & 15 : src[x / 2] >> 4]; break;
            case 8: out[x] = colours[src[x]]; break;
            case 16: {
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                out[x] = ((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3;
                break;
            }
            case 24: out[x] = uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 | src[3 * x]; break;
            default: out[x] = 0; break;
        }
    }
}

bool isGreyColour(uint32_t c) { return (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF); }

// Whether every pixel of the image is grey: such an image is written with
// one sample a pixel.
bool isGreyImage(const PixelImage* image, const uint32_t colours[256], std::vector<uint32_t>& row) {
    if (image->bitsPerPixel <= 8) {
        const int32_t used = std::min(1 << image->bitsPerPixel, 256);
        return std::all_of(colours, colours + used, isGreyColour);
    }
    for (int32_t y = 0; y < image->height; ++y) {
        readImageRow(image, colours, y, row.data());
        if (!std::all_of(row.begin(), row.end(), isGreyColour)) return false;
    }
    return true;
}

// The samples of one row: a grey level, red, green and blue, or in CMYK mode
// cyan, magenta, yellow and black.
void putImageSamples(const uint32_t* row, int32_t w, int32_t components, uint8_t* samples) {
    for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = row[x];
        uint8_t* out = samples + static_cast<size_t>(x) * static_cast<size_t>(components);
        if (components == 1) {
            out[0] = static_cast<uint8_t>(c & 0xFF);
        } else if (components == 3) {
            out[0] = static_cast<uint8_t>(c >> 16), out[1] = static_cast<uint8_t>(c >> 8);
            out[2] = static_cast<uint8_t>(c);
        } else {
            const ColourRecord colour{static_cast<int16_t>(c >> 16 & 0xFF), static_cast<int16_t>(c >> 8 & 0xFF),
                                      static_cast<int16_t>(c & 0xFF), 0};
            int16_t v[4];
            colourToCmyk(colour, &v[0], &v[1], &v[2], &v[3]);
            for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(clampColourComponent(v[k]));
        }
    }
}

// The bytes as hexadecimal digits, a line break after every 40th byte
// counted over the whole image.
void putHexBytes(PsDriverState* s, const uint8_t* bytes, size_t n, int64_t* written) {
    static const char kHex[] = "0123456789abcdef";
    char text[3 * 256];
    int32_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        text[k++] = kHex[bytes[i] >> 4];
        text[k++] = kHex[bytes[i] & 15];
        if (++*written % 40 == 0) {
            text[k++] = '\r';
            text[k++] = '\n';
        }
        if (k > static_cast<int32_t>(sizeof text) - 8) {
            putBytes(&s->out, text, k);
            k = 0;
        }
    }
    putBytes(&s->out, text, k);
}

// The bytes each call of the data procedure reads: a row, or where a row
// exceeds a string, the largest whole number of pixels that divides the row
// and fits one. The procedure then reads exactly the image's samples and
// nothing is left over for the interpreter to take as program text.
int32_t imageReadLength(int32_t w, int32_t components) {
    for (int32_t pixels = std::min(w, kMaxPostscriptString / components); pixels > 1; --pixels)
        if (w % pixels == 0) return pixels * components;
    return components;
}

// An image in its own pixels (the driver scales it): grey images as level 1
// "image" with one sample a pixel, colour images as "colorimage" with three
// (four in CMYK mode; the prolog makes it grey where the interpreter has no
// colorimage).
int16_t psImage(Vgc* vgc, const Rect* rect, const PixelImage* image, int16_t) {
    PsDriverState* s = stateOfPostscript(vgc);
    const int32_t w = image->width, h = image->height;
    if (w <= 0 || h <= 0) return 0;
    uint32_t colours[256];
    buildImageColours(image, colours);
    std::vector<uint32_t> row;
    std::vector<uint8_t> samples;
    int32_t components = 0;
    try {
        row.resize(static_cast<size_t>(w));
        components = cmykMode(vgc) ? 4 : isGreyImage(image, colours, row) ? 1 : 3;
        samples.resize(static_cast<size_t>(w) * static_cast<size_t>(components));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    char text[160];
    std::snprintf(text, sizeof text, "gsave %.1f %.1f translate %.1f %.1f scale", rect->x / 10.0,
                  (rect->y - rect->h) / 10.0, rect->w / 10.0, rect->h / 10.0);
    line(s, text);
    std::snprintf(text, sizeof text, "/qImageData %d string def", static_cast<int>(imageReadLength(w, components)));
    line(s, text);
    // Rows are stored bottom-up, as every bitmap of the program: the first
    // row read is the picture's lowest.
    std::snprintf(text, sizeof text, "%d %d 8 [%d 0 0 %d %d %d]", w, h, w, h, 0, 0);
    line(s, text);
    if (components == 1) {
        line(s, "{currentfile qImageData readhexstring pop} bind image");
    } else {
        std::snprintf(text, sizeof text, "{currentfile qImageData readhexstring pop} bind false %d colorimage",
                      static_cast<int>(components));
        line(s, text);
    }
    int64_t written = 0;
    for (int32_t y = 0; y < h && !s->out.error; ++y) {
        readImageRow(image, colours, y, row.data());
        putImageSamples(row.data(), w, components, samples.data());
        putHexBytes(s, samples.data(), samples.size(), &written);
    }
    if (written % 40 != 0) line(s, "");
    line(s, "grestore");
    return 0;
}

// ---- fonts -----------------------------------------------------------------

// psName of a face that no PostScript font stands for: a font that is not
// Type 1 gives its family and the rest of its face name, without blanks.
void buildMissingName(const FontRecord& r, PsFontEntry* e) {
    if (!(r.type1Flags & 1)) {
        std::snprintf(e->psName, sizeof e->psName, "%s", e->name);
        return;
    }
    std::string name;
    for (const char* p = r.familyName; *p; ++p)
        if (*p != ' ') name += *p;
    const size_t family = std::strlen(r.familyName);
    if (std::strlen(r.faceName) > family) {
        name += '-';
        for (const char* p = r.faceName + family; *p; ++p)
            if (*p != ' ') name += *p;
    }
    std::snprintf(e->psName, sizeof e->psName, "%s", name.c_str());
}

void psDefineFont(Vgc* vgc, int16_t fontId, const char* faceName) {
    PsDriverState* s = stateOfPostscript(vgc);
    for (int32_t i = 0; i < s->fonts.count; ++i)
        if (fontAt(s, i)->fontId == fontId) return;
    PsFontEntry e{};
    e.fontId = fontId;
    std::snprintf(e.name, sizeof e.name, "%s", faceName ? faceName : "");
    std::replace(e.name, e.name + std::strlen(e.name), ' ', '-');
    e.codePage = -1;
    FontRecord r{};
    const bool known = getFontRecord(fontId, &r) == 0;
    // Code page 850 is the program's own, which the new encoding maps.
    if (known && (r.type1Flags & 1) && r.codePage > 3 && r.codePage != kProgramCodePage) {
        e.status = 3;
        std::snprintf(e.psName, sizeof e.psName, "%s", e.name);
        e.codePage = r.codePage;
    } else {
        // The font map and the Type 1 full names write face names with blanks;
        // the dashed form is tried after the name as given.
        char psName[32] = "";
        e.status = mapPsFontName(faceName ? faceName : "", psName, &e.resident);
        if (e.status == 2) e.status = mapPsFontName(e.name, psName, &e.resident);
        std::snprintf(e.psName, sizeof e.psName, "%s", psName);
        if (e.status == 2) buildMissingName(known ? r : FontRecord{}, &e);
    }
    if (!insertArrayItem(&s->fonts, 0, &e)) {
        s->out.error = 1;
        alertMessage(ids::framework::outOfMemory);
    }
}

// Copies a font file into the output: PFB segments are unpacked (binary ones
// as hexadecimal lines), other files copied as they stand. 1, or 0 (a font
// file missing or damaged is reported here).
int16_t copyFontFile(PsDriverState* s, const char* path) {
    int32_t size = 0;
    StreamFile in{};
    if (!getFileSize(path, &size) || !openStream(&in, path, 'r')) {
        showMessage(ids::framework::fontFileMissing, 1, path);
        return 0;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    const bool read = size > 0 && readBytes(&in, data.data(), size);
    closeStream(&in);
    bool ok = read;
    if (ok && data[0] != 0x80) {
        putBytes(&s->out, data.data(), size);
    } else if (ok) {
        size_t at = 0;
        ok = false;
        while (at + 2 <= data.size() && data[at] == 0x80) {
            const uint8_t type = data[at + 1];
            if (type == 3) {
                ok = true;
                break;
            }
            if (at + 6 > data.size()) break;
            const uint32_t length = os::loadLe32(data.data() + at + 2);
            at += 6;
            if (length > data.size() - at) break;
            if (type == 1) {
                putBytes(&s->out, data.data() + at, static_cast<int32_t>(length));
            } else if (type == 2) {
                for (uint32_t i = 0; i < length; i += 40) {
                    char hex[96];
                    int k = 0;
                    for (uint32_t j = i; j < std::min(length, i + 40); ++j)
                        k += std::snprintf(hex + k, sizeof hex - static_cast<size_t>(k), "%02x", data[at + j]);
                    putBytes(&s->out, hex, k);
                    putBytes(&s->out, "\r\n", 2);
                }
            } else {
                break;
            }
            at += length;
        }
    }
    // A failed write of the output is the output's failure, reported once at close.
    if (!ok) showMessage(ids::framework::fontFileDamaged, 1, path);
    return ok && !s->out.error ? 1 : 0;
}

void writeFontList(PsDriverState* s, const char* title, int16_t which) {
    bool first = true;
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const PsFontEntry* f = fontAt(s, i);
        if (which == 1 && s->embedFonts && !f->resident) continue;
        if (which == 2 && f->resident) continue;
        char text[128];
        if (first)
            std::snprintf(text, sizeof text, "%%%%%s: %s", title, f->psName);
        else
            std::snprintf(text, sizeof text, "%%%%+ %s", f->psName);
        line(s, text);
        first = false;
    }
}

// The font report beside the output: ".ERR" when a font has no PostScript
// form, else ".LOG". A report that cannot be written is left out.
void writeFontReport(PsDriverState* s) {
    bool errors = false;
    for (int32_t i = 0; i < s->fonts.count; ++i) errors |= fontAt(s, i)->status >= 2;
    std::string path = s->fileName;
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return;
    path = path.substr(0, dot + 1) + (errors ? "ERR" : "LOG");
    VectorFile* report = static_cast<VectorFile*>(allocMem(sizeof(VectorFile)));
    if (!report) return;
    if (createVectorFile(report, path.c_str())) {
        putLine(report, "Logfile reporting exported font names in file:");
        putLine(report, s->title);
        putLine(report, "");
        putLine(report, "For the font substitution list see file 'PSFMAP1.TXT'!");
        putLine(report, "");
        putLine(report, "Font names in this document:");
        putLine(report, "");
        for (int32_t i = 0; i < s->fonts.count; ++i) {
            const PsFontEntry* f = fontAt(s, i);
            char text[256];
            if (f->status == 1 && std::strcmp(f->psName, f->name) != 0)
                std::snprintf(text, sizeof text, "'%s' substituted by '%s'", f->name, f->psName);
            else if (f->status == 2)
                std::snprintf(text, sizeof text,
                              "Error: '%s' IS NOT A POSTSCRIPT PFB-FONT, unable to substitute or embed!", f->name);
            else if (f->status == 3)
                std::snprintf(
                    text, sizeof text,
                    "Error: '%s' is a TrueType font with unmappable character set %d, characters > 127 will be wrong!",
                    f->name, f->codePage);
            else
                std::snprintf(text, sizeof text, "'%s'", f->psName);
            putLine(report, text);
            if (f->status == 3) showMessage(ids::framework::fontsNotEmbedded, 1, s->title, text, path.c_str());
        }
        closeVectorFile(report);
    }
    freeMem(report);
}

// ---- header, prolog and trailer ------------------------------------------

// Copies the prolog, "rgb" made "cmyk" in CMYK mode; 0 when it is missing.
int16_t copyProlog(Vgc* vgc, PsDriverState* s) {
    char dir[kMaxPath];
    getProgramDir(dir);
    const std::string path = std::string(dir) + "/" + kProlog;
    StreamFile in{};
    if (!openStream(&in, path.c_str(), 'r')) {
        showMessage(ids::framework::fileNotFound, 1, kProlog);
        return 0;
    }
    char text[120];
    while (readLine(&in, text, sizeof text)) {
        std::string l = text;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (cmykMode(vgc))
            for (size_t at = l.find("rgb"); at != std::string::npos; at = l.find("rgb", at + 4))
                l.replace(at, 3, "cmyk");
        line(s, l.c_str());
    }
    closeStream(&in);
    return 1;
}

void writeFonts(PsDriverState* s) {
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const PsFontEntry* f = fontAt(s, i);
        char path[kMaxPath] = "";
        const bool found = findType1FontFile(f->name, path) || findType1FontFile(f->psName, path);
        char text[128];
        if (f->resident || !s->embedFonts || !found) {
            std::snprintf(text, sizeof text, "%%%%IncludeFont: %s", f->psName);
            line(s, text);
            continue;
        }
        std::snprintf(text, sizeof text, "%%%%BeginFont: %s", f->psName);
        line(s, text);
        if (!copyFontFile(s, path)) s->out.error = 1;
        putText(&s->out, "\r\n%%EndFont\r\n");
    }
    line(s, "%");
    line(s, "% new font encodings and definitions");
    line(s, "%");
    line(s, "/QPLDefFont {/Courier} bind def");
    for (int32_t i = 0; i < s->fonts.count; ++i) {
        const PsFontEntry* f = fontAt(s, i);
        char text[192];
        if (isSymbolFont(f->fontId)) {
            std::snprintf(text, sizeof text, "/font%d {/%s} bind def", static_cast<int>(i), f->psName);
            line(s, text);
            continue;
        }
        std::snprintf(text, sizeof text, "newencoding /_%s /%s RE", f->psName, f->psName);
        line(s, text);
        std::snprintf(text, sizeof text, "/font%d {/_%s} bind def", static_cast<int>(i), f->psName);
        line(s, text);
    }
}

int16_t writePostscriptHeader(Vgc* vgc, const DocumentBounds* bounds) {
    PsDriverState* s = stateOfPostscript(vgc);
    line(s, s->eps ? "%!PS-Adobe-2.0 EPSF-2.0" : "%!PS-Adobe-2.0");
    char text[kMaxPath + 32];
    if (s->eps && bounds) {
        std::snprintf(text, sizeof text, "%%%%BoundingBox: %d %d %d %d", (bounds->x0 - 9) / 10, (bounds->y1 - 9) / 10,
                      (bounds->x1 + 9) / 10, (bounds->y0 + 9) / 10);
        line(s, text);
    }
    std::snprintf(text, sizeof text, "%%%%Title: %s", s->title);
    line(s, text);
    std::snprintf(text, sizeof text, "%%%%Creator: %s", getProgramName());
    line(s, text);
    line(s, "%%Pages: 1");
    writeFontList(s, "DocumentFonts", 0);
    writeFontList(s, "DocumentNeededFonts", 1);
    if (s->embedFonts) writeFontList(s, "DocumentSuppliedFonts", 2);
    line(s, "%%EndComments");
    if (!copyProlog(vgc, s)) return 0;
    line(s, "%%EndProlog");
    writeFonts(s);
    writeFontReport(s);
    // The one page that "%%Pages: 1" announces; DSC readers (epstool) refuse
    // a file whose page count does not match its page comments.
    line(s, "%%Page: 1 1");
    s->lineWidth = 1;
    s->lineStyle = 0;
    s->startCap = s->endCap = 0;
    s->textSize = 12000;
    s->textAngle = 0;
    return s->out.error ? 0 : 1;
}

int16_t psEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code != kEscapeDocumentBounds) return 0;
    return writePostscriptHeader(vgc, reinterpret_cast<const DocumentBounds*>(parameter));
}

// ---- open and close --------------------------------------------------------

void releaseState(Vgc* vgc, PsDriverState* s) {
    freeArray(&s->fonts);
    freeMem(s);
    vgc->driverState = nullptr;
}

// Puts the 30-byte preview header and the preview in front; 0 on failure.
int16_t writePreview(PsDriverState* s, const char* preview) {
    int32_t size = 0;
    if (!getFileSize(preview, &size)) return 0;
    StreamFile in{};
    if (!openStream(&in, preview, 'r')) return 0;
    const uint8_t key[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    putBytes(&s->out, key, 4);
    putInt32(&s->out, size + 30);
    putInt32(&s->out, 0);
    putInt32(&s->out, 0);
    putInt32(&s->out, 0);
    putInt32(&s->out, 30);
    putInt32(&s->out, size);
    putInt16(&s->out, 0xFFFF);
    const bool copied = flushVectorFile(&s->out) && (size == 0 || copyStreamBytes(s->out.stream, &in, size));
    closeStream(&in);
    if (!copied) return 0;
    s->psStart = size + 30;
    s->hasPreview = 1;
    return 1;
}

int16_t openKind(Vgc* vgc, void* parameter, const VgcDriver* descriptor) {
    const auto* p = static_cast<const FileDeviceParams*>(parameter);
    auto* s = static_cast<PsDriverState*>(allocMem(sizeof(PsDriverState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    setUprightPageMatrix(s->matrix, p ? p->pageHeight : 0);
    vgc->driverState = s;
    vgc->driver = descriptor;
    std::snprintf(s->fileName, sizeof s->fileName, "%s", p && p->fileName ? p->fileName : "");
    std::snprintf(s->title, sizeof s->title, "%s", p && p->title ? p->title : s->fileName);
    const bool created = p && p->fileName && createVectorFile(&s->out, p->fileName);
    if (!created || (p->previewFile && !writePreview(s, p->previewFile))) {
        if (created) {
            closeVectorFile(&s->out);
            deleteFile(s->fileName);
        }
        showMessage(ids::framework::fileNotWritten, 1, s->fileName);
        releaseState(vgc, s);
        vgc->driver = nullptr;
        return 0;
    }
    s->eps = p->option;
    s->copies = p->copies;
    s->embedFonts = p->embedFonts;
    initArrayStep(&s->fonts, sizeof(PsFontEntry), 1);
    return 1;
}

int16_t psOpen(Vgc* vgc, int16_t, void*, void* parameter) { return openKind(vgc, parameter, &kPostScriptDriver); }
int16_t epsOpen(Vgc* vgc, int16_t, void*, void* parameter) { return openKind(vgc, parameter, &kEpsDriver); }

int16_t psClose(Vgc* vgc) {
    PsDriverState* s = stateOfPostscript(vgc);
    if (!s) return 1;
    if (!s->eps && s->copies > 1) {
        char text[48];
        std::snprintf(text, sizeof text, "/#copies %d def", s->copies);
        line(s, text);
        putText(&s->out, "showpage\r\n/#copies 1 def\r\n%%Trailer\r\n");
    } else {
        putText(&s->out, "showpage\r\n%%Trailer\r\n");
    }
    if (s->hasPreview) {
        const int32_t end = tellVectorFile(&s->out);
        uint8_t length[4];
        os::storeLe32(length, static_cast<uint32_t>(end - s->psStart));
        if (end >= 0) patchVectorFile(&s->out, 8, length, 4);
    }
    // The trailer is written: the preview header counts it.
    const int16_t ok = closeDriverOutput(&s->out, s->fileName, "");
    releaseState(vgc, s);
    return ok;
}

intptr_t psQueryKind(int16_t code) { return code == 5 || code == 6 ? kPostscriptResolution : 0; }

intptr_t psQuery(Vgc* vgc, int16_t code) {
    switch (code) {
        case 5:
        case 6: return kPostscriptResolution;
        case 7: return reinterpret_cast<intptr_t>(stateOfPostscript(vgc)->matrix);
        case 18:
        case 19:
        case 22: return 1;
        default: return 0;
    }
}

// Lines of any width and dash are stroked by the prolog; round ends are
// drawn as dots ("rnd"); patterns, hatches and arcs come from the software
// fills and paths of the graphics layer. Kinds 3 and 10 share every slot but
// their open; EPS contexts take a positioned text as one string.
constexpr VgcDriver kPostScriptSlots = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 1,
    .capPostScript = 1,
    .drvClose = psClose,
    .drvDefineFont = psDefineFont,
    .drvClipPath = psClipPath,
    .drvFillPath = psFillPath,
    .drvStrokePath = psStrokePath,
    .drvPolyline = psPolyline,
    .drvPolygon = psPolygon,
    .drvBox = psBox,
    .drvText = psText,
    .drvImage = psImage,
    .drvQueryKind = psQueryKind,
    .drvQuery = psQuery,
    .drvEscape = psEscape,
};

} // namespace

constinit const VgcDriver kPostScriptDriver = withOwnOpen(kPostScriptSlots, psOpen, nullptr);
constinit const VgcDriver kEpsDriver = withOwnOpen(kPostScriptSlots, epsOpen, psTextPositioned);
