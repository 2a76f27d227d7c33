// The ESRI shape file format as the shape import reads it: the 100-byte
// header of the main (.shp) and index (.shx) files, the index entries and
// the records of points, multipoints, polylines and polygons. Every count
// and offset is checked against the record and the file before it is used.
#pragma once
#include <cstdint>
#include <vector>

struct StreamFile;

namespace shapetype {
constexpr int32_t null = 0;
constexpr int32_t point = 1;
constexpr int32_t polyline = 3;
constexpr int32_t polygon = 5;
constexpr int32_t multipoint = 8;
// The same shapes with a Z value (and an optional M value) or an M value
// per point; only their X and Y are imported.
constexpr int32_t pointZ = 11;
constexpr int32_t polylineZ = 13;
constexpr int32_t polygonZ = 15;
constexpr int32_t multipointZ = 18;
constexpr int32_t pointM = 21;
constexpr int32_t polylineM = 23;
constexpr int32_t polygonM = 25;
constexpr int32_t multipointM = 28;
constexpr int32_t multiPatch = 31;
} // namespace shapetype

// The plain type whose X and Y a type holds (point, polyline, polygon,
// multipoint for their Z and M kinds); null for null shapes; -1 for a type
// whose shapes cannot be imported (MultiPatch, unknown types).
int32_t plainShapeType(int32_t type);

inline constexpr int32_t kShapeFileCode = 9994;
inline constexpr int32_t kShapeVersion = 1000;
inline constexpr int32_t kShapeHeaderSize = 100;

struct ShapeHeader {
    int64_t fileBytes = 0; // the length the header gives, in bytes
    int32_t type = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// One record: its part starts (polylines and polygons) and its points as
// x, y pairs. A point record has one point and no parts.
struct ShapeRecord {
    int32_t type = 0;
    std::vector<int32_t> partStarts;
    std::vector<double> xy;
    int32_t pointCount() const { return static_cast<int32_t>(xy.size() / 2); }
};

// Reads the header from the start of the file: false for a wrong file code
// or version, a short file, or a box that is not finite.
bool readShapeHeader(StreamFile* stream, ShapeHeader* header);

// The index entry of record `index` (from 0): the record's offset and
// content length in bytes. False when the index file ends before it.
bool readShapeIndexEntry(StreamFile* index, int32_t entry, int64_t* offset, int64_t* length);

// The number of index entries the index file's header promises.
int32_t shapeIndexEntries(const ShapeHeader& indexHeader);

// Reads record `number` (from 1) at `offset` of the main file, whose
// content must take exactly `length` bytes and be of `fileType` or a null
// shape (a record without points); the Z and M values of their kinds are
// skipped. False for
// a number that does not match, another type, counts or part starts that
// do not fit the content, coordinates that are not finite, or a record
// that leaves the file.
bool readShapeRecord(StreamFile* main, int32_t number, int64_t offset, int64_t length, int32_t fileType,
                     ShapeRecord* record);

// The largest point count of a record and the number of parts of the
// records of a polyline or polygon file (of any kind), from the record
// headers alone; null shapes count nothing.
// False when a record cannot be read.
bool scanShapeRecords(StreamFile* main, StreamFile* index, const ShapeHeader& indexHeader, int32_t* largest,
                      int64_t* parts);
