// The shape file reader of the graphics import.
#include "io/graphics/shapeimport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/streamfile.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/shapefile.h"
#include "io/table/importreaders.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "text/markuptag.h"

namespace {

// Global: the attribute column of the last import, offered to the next one
// while the program runs.
int32_t gRememberedColumn = -1;

// Coordinates beyond this many document units are no drawing of a page.
constexpr double kMaxCoordinate = 1e9;
constexpr int32_t kNameLength = 255;
// Group value given to every element of an import; importShapeFile hands the same value to the
// group object it makes at the end.
constexpr int16_t kImportGroup = -1;

// Closes a stream however the import of a file ends.
struct OpenShapeStream {
    StreamFile stream{};
    ~OpenShapeStream() {
        if (stream.open) closeStream(&stream);
    }
};

// The attribute table of one file, freed however the file ends.
struct AttributeTable {
    ShapeImportState* state;
    ~AttributeTable() {
        if (state->attributes) deleteTableDocument(state->attributes);
        // Cleared so that the next file cannot take its names from a freed table; attributeName
        // answers an empty name for null.
        state->attributes = nullptr;
    }
};

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The path without its extension, and the folder and base name of that.
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot counts only after the last slash: "maps/rivers.shp" gives "maps/rivers", while
    // "maps.d/rivers" stays whole.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

bool isFile(const std::string& path) {
    os::PathInfo info;
    return os::statPath(path.c_str(), info) && info.isRegular;
}

// ---- names ----

std::string attributeName(const ShapeImportState* s) {
    // The table row is s->record + 1, as s->record counts from 0. Without a table or with a column
    // below 1 the name is empty.
    if (!s->attributes || s->column < 1) return {};
    // Outside the table the cell is empty.
    const char* markup = getCellText(s->attributes, s->record + 1, s->column);
    if (!*markup) return {};
    // The plain text is the cell's own when it holds no markup.
    char* plain = markupToPlainText(markup);
    // The name is copied and cut to 255 bytes before plain is freed, and plain is freed only when
    // it is a buffer of its own.
    std::string name(plain, std::min<size_t>(std::strlen(plain), kNameLength));
    if (plain != markup) freeMem(plain);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string polyName(const ShapeImportState* s, int32_t values, int32_t points) {
    // Column -1 asks for made-up names: a triangle closed by its first point holds 8 values from 4
    // record points and becomes "poly 8 esri 4".
    if (s->column != -1) return attributeName(s);
    char text[64];
    std::snprintf(text, sizeof text, "poly %d esri %d", values, points);
    return text;
}

// ---- elements ----

bool made(ShapeImportState* s, const GraphElement* e) {
    if (!e) {
        showMessage(ids::graph::outOfMemory, 1);
        // The reported flag keeps importOneShapeFile from adding a message about a damaged file to
        // this one.
        s->reported = true;
        return false;
    }
    ++s->created;
    return true;
}

// A drawing coordinate on the grid; false beyond any page.
bool toGrid(double value, double minimum, const ShapeImportState* s, int32_t* out) {
    const double c = std::round((value - minimum) * s->scale);
    // The limit is in document units, so a quantised coordinate is multiplied by the step first.
    // Testing before the cast matters, as converting a double outside the int32_t range is
    // undefined.
    if (!std::isfinite(c) || std::fabs(c) * s->factor > kMaxCoordinate) return false;
    *out = static_cast<int32_t>(c);
    return true;
}

bool addPoint(GraphDocument* d, ShapeImportState* s, double x, double y, const std::string& name) {
    int32_t gx = 0, gy = 0;
    if (!toGrid(x, s->minX, s, &gx) || !toGrid(y, s->minY, s, &gy)) return false;
    const MarkerRecord marker{2000, 1};
    ElementParams p{};
    // Y is negated, so a larger Y of the file gets a smaller one in the document; appendValue does
    // the same, and both must agree for points and lines to line up.
    p.marker = MarkerParams{gx * s->factor, -(gy * s->factor), 0, &marker, &s->line, &s->areaFill, name.c_str()};
    return made(s, createGraphObject(d, elementtype::marker, &p, kImportGroup, 0));
}

// Appends a point's values and its flag (0).
void appendValue(ShapeImportState* s, const ShapePoint& p) {
    // The flag is written first, while valueCount / 2 is still the index of the point being added.
    // Callers make sure there is room.
    s->pointFlags[s->valueCount / 2] = 0;
    s->values[s->valueCount++] = p.x * s->factor;
    s->values[s->valueCount++] = -(p.y * s->factor);
}

bool emitPolyline(GraphDocument* d, ShapeImportState* s, bool lines, int32_t recordPoints) {
    if (s->valueCount == 0) return true;
    const std::string name = polyName(s, s->valueCount, recordPoints);
    ElementParams p{};
    // The count goes into 16 bits, so kShapeMaxValues must stay within int16_t. Open lines take
    // lineFill and closed single rings areaFill.
    p.freehand = FreehandParams{s->values, static_cast<int16_t>(s->valueCount), &s->line,
                                lines ? &s->lineFill : &s->areaFill, name.c_str()};
    const bool ok = made(s, createGraphObject(d, elementtype::openPolyline, &p, kImportGroup, 0));
    s->valueCount = 0;
    return ok;
}

bool emitPolygon(GraphDocument* d, ShapeImportState* s, int32_t recordPoints) {
    const std::string name = polyName(s, s->valueCount, recordPoints);
    ElementParams p{};
    p.polyline = PolylineParams{s->values, s->pointFlags, static_cast<int16_t>(s->valueCount),
                                &s->line,  &s->areaFill,  name.c_str()};
    const bool ok = made(s, createGraphObject(d, elementtype::polyline, &p, kImportGroup, 0));
    s->valueCount = 0;
    return ok;
}

// Simplifies the part in s->points and appends it to the element's
// values: 1 appended, 0 dropped, -1 failed (an element could not be made).
int appendPart(GraphDocument* d, ShapeImportState* s, bool polygon, bool holes, int32_t recordPoints) {
    std::vector<ShapePoint>& pts = s->points;
    // The closing point is taken off so that the simplifier does not get the first corner twice;
    // the loop at the end puts it back.
    if (polygon && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    ShapeSimplifyOptions o = s->simplify;
    o.polygon = polygon;
    o.holesMode = holes;
    if (!simplifyShapePart(pts, o)) return 0;
    if (!polygon) {
        for (const ShapePoint& p : pts) {
            if (s->valueCount + 2 > kShapeMaxValues && !emitPolyline(d, s, true, recordPoints)) return -1;
            appendValue(s, p);
        }
        return 1;
    }
    // A ring cannot be split like a line, so one that does not fit is only counted. The + 1 is its
    // closing point: 100 corners need 202 values.
    if (s->valueCount + 2 * (static_cast<int64_t>(pts.size()) + 1) > kShapeMaxValues) {
        ++s->droppedForLimit;
        return 0;
    }
    // Taken before the ring is appended: after a first ring of 3 corners, which fills points 0 to
    // 3, the next ring starts at 4 and flag 4 becomes 2. The flag is set after the loop because
    // appendValue writes 0 there; the first ring keeps its 0.
    const int32_t first = s->valueCount / 2;
    for (size_t i = 0; i <= pts.size(); ++i) appendValue(s, pts[i % pts.size()]); // closed by its first point
    if (first > 0) s->pointFlags[first] = 2;                                      // a new ring
    return 1;
}

// The parts of one polyline or polygon record as one element (polylines
// longer than an element holds as several).
bool importPolyRecord(GraphDocument* d, ShapeImportState* s, const ShapeRecord& r) {
    const bool polygon = plainShapeType(r.type) == shapetype::polygon;
    const bool holes = polygon && r.partStarts.size() > 1;
    const int32_t points = r.pointCount();
    s->valueCount = 0;
    bool appended = false, dropped = false;
    for (size_t k = 0; k < r.partStarts.size(); ++k) {
        const int32_t begin = r.partStarts[k];
        const int32_t end = k + 1 < r.partStarts.size() ? r.partStarts[k + 1] : points;
        s->points.clear();
        for (int32_t i = begin; i < end; ++i) {
            ShapePoint p{0, 0, 0};
            if (!toGrid(r.xy[2 * static_cast<size_t>(i)], s->minX, s, &p.x) ||
                !toGrid(r.xy[2 * static_cast<size_t>(i) + 1], s->minY, s, &p.y))
                return false;
            // Compared after rounding, so neighbours that fall on the same grid position merge
            // into one point; a coarser step merges more.
            if (!s->points.empty() && s->points.back().x == p.x && s->points.back().y == p.y) continue;
            s->points.push_back(p);
        }
        // A ring needs 3 distinct vertices besides the one that closes it.
        const bool closing = s->points.size() > 1 && s->points.front().x == s->points.back().x &&
                             s->points.front().y == s->points.back().y;
        // A closed triangle has 4 points and passes with 4 - 1 = 3; a ring of 3 points that closes
        // itself leaves 2 and is skipped. The subtraction cannot go below zero, since closing
        // needs more than one point.
        if (s->points.size() - (polygon && closing ? 1u : 0u) < (polygon ? 3u : 2u)) continue;
        // appendPart answers 0 both for a part simplified away and for a ring over the limit; the
        // counter tells the two apart.
        const int droppedBefore = s->droppedForLimit;
        const int got = appendPart(d, s, polygon, holes, points);
        if (got < 0) return false;
        if (got > 0) appended = true;
        if (s->droppedForLimit != droppedBefore) dropped = true;
    }
    // A ring over the limit discards the record's other rings too, so no area appears with a ring
    // missing for that reason. A part that was simplified away leaves the rest in use.
    if (!appended || dropped || s->valueCount == 0) {
        s->valueCount = 0;
        return true;
    }
    // An area of one ring needs no ring flags and goes out as a filled open polyline, closed by
    // its repeated first point.
    return holes ? emitPolygon(d, s, points) : emitPolyline(d, s, !polygon, points);
}

bool importRecord(GraphDocument* d, ShapeImportState* s, const ShapeRecord& r) {
    switch (plainShapeType(r.type)) {
        case shapetype::null: return true;
        case shapetype::point:
        case shapetype::multipoint: {
            const std::string name = attributeName(s);
            for (int32_t i = 0; i < r.pointCount(); ++i)
                if (!addPoint(d, s, r.xy[2 * static_cast<size_t>(i)], r.xy[2 * static_cast<size_t>(i) + 1], name))
                    return false;
            return true;
        }
        case shapetype::polyline:
        case shapetype::polygon: return importPolyRecord(d, s, r);
        default: return false;
    }
}

// ---- files ----

bool openCompanion(const std::string& path, const char* ext, StringId missing, StreamFile* stream) {
    const std::string found = findShapeCompanion(path, ext);
    if (found.empty() || !openStream(stream, found.c_str(), 'r')) {
        showMessage(missing, 1, (stemOf(path) + ext).c_str());
        return false;
    }
    return true;
}

bool openAttributes(ShapeImportState* s, const std::string& path) {
    const std::string dbf = findShapeCompanion(path, ".dbf");
    TableDocument* table = dbf.empty() ? nullptr : newTableDocument();
    if (table) {
        table->selLine1 = table->selLine2 = 1;
        table->selColumn1 = table->selColumn2 = 1;
        if (readDbaseFile(table, dbf.c_str(), nullptr, 0, 0, 0)) {
            // From here the AttributeTable of importOneShapeFile owns the table; a table that
            // failed to load is deleted below instead.
            s->attributes = table;
            return true;
        }
        deleteTableDocument(table);
    }
    showMessage(ids::grapheditor::shapeCompanionMissing, 1, (stemOf(path) + ".dbf").c_str());
    return false;
}

// Import order of the files: areas first, single points last. Null-shape files get 4, by which
// collectShapeFiles leaves them out.
int32_t typeOrder(int32_t type) {
    switch (type) {
        case shapetype::polygon: return 0;
        case shapetype::polyline: return 1;
        case shapetype::multipoint: return 2;
        case shapetype::point: return 3;
        default: return 4;
    }
}

struct FoundFile {
    std::string path;
    int32_t type;
};

// Adds the headers (and for lines and areas the record counts) of one pair
// of files to the summary; false (reported) when one cannot be read.
bool summarise(const std::string& shp, ShapeSummary* sum, std::vector<FoundFile>* found) {
    OpenShapeStream main, index;
    if (!openCompanion(shp, ".shx", ids::grapheditor::shapeIndexMissing, &index.stream)) return false;
    if (!openStream(&main.stream, shp.c_str(), 'r')) {
        showMessage(ids::grapheditor::shapeCompanionMissing, 1, shp.c_str());
        return false;
    }
    ShapeHeader h, ih;
    if (!readShapeHeader(&main.stream, &h) || !readShapeHeader(&index.stream, &ih)) {
        showMessage(ids::graph::fileDamaged, 1, shp.c_str());
        return false;
    }
    const int32_t type = plainShapeType(h.type);
    if (type < 0) {
        // Shapes without a plain kind: the file is left out, and said so.
        if (h.type == shapetype::multiPatch)
            showMessage(ids::grapheditor::shapeMultiPatchRefused, 1, shp.c_str());
        else
            showMessage(ids::grapheditor::shapeTypeRefused, 1, shp.c_str(), h.type);
        // The answer is true so that the other files are still looked at; the count lets
        // importShapeFile tell an import that was refused as a whole from an empty one.
        ++sum->refused;
        return true;
    }
    // The first accepted file sets the box outright; widening the starting values would pull them
    // into the extent.
    if (found->empty()) {
        sum->minX = h.xMin, sum->maxX = h.xMax, sum->minY = h.yMin, sum->maxY = h.yMax;
    } else {
        sum->minX = std::min(sum->minX, h.xMin), sum->maxX = std::max(sum->maxX, h.xMax);
        sum->minY = std::min(sum->minY, h.yMin), sum->maxY = std::max(sum->maxY, h.yMax);
    }
    if ((type == shapetype::polyline || type == shapetype::polygon) &&
        !scanShapeRecords(&main.stream, &index.stream, ih, &sum->largestRecord, &sum->parts)) {
        showMessage(ids::graph::fileDamaged, 1, shp.c_str());
        return false;
    }
    found->push_back(FoundFile{shp, type});
    return true;
}

int32_t overallType(const std::vector<FoundFile>& found) {
    std::set<int32_t> types;
    for (const FoundFile& f : found) types.insert(f.type);
    if (types.size() == 1) return *types.begin();
    // Lines mixed with areas are treated as areas, which lets setShapeDefaults turn quantising on;
    // other mixtures and an empty list give -1.
    if (types == std::set<int32_t>{shapetype::polyline, shapetype::polygon}) return shapetype::polygon;
    return -1;
}

// The files of the import and what they hold; false when one is missing or
// damaged (reported).
bool collectShapeFiles(const char* path, bool allFiles, ShapeSummary* sum) {
    std::vector<FoundFile> found;
    if (!allFiles) {
        if (!summarise(path, sum, &found)) return false;
    } else {
        const std::string stem = stemOf(path);
        const size_t slash = stem.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string(".") : stem.substr(0, slash);
        std::vector<os::DirEntry> entries;
        if (!os::listDirectory(dir.c_str(), entries)) {
            showMessage(ids::graph::fileCannotOpen, 1, dir.c_str());
            return false;
        }
        std::vector<std::string> indexes;
        for (const os::DirEntry& e : entries)
            if (!e.isDir && os::matchName("*.shx", e.name.c_str())) indexes.push_back(dir + "/" + e.name);
        // Directory order is not fixed, so sorting makes the order of import repeatable; the
        // stable sort by type below keeps this name order within a type.
        std::sort(indexes.begin(), indexes.end());
        for (const std::string& shx : indexes) {
            const std::string shp = findShapeCompanion(shx, ".shp");
            if (shp.empty()) {
                showMessage(ids::grapheditor::shapeCompanionMissing, 1, (stemOf(shx) + ".shp").c_str());
                return false;
            }
            if (!summarise(shp, sum, &found)) return false;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundFile& a, const FoundFile& b) { return typeOrder(a.type) < typeOrder(b.type); });
    sum->type = overallType(found);
    for (const FoundFile& f : found)
        if (typeOrder(f.type) < 4) sum->files.push_back(f.path);
    return true;
}

} // namespace

bool allocShapeBuffers(ShapeImportState* s) {
    s->values = static_cast<int32_t*>(allocMem((kShapeMaxValues + 2) * static_cast<int32_t>(sizeof(int32_t))));
    s->pointFlags = static_cast<uint8_t*>(allocMem(kShapeMaxValues / 2 + 2));
    s->valueCount = 0;
    if (s->values && s->pointFlags) return true;
    freeShapeBuffers(s);
    showMessage(ids::graph::outOfMemory, 1);
    return false;
}

void freeShapeBuffers(ShapeImportState* s) {
    freeMem(s->values);
    freeMem(s->pointFlags);
    s->values = nullptr;
    s->pointFlags = nullptr;
    s->valueCount = 0;
}

int32_t rememberedShapeColumn() { return gRememberedColumn; }
void setRememberedShapeColumn(int32_t column) { gRememberedColumn = column; }

std::string findShapeCompanion(const std::string& path, const char* ext) {
    const std::string stem = stemOf(path);
    std::string lower = ext, upper = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The two usual spellings are tried directly, lower case first; only a mixed one such as
    // ".Shx" needs the directory search below.
    for (const std::string& e : {lower, upper})
        if (isFile(stem + e)) return stem + e;
    const size_t slash = stem.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : stem.substr(0, slash);
    const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    std::vector<os::DirEntry> entries;
    if (!os::listDirectory(dir.c_str(), entries)) return {};
    for (const os::DirEntry& e : entries) {
        if (e.isDir || e.name.size() != base.size() + lower.size()) continue;
        if (e.name.compare(0, base.size(), base) == 0 && equalsIgnoringCase(e.name.substr(base.size()), lower))
            return (slash == std::string::npos ? std::string() : dir + "/") + e.name;
    }
    return {};
}

double fitShapeUnits(const GraphDocument* d, const ShapeSummary& sum) {
    // The page loses 20000 units, 2 cm, in each direction. A width of 210000 leaves 19 cm, so an
    // extent of 380 gives 20 file units per centimetre; the larger of both ratios wins, so that
    // the drawing fits both ways.
    const double w = (d->pageWidth - 20000) / 10000.0, h = (d->pageHeight - 20000) / 10000.0;
    double units = 0;
    if (w > 0) units = std::max(units, (sum.maxX - sum.minX) / w);
    if (h > 0) units = std::max(units, (sum.maxY - sum.minY) / h);
    // The floor also serves an extent of zero, as of a single point, and a page with no room, and
    // gives setShapeScale a divisor above zero.
    return std::isfinite(units) && units >= 1e-6 ? units : 1e-6;
}

void setShapeDefaults(ShapeImportState* s, const ShapeSummary& sum, double unitsPerCm, int32_t column) {
    s->minX = sum.minX, s->maxX = sum.maxX, s->minY = sum.minY, s->maxY = sum.maxY;
    s->unitsPerCm = unitsPerCm;
    s->simplify = ShapeSimplifyOptions{.removeSpikes = true, .removeLoops = true, .loopThreshold = 12, .minSize = 4};
    // On for areas when a record has more points than one element holds, at two values a point. A
    // coarser grid merges neighbours and may bring the rings under the limit.
    s->quantise = sum.type == shapetype::polygon && sum.largestRecord > kShapeMaxValues / 2;
    s->step = 500;
    s->column = column;
}

// Must run after the settings are final and before any record is imported, since toGrid uses scale
// and factor. With 50 units per centimetre and a step of 500, scale is 200 / 500 = 0.4 and factor
// 500: a distance of 150 rounds to 60 and becomes 30000 document units.
void setShapeScale(ShapeImportState* s) {
    s->scale = 10000.0 / s->unitsPerCm;
    s->factor = 1;
    if (s->quantise) {
        s->step = std::max(s->step, kShapeMinStep);
        s->scale /= s->step;
        s->factor = s->step;
    }
}

bool importShapeStreams(GraphDocument* d, ShapeImportState* s, StreamFile* main, StreamFile* index) {
    ShapeHeader h, ih;
    if (!readShapeHeader(main, &h) || !readShapeHeader(index, &ih)) return false;
    const int32_t entries = shapeIndexEntries(ih);
    ShapeRecord record;
    for (int32_t i = 0; i < entries; ++i) {
        int64_t offset = 0, length = 0;
        if (!readShapeIndexEntry(index, i, &offset, &length)) return false;
        // The record must have the file's exact type, Z and M kinds included, or be a null shape,
        // and its number counts from 1.
        if (!readShapeRecord(main, i + 1, offset, length, h.type, &record)) return false;
        // Set before importRecord, which looks up the attribute row by it. Null shapes advance it
        // too, so rows and records stay in step.
        s->record = i;
        if (!importRecord(d, s, record)) return false;
    }
    return true;
}

bool importOneShapeFile(GraphDocument* d, ShapeImportState* s, const char* path) {
    OpenShapeStream main, index;
    if (!openCompanion(path, ".shx", ids::grapheditor::shapeIndexMissing, &index.stream)) return false;
    if (!openCompanion(path, ".shp", ids::grapheditor::shapeCompanionMissing, &main.stream)) return false;
    AttributeTable table{s};
    if (s->column >= 1) {
        setRememberedShapeColumn(s->column);
        if (!openAttributes(s, path)) return false;
    }
    if (importShapeStreams(d, s, &main.stream, &index.stream)) return true;
    // An element that could not be made has already shown its message; the other failures get this
    // general one.
    if (!s->reported) showMessage(ids::graph::fileDamaged, 1, path);
    s->reported = true;
    return false;
}

int16_t importShapeFile(GraphDocument* d, StreamFile*, const char* path, int16_t) {
    if (!d || !path || !*path) return 0;
    const int32_t column = rememberedShapeColumn();
    // Answer 0 takes all shape files of the folder, others just the chosen path.
    const bool allFiles = showMessage(ids::grapheditor::shapeAllFilesAsk, 0) == 0;
    ShapeSummary sum;
    if (!collectShapeFiles(path, allFiles, &sum)) return 0;
    if (sum.files.empty() && sum.refused > 0) return 0; // nothing left to import, said so
    ShapeImportState s;
    setShapeDefaults(&s, sum, fitShapeUnits(d, sum), column);
    if (!askShapeSettings(d, &s, sum)) return 0;
    setShapeScale(&s);
    s.line = d->defaultLine;
    s.areaFill = d->defaultFill;
    s.lineFill = d->defaultFill;
    s.lineFill.kind = 0;
    const ShapeBuffers buffers{&s};
    if (!allocShapeBuffers(&s)) return 0;
    for (const std::string& file : sum.files)
        if (!importOneShapeFile(d, &s, file.c_str())) return 0;
    // Rings over the limit are counted during the import and reported once; the result is then 0
    // and no group is made.
    if (s.droppedForLimit > 0) {
        showMessage(ids::grapheditor::importTooManyPoints, 1, s.droppedForLimit);
        return 0;
    }
    // An import without elements, as from null shapes alone, succeeds but needs no group.
    if (s.created == 0) return 1;
    ElementParams group{};
    group.group = GroupParams{kImportGroup, nullptr};
    if (!createGraphObject(d, elementtype::group, &group, 0, 0)) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    return 1;
}
