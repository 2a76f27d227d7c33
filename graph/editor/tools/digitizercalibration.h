// The digitizer's reading of a picture: four reference points on the page
// (X1 and X2 on the x axis, Y1 and Y2 on the y axis), their data values and
// the scale of each axis turn any page point into data values. The picture
// may be rotated: the direction from X1 to X2 is the x axis, the y axis is
// taken as perpendicular to it.
#pragma once
#include <cstdint>

#include "graphics/point.h"
#include "graphics/transform.h"

// Scale types of an axis.
namespace digitizerscale {
constexpr int16_t linear = 0;
constexpr int16_t ln = 1;
constexpr int16_t log2 = 2;
constexpr int16_t log10 = 3;
} // namespace digitizerscale

// The order of the reference points.
enum DigitizerReference : int16_t { refX1 = 0, refX2 = 1, refY1 = 2, refY2 = 3 };

struct DigitizerCalibration {
    // Data values of the reference points in the scale space of their axis
    // (the logarithm on logarithmic axes).
    double x1Value = 0;
    double y1Value = 0;
    double x2Value = 0;
    double y2Value = 0;
    // The x of X1 and X2 and the y of Y1 and Y2 after the de-rotation.
    double x1Page = 0;
    double y1Page = 0;
    double x2Page = 0;
    double y2Page = 0;
    // Page units per scale unit.
    double xScale = 1.0;
    double yScale = 1.0;
    Rotation rotation{0.0, 1.0, 0, 0, 0}; // the de-rotation about X1
    int16_t xScaleType = digitizerscale::linear;
    int16_t yScaleType = digitizerscale::linear;
};

// The scale type of entry `entry` of the dialog's scale lists (linear,
// log10, ln, log2); linear for any other entry.
int16_t scaleTypeOfEntry(int16_t entry);
// A value into and out of the scale space of `type`.
double toScaleSpace(int16_t type, double value);
double fromScaleSpace(int16_t type, double value);

// The angle (tenths of a degree) that turns the direction from `x1` to `x2`
// onto the horizontal through `x1`.
int16_t referenceAngle(Point x1, Point x2);

// Checks the values typed for the reference points `points` (X1, X2, Y1,
// Y2, values as typed in the same order) before they are taken: 0 when
// they can be taken, else the message to show: equal values of an axis or
// its two points at one position after the de-rotation, or a value that
// is not positive on a logarithmic axis.
uint32_t checkCalibration(const Point points[4], const double values[4], int16_t xScaleType, int16_t yScaleType);

// Computes the de-rotation and the scales from the reference points (the
// values and scale types already set in `c`) and de-rotates `points`; 1
// when calibrated, 0 (nothing changed) when an axis has no extent.
int16_t calibrate(DigitizerCalibration* c, Point points[4]);

// The data values of page point `p`.
void pageToData(const DigitizerCalibration& c, Point p, double* x, double* y);
