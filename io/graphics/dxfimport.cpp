// The DXF reader of the graphics import. The file is read as pairs of lines:
// a group code (an integer, blanks around it allowed) and its value, whose
// names are compared exactly once trimmed. So unpadded codes such as "0" and
// "10", padded values such as "     0" and any order of $EXTMIN and $EXTMAX
// read as their writers meant them.
#include "io/graphics/dxfimport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/units.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

namespace dxfitem {
constexpr int16_t step = 2, ok = 4, cancel = 5, unitName = 6;
} // namespace dxfitem
constexpr int kDxfPanel = 19;
constexpr int16_t kDxfImportFormFlags = 5; // titled, centred
constexpr double kDefaultStepCm = 0.1;
// Coordinates beyond this many document units from the drawing's corner
// are no drawing of a page.
constexpr double kDxfImportMaxCoordinate = 1e9;

// Frees the buffers of an import however it ends.
struct DxfBuffers {
    DxfImportState* state;
    ~DxfBuffers() {
        freeMem(state->vertices);
        freeMem(state->coords);
    }
};

// A group code and its value.
struct DxfPair {
    int32_t code = 0;
    std::string value; // trailing line ends removed
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// One line without its line end; 0 at the end of the file, -1 for a line
// longer than kDxfMaxLineLength.
int16_t readDxfLine(StreamFile* stream, std::string* line) {
    char buffer[kDxfMaxLineLength + 4];
    if (!readLine(stream, buffer, static_cast<int16_t>(sizeof buffer))) return 0;
    size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) --n;
    // A line the buffer cut holds more than the longest line as well.
    if (n > static_cast<size_t>(kDxfMaxLineLength)) return -1;
    line->assign(buffer, n);
    return 1;
}

enum class PairRead { ok, end, damaged };

PairRead readPair(StreamFile* stream, DxfPair* pair) {
    std::string codeLine;
    const int16_t got = readDxfLine(stream, &codeLine);
    if (got == 0) return PairRead::end;
    if (got < 0) return PairRead::damaged;
    const std::string_view code = trimmed(codeLine);
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), pair->code);
    if (code.empty() || error != std::errc{} || end != code.data() + code.size()) return PairRead::damaged;
    const int16_t value = readDxfLine(stream, &pair->value);
    if (value == 0) return PairRead::end;
    return value < 0 ? PairRead::damaged : PairRead::ok;
}

bool isName(const DxfPair& pair, int32_t code, std::string_view name) {
    return pair.code == code && trimmed(pair.value) == name;
}

bool parseDxfImportNumber(const std::string& text, double* out) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// The header's $EXTMIN and $EXTMAX in either order, up to the ENTITIES
// section; a file without a HEADER section starts with its entities. 1 when
// all four were given as numbers, 0 when one is missing or no number (the
// extents then come from the entities), -1 when the file ends before its
// ENTITIES section.
int16_t readExtents(DxfImportState* s) {
    enum Variable { none, extMin, extMax } current = none;
    bool have[4] = {}; // min x, min y, max x, max y
    bool usable = true;
    double values[4] = {};
    DxfPair pair;
    for (;;) {
        if (readPair(s->stream, &pair) != PairRead::ok) return -1;
        if (isName(pair, 2, "ENTITIES")) break;
        if (pair.code == 9) {
            const std::string_view name = trimmed(pair.value);
            current = name == "$EXTMIN" ? extMin : name == "$EXTMAX" ? extMax : none;
            continue;
        }
        if (current == none || (pair.code != 10 && pair.code != 20)) continue;
        const int at = (current == extMax ? 2 : 0) + (pair.code == 20 ? 1 : 0);
        if (!parseDxfImportNumber(pair.value, &values[at])) usable = false;
        have[at] = true;
    }
    if (!(usable && have[0] && have[1] && have[2] && have[3])) return 0;
    s->minX = values[0];
    s->minY = values[1];
    s->maxX = values[2];
    s->maxY = values[3];
    return 1;
}

// The extents of the vertices of the ENTITIES section, from the stream's
// position to the section's end; the stream is put back where it was.
// False when the position cannot be told or restored.
bool measureEntities(DxfImportState* s) {
    const int32_t start = tellStream(s->stream);
    if (start < 0) return false;
    bool inVertex = false, any[2] = {};
    double low[2] = {0, 0}, high[2] = {0, 0};
    DxfPair pair;
    while (readPair(s->stream, &pair) == PairRead::ok) {
        if (pair.code == 0) {
            const std::string_view name = trimmed(pair.value);
            if (name == "ENDSEC") break;
            inVertex = name == "VERTEX";
            continue;
        }
        double value = 0;
        if (!inVertex || (pair.code != 10 && pair.code != 20) || !parseDxfImportNumber(pair.value, &value)) continue;
        const int axis = pair.code == 20 ? 1 : 0;
        low[axis] = any[axis] ? std::min(low[axis], value) : value;
        high[axis] = any[axis] ? std::max(high[axis], value) : value;
        any[axis] = true;
    }
    s->minX = low[0];
    s->maxX = high[0];
    s->minY = low[1];
    s->maxY = high[1];
    return seekStream(s->stream, 0, start) != 0;
}

// The room the drawing is fitted into: the page's printable area less
// 1 mm each way, so that the drawing, centred on the page, prints whole
// with its lines; a page without a printable area (none set, or larger
// than the page) gives the page less 1 cm each way.
void fitRoom(const GraphDocument* d, double* w, double* h) {
    constexpr double kInsideArea = 2000.0; // 1 mm each way
    Rect print{};
    getPrintAreaUnits(d, &print);
    if (print.w > kInsideArea && print.h > kInsideArea && print.w <= d->pageWidth && print.h <= d->pageHeight) {
        *w = print.w - kInsideArea;
        *h = print.h - kInsideArea;
        return;
    }
    *w = std::max(0.0, static_cast<double>(d->pageWidth) - 10000.0);
    *h = std::max(0.0, static_cast<double>(d->pageHeight) - 10000.0);
}

// The page scale that fits the extents into that room; an extent of zero
// width or height takes the other direction's scale. 0 when the extents
// give no scale.
double fitScale(const GraphDocument* d, const DxfImportState* s) {
    const double dx = s->maxX - s->minX, dy = s->maxY - s->minY;
    if (!(dx >= 0) || !(dy >= 0) || !std::isfinite(dx) || !std::isfinite(dy)) return 0;
    double w = 0, h = 0;
    fitRoom(d, &w, &h);
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return h / dy;
    if (dy == 0) return w / dx;
    return std::min(w / dx, h / dy);
}

// A drawing coordinate on the step grid; false when it lies beyond any page.
bool toCell(double value, double minimum, const DxfImportState* s, int32_t* cell) {
    const double c = std::round((value - minimum) * s->scale);
    if (!std::isfinite(c) || std::fabs(c) * s->step > kDxfImportMaxCoordinate) return false;
    *cell = static_cast<int32_t>(c);
    return true;
}

int16_t finishPolyline(GraphDocument* d, DxfImportState* s) {
    if (s->vertexCount < 4) {
        ++s->skipped;
        return 1;
    }
    int32_t values = 0;
    for (int32_t i = 0; i < s->vertexCount; ++i) {
        const DxfVertex& v = s->vertices[i];
        if (v.dropped) continue;
        s->coords[values++] = s->step * v.x;
        s->coords[values++] = -(s->step * v.y);
    }
    if (values < 6) {
        ++s->skipped;
        return 1;
    }
    // A closed polyline's last side runs back to its first vertex.
    if (s->closed && (s->coords[0] != s->coords[values - 2] || s->coords[1] != s->coords[values - 1])) {
        s->coords[values] = s->coords[0];
        s->coords[values + 1] = s->coords[1];
        values += 2;
    }
    ElementParams p{};
    p.freehand = FreehandParams{s->coords, static_cast<int16_t>(values), &d->defaultLine, &d->defaultFill, nullptr};
    if (!createGraphObject(d, elementtype::openPolyline, &p, 0, 0)) return 0;
    ++s->created;
    return 1;
}

// The entities of a kind that is not imported, counted by name in the order
// they were met.
using LeftOutKinds = std::vector<std::pair<std::string, int32_t>>;

void countLeftOut(LeftOutKinds* kinds, std::string_view name) {
    for (auto& [kind, count] : *kinds) {
        if (kind == name) {
            ++count;
            return;
        }
    }
    kinds->emplace_back(std::string(name.substr(0, 32)), 1);
}

// One message for everything the import left out: the entities by kind
// ("12 LINE, 3 CIRCLE and 2 TEXT entities are not imported") and the
// polylines of fewer than 4 points.
void reportLeftOut(const LeftOutKinds& kinds, int32_t skipped) {
    std::string text;
    if (!kinds.empty()) {
        std::string list;
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (i > 0) list += i + 1 == kinds.size() ? getResString(ids::grapheditor::dxfListLastJoin) : ", ";
            list += std::to_string(kinds[i].second) + " " + kinds[i].first;
        }
        const int32_t total = std::accumulate(kinds.begin(), kinds.end(), 0,
                                              [](int32_t sum, const auto& kind) { return sum + kind.second; });
        char part[600];
        std::snprintf(part, sizeof part,
                      getResString(total == 1 ? ids::grapheditor::dxfEntityNotImported
                                              : ids::grapheditor::dxfEntitiesNotImported),
                      list.c_str());
        text = part;
    }
    if (skipped > 0) {
        char part[200];
        std::snprintf(part, sizeof part,
                      getResString(skipped == 1 ? ids::grapheditor::dxfShortPolylineLeftOut
                                                : ids::grapheditor::dxfShortPolylinesLeftOut),
                      skipped);
        if (!text.empty()) text += "; ";
        text += part;
    }
    if (!text.empty()) showMessage(ids::grapheditor::dxfLeftOut, 0, text.c_str());
}

// The dialog's step in document units; 0 when cancelled.
int32_t askDxfStep(GraphDocument* d) {
    QplForm form{};
    if (!openForm(&form, "RSCPANEL", kDxfPanel, nullptr, kDxfImportFormFlags)) return 0;
    char unit[16] = "";
    getCurrentUnitName(d, unit);
    setFormItemNumber(&form, dxfitem::step, "%-.3f", cmToCurrentUnit(d, kDefaultStepCm));
    setFormItemText(&form, dxfitem::unitName, unit);
    const int16_t result = runForm(&form, dxfitem::step);
    const double typed = getFormItemNumber(&form, dxfitem::step);
    closeForm(&form);
    if (result != dxfitem::ok) return 0;
    const double cm = std::isfinite(typed) ? currentUnitToCm(d, typed) : kDefaultStepCm;
    // Steps beyond a metre are no steps of a drawing on a page.
    return std::max(kDxfMinStep, cmToUnits(std::clamp(cm, 0.0, 100.0)));
}

} // namespace

int16_t readDxfPolyline(GraphDocument* d, DxfImportState* s) {
    s->vertexCount = 0;
    bool first = true;
    int32_t lastX = 0, lastY = 0;
    DxfPair pair;
    for (;;) {
        if (readPair(s->stream, &pair) != PairRead::ok) return 0;
        if (pair.code == 0) {
            if (trimmed(pair.value) == "SEQEND") return finishPolyline(d, s);
            continue; // the next VERTEX
        }
        if (pair.code != 10) continue;
        double x = 0, y = 0;
        if (!parseDxfImportNumber(pair.value, &x)) return 0;
        if (readPair(s->stream, &pair) != PairRead::ok || pair.code != 20 || !parseDxfImportNumber(pair.value, &y))
            return 0;
        int32_t cx = 0, cy = 0;
        if (!toCell(x, s->minX, s, &cx) || !toCell(y, s->minY, s, &cy)) return 0;
        if (first || cx != lastX || cy != lastY) {
            if (s->vertexCount >= kDxfMaxVertices) {
                ++s->cut;
                showMessage(ids::grapheditor::importTooManyPoints, 1, s->created);
                return 0;
            }
            s->vertices[s->vertexCount++] = DxfVertex{cx, cy, 0};
        }
        first = false;
        lastX = cx;
        lastY = cy;
    }
}

int16_t readDxfDrawing(GraphDocument* d, StreamFile* stream, int32_t step) {
    DxfImportState s;
    s.stream = stream;
    s.step = std::max(step, kDxfMinStep);
    const DxfBuffers buffers{&s};
    s.vertices = static_cast<DxfVertex*>(allocMem(kDxfMaxVertices * static_cast<int32_t>(sizeof(DxfVertex))));
    s.coords = static_cast<int32_t*>(allocMem(2 * (kDxfMaxVertices + 1) * static_cast<int32_t>(sizeof(int32_t))));
    if (!s.vertices || !s.coords) {
        showMessage(ids::graph::outOfMemory, 1);
        return -1;
    }
    const int16_t extents = readExtents(&s);
    if (extents < 0) return -1;
    double pageScale = extents > 0 ? fitScale(d, &s) : 0;
    // Extents left out, left at a writer's "unknown" values (ezdxf's 1e20
    // and -1e20) or giving no scale are measured from the vertices.
    if (!(pageScale > 0) || !std::isfinite(pageScale)) {
        if (!measureEntities(&s)) return -1;
        pageScale = fitScale(d, &s);
        // A drawing of one point: any scale places it.
        if (!(pageScale > 0) || !std::isfinite(pageScale)) pageScale = 1;
    }
    s.scale = pageScale / s.step;
    LeftOutKinds leftOut;
    DxfPair pair;
    for (;;) {
        if (readPair(stream, &pair) != PairRead::ok) return -1;
        if (pair.code != 0) continue;
        const std::string_view name = trimmed(pair.value);
        if (name == "ENDSEC") break;
        if (name != "POLYLINE") {
            if (!name.empty() && name != "SEQEND" && name != "VERTEX") countLeftOut(&leftOut, name);
            continue;
        }
        // The polyline's own pairs up to its first vertex; bit 1 of its
        // flags closes it.
        s.closed = false;
        for (;;) {
            if (readPair(stream, &pair) != PairRead::ok) return -1;
            if (pair.code == 0) break;
            double flags = 0;
            if (pair.code == 70 && parseDxfImportNumber(pair.value, &flags))
                s.closed = (static_cast<int64_t>(std::clamp(flags, 0.0, 65535.0)) & 1) != 0;
        }
        if (trimmed(pair.value) != "VERTEX") return -1;
        if (!readDxfPolyline(d, &s)) return -1;
    }
    // The polylines read, and those of them that became elements.
    showMessage(ids::grapheditor::dxfPolylinesRead, 0, s.created + s.skipped + s.cut, s.created);
    reportLeftOut(leftOut, s.skipped);
    return 1;
}

int16_t importDxf(GraphDocument* d, StreamFile* stream, const char*, int16_t) {
    const int32_t step = askDxfStep(d);
    if (step == 0) return 1; // cancelled: nothing read
    return readDxfDrawing(d, stream, step);
}
