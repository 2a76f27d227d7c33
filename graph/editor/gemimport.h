// Loading a GEM metafile into a graph document, with the chart record that
// the program appends behind the GEM data of the files it writes.
#pragma once
#include <cstdint>

struct GraphDocument;

// Imports the GEM file at `path` into the document (page size from its
// header, elements through the GEM import); unless `withoutCharts`, a chart
// record behind the GEM data is read and joins the document; then the loaded
// charts are bound to their parts (`recalcFlag` passed on). 1, or 0 after a
// message (none when the import was cancelled or found nothing).
int16_t importGemFile(GraphDocument* document, const char* path, int16_t withoutCharts, int16_t recalcFlag);
