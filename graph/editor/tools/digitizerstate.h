// The digitizer's points and the table they are written into: four
// reference points while calibrating, then data points in series of two
// table columns each (x in an odd column, y in the next).
#pragma once
#include <cstdint>
#include <vector>

#include "graph/editor/tools/digitizercalibration.h"
#include "graphics/point.h"

struct GraphDocument;
struct TableDocument;

inline constexpr int32_t kDigitizerEntries = 8192;

struct DigitizerEntry {
    int32_t x;
    int32_t y;
    int32_t line;   // table line of the point's values
    int32_t column; // the x column; y is in the next
};

namespace digitizerphase {
constexpr int16_t calibrating = 1;
constexpr int16_t digitizing = 2;
} // namespace digitizerphase

struct DigitizerState {
    DigitizerCalibration calibration;
    TableDocument* table = nullptr;
    GraphDocument* document = nullptr;
    // Entries 0 to 3 are X1, X2, Y1, Y2 while calibrating.
    std::vector<DigitizerEntry> entries = std::vector<DigitizerEntry>(kDigitizerEntries);
    Point savedPoint{};
    int32_t column = 0; // the x column of the current series
    // Per table column: the next free line of the series whose x column it
    // is; 0 while the column is not in use.
    std::vector<int32_t> columnLines = std::vector<int32_t>(kDigitizerEntries);
    int32_t count = 4;
    int16_t phase = digitizerphase::calibrating;
    std::vector<int16_t> placed = std::vector<int16_t>(kDigitizerEntries);
    int16_t dragging = 0;
    int16_t snapToObjects = 1;
    int16_t allPlaced = 0;
    int16_t calibrated = 0;
    int16_t selected = -1;
};

// Places a reference point at `p` (the first of X1, X2, Y1, Y2 not yet
// placed) and selects it; the entry, or -1 when all four are placed.
int16_t placeReferencePoint(DigitizerState* s, Point p);
// A plain click on placed reference point `entry`: when the first missing
// reference point belongs to the other axis it becomes a copy of the
// clicked one (a shared origin); the copied entry, or -1.
int16_t copyReferencePoint(DigitizerState* s, int16_t entry);

// Enters digitizing after a calibration: a new table window with the
// headers of the first series in columns 1 and 2. 0 when no table opens.
int16_t startDigitizing(DigitizerState* s);
// Writes the data values of point `entry` into its two cells and selects
// them; 0 when a cell cannot be written (the table is gone).
int16_t writeDigitizedPoint(DigitizerState* s, int32_t entry);
// A new data point at `p` on the next line of the current series, selected
// and written. 0 when the write fails; 1 otherwise (also when every entry
// is in use and nothing is placed).
int16_t addDigitizedPoint(DigitizerState* s, Point p);
// Moves point `entry` to `p`; while digitizing its cells are rewritten.
// 0 when that write fails.
int16_t moveDigitizerPoint(DigitizerState* s, int32_t entry, Point p);
// Starts the next series in the first free odd column; 0 when the table is
// gone.
int16_t startPointSeries(DigitizerState* s);
