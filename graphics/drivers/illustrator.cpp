// The Illustrator EPS driver (kind 6): a page in the Adobe Illustrator
// document form, paths and texts with Illustrator's own operators and no
// prolog, so that drawing editors open it as editable objects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/files.h"
#include "framework/windows/window.h"
#include "graphics/charset.h"
#include "graphics/drivers/driveroutput.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/drivers/vectorfile.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "resources/stringids.h"

namespace {

// Writes a page as Illustrator operators into an output file of its own, at 720 units per inch, so
// a device value divided by 10 is in points. aiOpen creates the file and the state; the document
// bounds escape then writes the comment header and has to come before the first shape. Path and
// text calls write their colour and attributes afresh, with no cache between calls, followed by
// the points or the string. The version chosen at opening changes how paths and texts are formed.
// aiClose adds the trailer and frees the state.
constexpr int16_t kIllustratorResolution = 720;

constexpr const char* kDashes[7] = {"[] 0", "[6 1] 0", "[2 2] 0", "[5 1 1 1] 0", "[4 2] 0", "[4 1 1 1 1 1] 0", "[] 0"};

// Allocated by aiOpen, freed by aiClose; owns the output file.
struct AiDriverState {
    char fileName[kMaxPath];
    char title[kMaxPath]; // the name the document is known by
    VectorFile out;
    int16_t lineStyle; // 0..6
    int32_t lineWidth;
    int16_t startCap;
    int16_t endCap;
    // Set to 1 when option2 is 3: paths become compound with a set-up per figure, and text strings
    // lose the length before them.
    int16_t version3;
    double matrix[6];
};

AiDriverState* stateOfIllustrator(Vgc* vgc) { return static_cast<AiDriverState*>(vgc->driverState); }

// "%.2f" of a device value / 10.0.
void putCoordinate(AiDriverState* s, int32_t v) {
    // The appended zero turns the single decimal of putTenths into two: 1234 becomes 123.40.
    putTenths(&s->out, v);
    putBytes(&s->out, "0", 1);
}

// A grey as its level with the grey operator, any other colour as CMYK.
void putColour(AiDriverState* s, const ColourRecord& c, const char* greyOp, const char* cmykOp) {
    // Negative parts count as 0. The black part of the CMYK form is fixed at 0: 255, 0, 0 gives
    // 0.000 1.000 1.000 0.000, while grey 128 gives the single level 0.502.
    const int32_t r = std::max<int32_t>(c.red, 0), g = std::max<int32_t>(c.green, 0), b = std::max<int32_t>(c.blue, 0);
    if (r == g && g == b)
        putFormat(&s->out, "%.3f %s\r\n", r / 255.0, greyOp);
    else
        putFormat(&s->out, "%.3f %.3f %.3f %.3f %s\r\n", (255 - r) / 255.0, (255 - g) / 255.0, (255 - b) / 255.0, 0.0,
                  cmykOp);
}

void takeLineAttributes(Vgc* vgc, AiDriverState* s) {
    // Context styles count from 1 and the dash table from 0; values outside the table end at its
    // first or last entry, both solid.
    s->lineStyle = static_cast<int16_t>(std::clamp<int32_t>(vgc->line.style - 1, 0, 6));
    s->lineWidth = vgc->deviceLineWidth;
    s->startCap = vgc->line.lineEnd;
    s->endCap = vgc->line.lineJoin;
}

// Reads width, dash and caps from the state, so takeLineAttributes must have run for this call;
// only the colour comes straight from the context.
void writeStrokeSetup(Vgc* vgc, AiDriverState* s) {
    putColour(s, vgc->line.colour, "G", "K");
    putFormat(&s->out, "%.2f w\r\n", s->lineWidth / 10.0);
    // One cap operator serves both ends, so a 2 at either end rounds both.
    putText(&s->out, s->startCap == 2 || s->endCap == 2 ? "1 J\r\n" : "0 J\r\n");
    putFormat(&s->out, "%s d\r\n", kDashes[s->lineStyle]);
    putText(&s->out, "%%Note:\r\n");
}

void writeFillSetup(Vgc* vgc, AiDriverState* s) {
    putColour(s, vgc->fill.colour, "g", "k");
    putText(&s->out, "%%Note:\r\n");
}

void putPoint(AiDriverState* s, Point p, const char* op) {
    putCoordinate(s, p.x);
    putBytes(&s->out, " ", 1);
    putCoordinate(s, p.y);
    putText(&s->out, op);
}

void putCurve(AiDriverState* s, const Point* p) {
    for (int k = 0; k < 3; ++k) {
        putCoordinate(s, p[k].x);
        putBytes(&s->out, " ", 1);
        putCoordinate(s, p[k].y);
        putText(&s->out, k < 2 ? " " : " c\r\n");
    }
}

// The path of n points: bit 0 of a type starts a Bezier segment, bit 1 a
// figure. Version 3 makes it one compound path with a set-up per figure.
void writePath(Vgc* vgc, AiDriverState* s, int32_t n, const uint8_t* types, const Point* points, bool fill) {
    if (n < 1) return;
    const char* paint = fill ? "F\r\n" : "S\r\n";
    auto setup = [&] { fill ? writeFillSetup(vgc, s) : writeStrokeSetup(vgc, s); };
    if (s->version3) {
        putText(&s->out, "*u\r\n");
        int32_t i = 0;
        while (i < n && !s->out.error) {
            const uint8_t t = types ? types[i] : 0;
            // The first point opens a figure whatever its type, and a later figure first paints
            // the one before it: stroking types 2, 0, 0, 2, 0 gives m L L S, then a new set-up and
            // m L S.
            if (i == 0 || (t & 2)) {
                if (i > 0) putText(&s->out, paint);
                setup();
                putPoint(s, points[i], " m\r\n");
            } else {
                putPoint(s, points[i], " L\r\n");
            }
            // A Bezier takes the three points after i. Moving on by 3 lands on its end point, not
            // past it, because that point has a type of its own and may start the next segment.
            // With fewer than three points left no curve is written.
            if ((t & 1) && i + 3 < n) {
                putCurve(s, points + i + 1);
                i += 3;
            } else {
                ++i;
            }
        }
        putText(&s->out, paint);
        putText(&s->out, "*U\r\n");
        return;
    }
    // Outside version 3 there is one set-up at the start and one paint operator at the end,
    // whatever the number of figures.
    setup();
    putPoint(s, points[0], " m\r\n");
    int32_t i = 0;
    while (i < n && !s->out.error) {
        const uint8_t t = types ? types[i] : 0;
        if (t & 2)
            putPoint(s, points[i], " m\r\n");
        else if (!(t & 1) && i > 0)
            putPoint(s, points[i], " L\r\n");
        if ((t & 1) && i + 3 < n) {
            putCurve(s, points + i + 1);
            i += 3;
        } else {
            ++i;
        }
    }
    putText(&s->out, paint);
}

int16_t aiStrokePath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    AiDriverState* s = stateOfIllustrator(vgc);
    takeLineAttributes(vgc, s);
    writePath(vgc, s, n, types, points, false);
    return 1;
}

int16_t aiFillPath(Vgc* vgc, int32_t n, const uint8_t* types, const Point* points) {
    writePath(vgc, stateOfIllustrator(vgc), n, types, points, true);
    return 1;
}

// Needs at least one point; both callers turn away fewer than two. It adds no closing line, so
// aiBox repeats its first corner.
void writeFigure(AiDriverState* s, int32_t n, const Point* points, const char* paint) {
    putPoint(s, points[0], " m\r\n");
    for (int32_t i = 1; i < n && !s->out.error; ++i) putPoint(s, points[i], " L\r\n");
    putText(&s->out, paint);
}

int16_t aiPolyline(Vgc* vgc, int32_t n, const Point* points) {
    AiDriverState* s = stateOfIllustrator(vgc);
    if (n < 2) return 0;
    takeLineAttributes(vgc, s);
    writeStrokeSetup(vgc, s);
    writeFigure(s, n, points, "S\r\n");
    return 1;
}

int16_t aiPolygon(Vgc* vgc, int32_t n, const uint8_t*, const Point* points) {
    AiDriverState* s = stateOfIllustrator(vgc);
    if (n < 2) return 0;
    writeFillSetup(vgc, s);
    writeFigure(s, n, points, "F\r\n");
    return 1;
}

int16_t aiBox(Vgc* vgc, Point a, Point b) {
    const Point p[5] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    return aiPolygon(vgc, 5, nullptr, p);
}

// Clip paths are not part of the document form: accepted and left out.
int16_t aiClipPath(Vgc*, int32_t, const uint8_t*, const Point*) { return 1; }

int16_t aiText(Vgc* vgc, int32_t x, int32_t y, const char* text) {
    AiDriverState* s = stateOfIllustrator(vgc);
    if (!text || !text[0] || std::strcmp(text, " ") == 0) return 0;
    // Only the first character is drawn; the copy lets convertTextToAnsi change it in place
    // without touching the caller's text.
    char one[2] = {text[0], '\0'};
    convertTextToAnsi(one);
    putColour(s, vgc->text.colour, "g", "k");
    FontRecord r{};
    getFontRecord(vgc->text.fontId, &r);
    std::string face = r.faceName;
    // A PostScript name ends at a space, so a face called Some Face is written as Some-Face.
    std::replace(face.begin(), face.end(), ' ', '-');
    const double size = vgc->text.size / 1000.0;
    putFormat(&s->out, "/_%s %.2f %.2f 0 0 z\r\n", face.c_str(), size, size);
    // A C++ remainder keeps the sign, so 3600 is added and the remainder taken again: -900 gives
    // 2700, the same direction.
    const int32_t turn = ((vgc->deviceTextAngle % 3600) + 3600) % 3600;
    const double a = turn / 10.0 * M_PI / 180.0;
    putFormat(&s->out, "[%.2f %.2f %.2f %.2f %.2f %.2f]e\r\n", std::cos(a), std::sin(a), -std::sin(a), std::cos(a),
              x / 10.0, y / 10.0);
    // Unsigned, so that codes above 127 reach the octal case instead of counting as below 32. Code
    // 128 gives the digits 200, and three digits suffice up to 255.
    const auto c = static_cast<uint8_t>(one[0]);
    char escaped[8];
    if (c == '(')
        std::strcpy(escaped, "\\050");
    else if (c == ')')
        std::strcpy(escaped, "\\051");
    else if (c == '\\')
        std::strcpy(escaped, "\\\\");
    else if (c > 127)
        std::snprintf(escaped, sizeof escaped, "\\%3o", static_cast<unsigned>(c));
    else if (c < 32)
        std::strcpy(escaped, " ");
    else
        std::snprintf(escaped, sizeof escaped, "%c", c);
    // Version 3 writes the string alone; otherwise a length precedes it, as in 1 (A)t.
    if (s->version3)
        putFormat(&s->out, "(%s)t\r\nT\r\n", escaped);
    else
        putFormat(&s->out, "%d (%s)t\r\nT\r\n", static_cast<int>(std::strlen(escaped)), escaped);
    return 1;
}

int16_t writeIllustratorHeader(AiDriverState* s, const DocumentBounds* b) {
    putText(&s->out, "%!PS-Adobe-2.0 EPSF-1.2\r\n");
    // The program that made the file; no reader keys on this line (they look
    // for the "%!PS-Adobe" line and the EPSF version in the first one).
    const char* program = getProgramName();
    putFormat(&s->out, "%%%%Creator: %s\r\n", program && *program ? program : "Qavo");
    // Null or all-zero bounds leave the BoundingBox line out. Corners 0, 8420 and 5950, 0 give
    // 0.00 0.00 595.00 842.00.
    if (b && (b->x0 || b->y0 || b->x1 || b->y1)) {
        // The corners are turned by the y flip: written lower left first.
        putFormat(&s->out, "%%%%BoundingBox: %.2f %.2f %.2f %.2f\r\n", std::min(b->x0, b->x1) / 10.0,
                  std::min(b->y0, b->y1) / 10.0, std::max(b->x0, b->x1) / 10.0, std::max(b->y0, b->y1) / 10.0);
    }
    putFormat(&s->out, "%%%%Title: %s\r\n", s->title);
    putText(&s->out, "%%Pages: 1\r\n%%EndComments\r\n%%EndProlog\r\n%%BeginSetup\r\n%%EndSetup\r\n");
    s->lineWidth = 1;
    s->lineStyle = 0;
    s->startCap = s->endCap = 0;
    return s->out.error ? 0 : 1;
}

int16_t aiEscape(Vgc* vgc, int32_t code, intptr_t parameter) {
    if (code != kEscapeDocumentBounds) return 0;
    return writeIllustratorHeader(stateOfIllustrator(vgc), reinterpret_cast<const DocumentBounds*>(parameter));
}

int16_t aiOpen(Vgc* vgc, int16_t, void*, void* parameter) {
    const auto* p = static_cast<const FileDeviceParams*>(parameter);
    auto* s = static_cast<AiDriverState*>(allocMem(sizeof(AiDriverState)));
    if (!s) {
        alertMessage(ids::framework::outOfMemory);
        return 0;
    }
    setUprightPageMatrix(s->matrix, p ? p->pageHeight : 0);
    // The state is attached to the context only once the file exists, so a failure here just frees
    // it and leaves the context as it was.
    if (!createDriverOutput(&s->out, s->fileName, sizeof s->fileName, p ? p->fileName : nullptr)) {
        freeMem(s);
        return 0;
    }
    std::snprintf(s->title, sizeof s->title, "%s", p->title ? p->title : s->fileName);
    vgc->driverState = s;
    vgc->driver = &kIllustratorDriver;
    s->version3 = p->option2 == 3 ? 1 : 0;
    return 1;
}

int16_t aiClose(Vgc* vgc) {
    AiDriverState* s = stateOfIllustrator(vgc);
    if (!s) return 1;
    // The file name and the output are members of the state, so closing comes before freeMem.
    const int16_t ok = closeDriverOutput(&s->out, s->fileName, "%%Trailer\r\n");
    freeMem(s);
    vgc->driverState = nullptr;
    return ok;
}

intptr_t aiQueryKind(int16_t code) { return code == 5 || code == 6 ? kIllustratorResolution : 0; }

// No clip paths (query 22 answers 0): hatches and gradients are clipped to
// their areas by the graphics layer instead.
intptr_t aiQuery(Vgc* vgc, int16_t code) {
    return answerPageQuery(code, kIllustratorResolution, stateOfIllustrator(vgc)->matrix);
}

} // namespace

// aiOpen puts the address of this table into vgc->driver. Arcs, font definitions and colour
// definitions have no entry here and keep the defaults of VgcDriver.
constinit const VgcDriver kIllustratorDriver = {
    .capBase = 1,
    .capLineWidth = 1,
    .capWideLines = 1,
    .capWideDashed = 1,
    .drvOpen = aiOpen,
    .drvClose = aiClose,
    .drvClipPath = aiClipPath,
    .drvFillPath = aiFillPath,
    .drvStrokePath = aiStrokePath,
    .drvPolyline = aiPolyline,
    .drvPolygon = aiPolygon,
    .drvBox = aiBox,
    .drvText = aiText,
    .drvQueryKind = aiQueryKind,
    .drvQuery = aiQuery,
    .drvEscape = aiEscape,
};
