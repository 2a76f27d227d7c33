// Loading a graph file (or a GEM file) into a graph window's document.
#pragma once
#include <cstdint>

struct GraphDocument;
struct QplWindow;

// Reads the file into a fresh document: graph files with their charts, GEM
// files through the GEM loader; relinks groups and charts (`recalcFlag`
// passed on), enters the file in the recent-file list and, when the
// preference asks for it, computes the charts of a document again. The
// colour model the file keeps stays; a file without one takes the
// program's. 1 on success, else 0 (reported).
int16_t loadGraphDocument(GraphDocument* document, const char* path, int16_t recalcFlag);
// The graph window's loading service (GraphServiceOps::loadGraphDocument):
// loadGraphDocument on the frame's document.
int16_t loadGraphWindowFile(QplWindow* frame, const char* path, int16_t merge);
