// Charts that enter or leave a document with copies of their parts: the
// charts a duplicate or a paste brings (each copy its own in every block,
// waiting under the negated key of its source until its parts are bound to
// it), the copies the internal clipboard keeps aside, and the release of the
// charts an undo record took out of a document.
#pragma once
#include <cstdint>

struct Chart;
struct DynArray;
struct GraphDocument;

// A deep copy of the chart that shares nothing with it: no computation's
// work parts, its own word list and user symbols (their elements copied in
// the document's context; null for none). It keeps the source's key. Null
// when memory ran out (nothing of the copy left).
Chart* copyWholeChart(const Chart* source, GraphDocument* document);
// Copies of the charts (Chart*) in the document's chart list, each waiting
// under the negated key of its source, appended to `copies` as well. 1, or 0
// when memory ran out (the copies made so far stay).
int16_t cloneChartsInto(GraphDocument* document, const DynArray* charts, DynArray* copies);
// A copy for the internal clipboard: belongs to no document, keeps the key
// of the chart it was copied from. Null when memory ran out.
Chart* copyChartAside(const Chart* chart);
// Frees each chart of the list completely, taking it out of the document's
// chart list first.
void releaseDocumentCharts(GraphDocument* document, DynArray* charts);
