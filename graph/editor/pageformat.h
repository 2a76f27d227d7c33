// Page formats of graph documents: the paper table, the matching of a page
// size to a format and orientation, and the page set-up of a document.
#pragma once
#include <cstdint>

#include "framework/base/rect.h"

struct GraphDocument;

// One paper format, tenths of a millimetre, short side first.
struct PaperSize {
    int32_t shortSide;
    int32_t longSide;
};

inline constexpr int kPaperFormats = 10;
inline constexpr int16_t kFallbackPaperFormat = 1; // 2100 x 2970
inline constexpr int16_t kPortrait = 1;
inline constexpr int16_t kLandscape = 0;

const PaperSize& getPaperTableEntry(int16_t index);

// The name of format 0..9 from the resource library, the text
// ids::graph::firstPaperName + index (at most 30 characters;
// `buffer` holds 31), a plain name while the library has none; 0 for other
// indexes (buffer untouched).
int16_t getPaperName(int16_t index, char* buffer);
// Width and height in tenths of a millimetre by orientation (1 portrait);
// 0 for indexes outside 0..9, outputs untouched.
int16_t getPaperSize(int16_t index, int16_t orientation, int32_t* width, int32_t* height);
// The same in document units.
int16_t getPaperSizeUnits(int16_t orientation, int16_t index, int32_t* width, int32_t* height);

void getPageFormat(const GraphDocument* document, int16_t* orientation, int16_t* paperFormat, int16_t* unit);
// Sets the unit, derives orientation and paper format from a page size in
// tenths of a millimetre (exactly, or with `nearest` the closest format that
// holds it; the fallback format when none fits), sets the page from the chosen
// format and resets the grid steps.
void setPageSize(GraphDocument* document, int32_t width, int32_t height, int16_t unit, int16_t nearest);

// What applyPageFormat changed; the window then fits the page to the view
// (pageChanged) or repaints for the new unit (unitChanged).
enum class PageChange { none, unitChanged, pageChanged };
// Sets the page of a paper format and orientation with exact matching, then
// refreshes the printable area and, in a window, fits a new page to the view
// or repaints for a new unit.
PageChange applyPageFormat(GraphDocument* document, int16_t paperFormat, int16_t unit, int16_t orientation);
// The paper format, orientation and unit of the preferences.
void applyDefaultPageFormat(GraphDocument* document);
// Graph command 87: the page format dialog on the document's page.
void pageFormatCommand(GraphDocument* document);
// For other subsystems: the preference unit; the document becomes modified.
void setPaperFormat(GraphDocument* document, int16_t paperFormat, int16_t orientation);
// The page format dialog ("RSCFORM" 0) on in/out values; 1 when confirmed.
int16_t pageFormatDialog(int16_t* orientation, int16_t* unit, int16_t* paperFormat);

// The printable area in document units: position from the page corner, size.
void getPrintAreaUnits(const GraphDocument* document, Rect* rect);
