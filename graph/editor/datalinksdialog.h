// The data links of a document's charts as one text: every chart's name and
// the table files its data came from, with where a moved file was found and
// the lines that were taken.
#pragma once
#include <cstdint>
#include <string>

struct DynArray;
struct GraphDocument;

// The text of the links of `charts` (Chart*), lines ending in "\r\n".
std::string describeDataLinks(const GraphDocument* document, const DynArray* charts);

// Shows the text in its dialog ("RSCOPT" index 3). 1, or 0 when the dialog
// could not be shown.
int16_t listDataLinksDialog(GraphDocument* document, const DynArray* charts);
