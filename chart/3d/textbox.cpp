// Boxes of projected chart texts on the page.
#include "chart/3d/textbox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/layout/chartprimitive.h"
#include "chart/model/chart.h"

namespace {

// Builds a text's page rectangle from the points of its primitive: the anchor from point 0, the
// size and margins from slots 4 and 10. The four corners are laid out along the turned baseline,
// and their extremes give the upright rectangle.
constexpr uint32_t kTextBoxThreeDView = 0x01; // Chart::kindFlags

} // namespace

ProjectedTextBox projectedTextBox(const Chart* chart, const ChartPrimitive* primitive, double clear) {
    const ChartPoint* pt = primitivePoints(primitive);
    // The angle as emitTextPrimitive gives it to the element.
    const bool upright3d = (chart->kindFlags & kTextBoxThreeDView) && !(chart->stateFlags & chartstate::turned);
    const double a = upright3d ? pt[6].z / 10.0 * std::numbers::pi / 180
                               : std::atan2(double(pt[1].y) - pt[0].y, double(pt[1].x) - pt[0].x);
    const double mx = std::max(pt[4].z, 0) + clear, my = std::max(pt[10].z, 0) + clear;
    const double w = pt[4].x + 2 * mx, h = pt[4].y + 2 * my;
    const double ux = std::cos(a), uy = std::sin(a), vx = -uy, vy = ux;
    // The anchor belongs to the bare text, so the outer corner lies back by both margins along the
    // turned axes. At 90 degrees, w 100 and h 20 cover x0 - 20 to x0 and y0 to y0 + 100.
    const double x0 = pt[0].x - mx * ux - my * vx, y0 = pt[0].y - mx * uy - my * vy;
    const double xs[4] = {x0, x0 + w * ux, x0 + h * vx, x0 + w * ux + h * vx};
    const double ys[4] = {y0, y0 + w * uy, y0 + h * vy, y0 + w * uy + h * vy};
    return {*std::min_element(xs, xs + 4),
            *std::min_element(ys, ys + 4),
            *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4),
            vx,
            vy,
            double(pt[4].y)};
}
