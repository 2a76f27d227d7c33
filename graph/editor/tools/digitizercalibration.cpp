// Calibration of the digitizer and its conversion of page points.
#include "graph/editor/tools/digitizercalibration.h"

#include <cmath>
#include <numbers>

#include "resources/stringids.h"

namespace {

// Smallest difference of two reference values that the dialog takes.
constexpr double kMinimumSpan = 4e-300;

bool isLogarithmic(int16_t type) { return type != digitizerscale::linear; }

// The reference points de-rotated about X1.
void derotate(const Point in[4], Point out[4], Rotation* rotation) {
    // X1 is the centre and stays in place; the other points turn with it. checkCalibration and
    // calibrate share this step, so both judge the same turned positions.
    initRotation(in[refX1].x, in[refX1].y, referenceAngle(in[refX1], in[refX2]), rotation);
    for (int i = 0; i < 4; ++i) {
        out[i] = in[i];
        rotatePoint(&out[i].x, &out[i].y, *rotation);
    }
}

} // namespace

int16_t scaleTypeOfEntry(int16_t entry) {
    // The list order differs from the numbering of the scale types: entry 1 is log10 (3) and entry
    // 3 is log2 (2), so an entry must not be used as a type.
    static constexpr int16_t kTypes[4] = {digitizerscale::linear, digitizerscale::log10, digitizerscale::ln,
                                          digitizerscale::log2};
    return entry >= 0 && entry < 4 ? kTypes[entry] : digitizerscale::linear;
}

// Logarithmic types need a value above 0; checkCalibration ensures this for the reference values.
// On a log2 scale 8 becomes 3.
double toScaleSpace(int16_t type, double value) {
    switch (type) {
        case digitizerscale::ln: return std::log(value);
        case digitizerscale::log2: return std::log(value) / std::numbers::ln2;
        case digitizerscale::log10: return std::log10(value);
        default: return value;
    }
}

double fromScaleSpace(int16_t type, double value) {
    switch (type) {
        case digitizerscale::ln: return std::exp(value);
        case digitizerscale::log2: return std::pow(2.0, value);
        case digitizerscale::log10: return std::pow(10.0, value);
        default: return value;
    }
}

int16_t referenceAngle(Point x1, Point x2) {
    const double dx = static_cast<double>(x2.x) - x1.x;
    const double dy = static_cast<double>(x2.y) - x1.y;
    // Coordinates are whole numbers, so dy < 1 means 0 or less: straight towards smaller y gives
    // 2700, as do two equal points, and the other way 900. Otherwise atan2 gives -1800 to 1800; dx
    // = dy = 100 gives 450.
    if (dx == 0) return dy < 1 ? 2700 : 900;
    return static_cast<int16_t>(std::lround(std::atan2(dy, dx) * 1800.0 / std::numbers::pi));
}

uint32_t checkCalibration(const Point points[4], const double values[4], int16_t xScaleType, int16_t yScaleType) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(std::fabs(values[refX2] - values[refX1]) > kMinimumSpan) ||
        !(std::fabs(values[refY2] - values[refY1]) > kMinimumSpan))
        return ids::analysis::equalValues;
    if (isLogarithmic(xScaleType) && !(values[refX1] > 0 && values[refX2] > 0))
        return ids::analysis::digitizerLogNotPositive;
    if (isLogarithmic(yScaleType) && !(values[refY1] > 0 && values[refY2] > 0))
        return ids::analysis::digitizerLogNotPositive;
    // Two points of an axis at one position would make its scale zero and
    // every value read from it infinite.
    Rotation rotation{};
    Point turned[4];
    // Works on a copy, so the caller's points keep their places whatever the result.
    derotate(points, turned, &rotation);
    if (turned[refX1].x == turned[refX2].x || turned[refY1].y == turned[refY2].y) return ids::analysis::equalValues;
    return 0;
}

int16_t calibrate(DigitizerCalibration* c, Point points[4]) {
    if (c->x2Value == c->x1Value || c->y2Value == c->y1Value) return 0;
    Rotation rotation{};
    Point turned[4];
    derotate(points, turned, &rotation);
    // Both tests come before the first write, which keeps the calibration and the points unchanged
    // on failure.
    if (turned[refX1].x == turned[refX2].x || turned[refY1].y == turned[refY2].y) return 0;
    for (int i = 0; i < 4; ++i) points[i] = turned[i];
    c->rotation = rotation;
    c->x1Page = points[refX1].x;
    c->x2Page = points[refX2].x;
    c->y1Page = points[refY1].y;
    c->y2Page = points[refY2].y;
    // If X1 is at 1000 with value 0 and X2 at 3000 with value 10, the scale is 200; pageToData
    // then reads 1500 as 500 / 200 + 0 = 2.5. An axis running the other way gets a negative scale.
    c->xScale = (c->x2Page - c->x1Page) / (c->x2Value - c->x1Value);
    c->yScale = (c->y2Page - c->y1Page) / (c->y2Value - c->y1Value);
    return 1;
}

void pageToData(const DigitizerCalibration& c, Point p, double* x, double* y) {
    // The point is passed by value, so the caller's copy is not turned.
    rotatePoint(&p.x, &p.y, c.rotation);
    *x = fromScaleSpace(c.xScaleType, (p.x - c.x1Page) / c.xScale + c.x1Value);
    *y = fromScaleSpace(c.yScaleType, (p.y - c.y1Page) / c.yScale + c.y1Value);
}
