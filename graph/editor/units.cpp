// The unit table and the length conversions between document units,
// centimetres and the user's unit.
#include "graph/editor/units.h"

#include <cstring>

#include "framework/base/numfunc.h"
#include "graph/model/graphdocument.h"
#include "graphics/vgc.h"

namespace {

// The row order is the meaning of a document's `unit`, so moving a row reinterprets stored
// numbers. Factors are centimetres per unit: multiplying leads to centimetres, dividing leads
// back, and 2 in become 5.08 cm. The presets are in the row's own unit.
constexpr MeasureUnit kMeasureUnitTable[kMeasureUnits] = {
    {"mm", 0.1, {1, 2, 3, 5, 10, 20}},
    {"cm", 1.0, {0.1, 0.2, 0.3, 0.5, 1, 2}},
    {"in", 2.54, {0.03125, 0.0625, 0.125, 0.25, 0.5, 1}},
    {"pt", 0.0351, {3, 5, 10, 25, 50, 100}},
    {"p", 0.0376, {3, 5, 10, 25, 50, 100}},
};

} // namespace

const MeasureUnit& getMeasureUnit(int16_t index) {
    return kMeasureUnitTable[index >= 0 && index < kMeasureUnits ? index : 0];
}

// The names have at most two letters, so three bytes are written; a longer name must still fit the
// caller's buffer.
void getUnitName(int16_t index, char* buffer) { std::strcpy(buffer, getMeasureUnit(index).name); }

double getUnitFactor(int16_t index) { return getMeasureUnit(index).cmPerUnit; }

double unitToCm(int16_t index, double value) { return value * getUnitFactor(index); }

double cmToUnit(int16_t index, double value) { return value / getUnitFactor(index); }

double docUnitsToUnit(int16_t index, int32_t units, char* nameBuffer) {
    if (nameBuffer) getUnitName(index, nameBuffer);
    // Goes through centimetres: 25400 units are 2.54 cm, which is 1 in. The cast comes first so
    // that the fraction survives.
    return double(units) / kUnitsPerCm / getUnitFactor(index);
}

void getCurrentUnitName(const GraphDocument* document, char* buffer) { getUnitName(document->unit, buffer); }

double currentUnitToCm(const GraphDocument* document, double value) { return unitToCm(document->unit, value); }

double cmToCurrentUnit(const GraphDocument* document, double value) { return cmToUnit(document->unit, value); }

// The steps are copied unconverted; they need currentUnitToCm before they can be combined with
// centimetres.
void getGridPresets(const GraphDocument* document, double presets[6]) {
    const MeasureUnit& unit = getMeasureUnit(document->unit);
    for (int i = 0; i < 6; ++i) presets[i] = unit.gridPresets[i];
}

int32_t cmToUnits(double cm) { return roundToInt(cm * kUnitsPerCm); }

double unitsToCm(int32_t units) { return double(units) / kUnitsPerCm; }

// A page 210000 units wide with pageX -105000 gives x = 0: half the size is added back to a corner
// measured from the centre.
void getPageRectCm(const GraphDocument* document, double rect[4]) {
    // The view context's page origin is the page centre (W/2, H/2 truncated).
    rect[0] = double(document->pageX + document->pageWidth / 2) / kUnitsPerCm;
    rect[1] = double(document->pageY + document->pageHeight / 2) / kUnitsPerCm;
    rect[2] = unitsToCm(document->pageWidth);
    rect[3] = unitsToCm(document->pageHeight);
}

// Rounding happens before the whole-number origin is subtracted. With an origin of 105000, 0 cm
// gives -105000 and 10.5 cm gives 0.
void cmPointToUnits(const Vgc* vgc, double xCm, double yCm, int32_t* x, int32_t* y) {
    *x = cmToUnits(xCm) - vgc->pageOrigin.x;
    *y = cmToUnits(yCm) - vgc->pageOrigin.y;
}

void unitsPointToCm(const Vgc* vgc, int32_t x, int32_t y, double* xCm, double* yCm) {
    *xCm = (double(x) + vgc->pageOrigin.x) / kUnitsPerCm;
    *yCm = (double(y) + vgc->pageOrigin.y) / kUnitsPerCm;
}

void docPointToPageCm(const GraphDocument* d, int32_t x, int32_t y, double* xCm, double* yCm) {
    // pageCmToDocPoint makes the same choice, and the two must keep matching to stay inverses of
    // each other.
    if (d->viewVgc) {
        unitsPointToCm(d->viewVgc, x, y, xCm, yCm);
        return;
    }
    *xCm = unitsToCm(x - d->pageX);
    *yCm = unitsToCm(y - d->pageY);
}

void pageCmToDocPoint(const GraphDocument* d, double xCm, double yCm, int32_t* x, int32_t* y) {
    if (d->viewVgc) {
        cmPointToUnits(d->viewVgc, xCm, yCm, x, y);
        return;
    }
    *x = cmToUnits(xCm) + d->pageX;
    *y = cmToUnits(yCm) + d->pageY;
}

// The vertical resolution serves both axes; at 96 dots per inch a unit is about 0.00378 pixels.
double getDevicePixelsPerUnit(Vgc* vgc) { return double(queryVgcValue(vgc, kQueryResolutionY)) / kUnitsPerInch; }
