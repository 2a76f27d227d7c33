// DXF drawings: the polylines of an ASCII DXF file as freehand polyline
// elements, fitted into the page with the drawing's aspect kept and
// quantised to a step the user chooses. Every other entity is skipped and
// counted by kind in the message at the end.
#pragma once
#include <cstdint>

struct GraphDocument;
struct StreamFile;

// The most points of one polyline, and the values of its element.
inline constexpr int32_t kDxfMaxVertices = 7500;
// The longest line read (longer lines are a format error).
inline constexpr int32_t kDxfMaxLineLength = 510;
// The smallest step, in document units (0.01 cm).
inline constexpr int32_t kDxfMinStep = 100;

// One vertex on the step grid.
struct DxfVertex {
    int32_t x, y;
    int16_t dropped;
};

// The state of one import.
struct DxfImportState {
    StreamFile* stream = nullptr;
    double scale = 0; // step cells per drawing unit
    int32_t step = 0; // document units
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    int32_t created = 0, skipped = 0, cut = 0;
    bool closed = false; // the polyline being read is closed (flag 1 of code 70)
    // The buffers of one import (allocMem): the vertices of the polyline
    // being read (kDxfMaxVertices) and its element's values (two a vertex,
    // and two more for the side that closes a closed polyline).
    DxfVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    int32_t* coords = nullptr;
};

// Reads the drawing at the stream's position into the document's current
// element list with a step of `step` document units (raised to
// kDxfMinStep): the extents of the header (measured from the vertices when
// the header lacks them, leaves them inverted or they give no scale), then
// the polylines of the ENTITIES section, a closed one with its last side.
// Reports the counts at the end, and in one message what was left out.
// 1 read; -1 a format error
// (no ENTITIES section, a line too long, a group code or number that
// does not parse, a POLYLINE without VERTEX, a drawing that ends inside a
// polyline, a polyline of too many points, after its message; no memory
// for the buffers, after its message); elements made before a failure stay
// in the list.
int16_t readDxfDrawing(GraphDocument* document, StreamFile* stream, int32_t step);

// One polyline from its first VERTEX on: 1 when it was finished (created or
// skipped), 0 when reading must stop (the file ended, a pair was damaged, too
// many points, no memory).
int16_t readDxfPolyline(GraphDocument* document, DxfImportState* state);

// The reader of the graphics import: asks for the step in its panel, then
// reads the drawing. 1 read, also when the panel was cancelled (nothing
// read, no message); -1 a format error.
int16_t importDxf(GraphDocument* document, StreamFile* stream, const char* path, int16_t flags);
