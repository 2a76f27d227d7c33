// ESRI shape files as graph elements: points and multipoints as markers,
// polylines as freehand lines, polygons as areas (with holes as further
// rings), fitted into the page, optionally quantised and simplified, named
// from a column of the attribute table (.dbf), and grouped. One import reads
// the chosen file or every shape file of its folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/model/element.h"
#include "io/graphics/shapesimplify.h"

struct GraphDocument;
struct StreamFile;
struct TableDocument;

// The most values (two per point) of one element.
inline constexpr int32_t kShapeMaxValues = 15000;
// The smallest quantisation step, in document units.
inline constexpr int32_t kShapeMinStep = 100;

// The settings and counters of one import.
struct ShapeImportState {
    // A drawing coordinate d becomes factor * round((d - minimum) * scale)
    // document units, y negated.
    double scale = 1;
    int32_t factor = 1;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double unitsPerCm = 1; // drawing units per centimetre
    int32_t step = 500;    // quantisation step, document units
    bool quantise = false;
    ShapeSimplifyOptions simplify{.removeSpikes = true, .removeLoops = true};
    int32_t column = -1; // attribute column; -1 no names, 0 empty names
    TableDocument* attributes = nullptr;
    int32_t record = 0; // index of the record being read, from 0
    int32_t created = 0;
    int32_t droppedForLimit = 0;
    bool reported = false; // a failure already reported (lack of memory)
    // The element being built: its values and one flag byte per point, in
    // buffers of allocShapeBuffers sized for an element's most values.
    int32_t* values = nullptr;
    uint8_t* pointFlags = nullptr;
    int32_t valueCount = 0;
    std::vector<ShapePoint> points; // the part being read
    ElementLineAttr line{};
    ElementFillAttr areaFill{};
    ElementFillAttr lineFill{};
};

// What the files to import hold, shown in the panel.
struct ShapeSummary {
    std::vector<std::string> files; // main files in import order
    int32_t type = 0;               // -1 mixed
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    int32_t largestRecord = 0; // points
    int64_t parts = 0;
    int32_t refused = 0; // files left out for their type (each reported)
};

// The companion of a shape file with extension `ext` (".shx", ".shp",
// ".dbf"), found in any case of the extension; empty when none exists.
std::string findShapeCompanion(const std::string& path, const char* ext);

// The drawing units per centimetre that fit the summary's bounds into the
// document's page less 2 cm each way.
double fitShapeUnits(const GraphDocument* document, const ShapeSummary& summary);
// The state's defaults for the summary, before the panel.
void setShapeDefaults(ShapeImportState* state, const ShapeSummary& summary, double unitsPerCm, int32_t column);
// The scale and factor from the units per centimetre, the step and quantise.
void setShapeScale(ShapeImportState* state);

// The value and flag buffers of the state (allocMem); false, after the
// message of lack of memory, when they cannot be had.
bool allocShapeBuffers(ShapeImportState* state);
void freeShapeBuffers(ShapeImportState* state);
// Frees the buffers of a state however an import ends.
struct ShapeBuffers {
    ShapeImportState* state;
    ~ShapeBuffers() { freeShapeBuffers(state); }
};

// Reads the records of one open main and index file into the document's
// current element list, the state's buffers allocated. False when a header
// or record does not match or an element cannot be made (lack of memory
// reported).
bool importShapeStreams(GraphDocument* document, ShapeImportState* state, StreamFile* main, StreamFile* index);
// The same for the files of the main file `path`, with the attribute table
// when a column is chosen; a missing companion file, and a header or record
// that does not match, is reported.
bool importOneShapeFile(GraphDocument* document, ShapeImportState* state, const char* path);

// The panel: shows the summary and the state and reads the user's choice
// back into the state. False when cancelled.
bool askShapeSettings(GraphDocument* document, ShapeImportState* state, const ShapeSummary& summary);

// The reader of the graphics import: 1 read, 0 failed or cancelled.
int16_t importShapeFile(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);

// The attribute column of the last import, offered by the next one.
int32_t rememberedShapeColumn();
void setRememberedShapeColumn(int32_t column);
