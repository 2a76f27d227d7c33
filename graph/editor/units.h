// Measurement units of graph documents and the conversions between document
// units (micrometres, origin at the page centre), centimetres from the page
// corner and the user's unit.
#pragma once
#include <cstdint>

struct GraphDocument;
struct Vgc;

// One row of the unit table (index = a document's `unit`, 0..4).
struct MeasureUnit {
    const char* name;      // "mm", "cm", "in", "pt", "p"
    double cmPerUnit;      // as stored: "pt" is 0.0351 and "p" 0.0376
    double gridPresets[6]; // grid steps offered, in the unit
};

inline constexpr int kMeasureUnits = 5;
inline constexpr int32_t kUnitsPerCm = 10000;
inline constexpr int32_t kUnitsPerInch = 25400;

// The row of unit `index`; indexes outside 0..4 count as 0 (mm).
const MeasureUnit& getMeasureUnit(int16_t index);

// Unit table. `buffer` holds at least 8 characters.
void getUnitName(int16_t index, char* buffer);
double getUnitFactor(int16_t index);
double unitToCm(int16_t index, double value);
double cmToUnit(int16_t index, double value);
// A document length in the unit; the unit's name goes to `nameBuffer` (may be null).
double docUnitsToUnit(int16_t index, int32_t units, char* nameBuffer);

// The document's current unit.
void getCurrentUnitName(const GraphDocument* document, char* buffer);
double currentUnitToCm(const GraphDocument* document, double value);
double cmToCurrentUnit(const GraphDocument* document, double value);
// The six grid presets of the document's unit.
void getGridPresets(const GraphDocument* document, double presets[6]);

// Centimetres and document units; rounding halves away from zero.
int32_t cmToUnits(double cm);
double unitsToCm(int32_t units);
// Positions: centimetres from the page corner against document units from the
// page centre, by the page origin of the view context.
void cmPointToUnits(const Vgc* vgc, double xCm, double yCm, int32_t* x, int32_t* y);
void unitsPointToCm(const Vgc* vgc, int32_t x, int32_t y, double* xCm, double* yCm);
// A document point as centimetres from the page corner, and back: through the
// view context when the document has one, else from the page rectangle.
void docPointToPageCm(const GraphDocument* document, int32_t x, int32_t y, double* xCm, double* yCm);
void pageCmToDocPoint(const GraphDocument* document, double xCm, double yCm, int32_t* x, int32_t* y);
// The page corner and size in centimetres: x, y, width, height.
void getPageRectCm(const GraphDocument* document, double rect[4]);

// Device pixels per document unit of a context (its resolution / 25400).
double getDevicePixelsPerUnit(Vgc* vgc);
