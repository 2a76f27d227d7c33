// The preview of the nonlinear fit dialog: the model sampled once per pixel
// column over the preview's x range, the curve's data averaged per column,
// both scaled into the item. The picture is computed when the preview is
// redrawn (where a failure may be reported) and only painted in the paint
// call-back.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/chart/curvepoints.h"
#include "analysis/chart/fitdialogstate.h"
#include "analysis/chart/nonlinearfitdialog.h"
#include "analysis/chart/nonlinearfitrun.h"
#include "analysis/orthopoly.h"
#include "chart/model/chart.h"
#include "framework/base/alert.h"
#include "framework/windows/formitems.h"
#include "graphics/attributes.h"
#include "graphics/fontcache.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/point.h"
#include "graphics/textout.h"
#include "graphics/vgc.h"
#include "table/formulacode.h"
#include "table/tablewindowops.h"

namespace {

namespace ni = nonlinearitem;

// Larger values count as failed samples, which keeps the difference of two valid samples finite
// when the picture is scaled.
constexpr double kPreviewLimit = 0.5e150;
constexpr int32_t kPreviewTextSize = 9000; // 9 pt
constexpr ColourRecord kWhite{255, 255, 255, 0};
constexpr ColourRecord kBlack{0, 0, 0, 0};
constexpr ColourRecord kBlue{0, 0, 255, 0};
constexpr ColourRecord kRed{255, 0, 0, 0};

// The samples of one redraw before they are scaled.
struct Samples {
    // x, y and valid run in parallel with one entry per pixel column, failed samples included.
    // dataX and dataY are shorter when slices hold no data.
    std::vector<double> x, y;
    std::vector<char> valid;
    std::vector<double> dataX, dataY;
    // The reversed infinities let the first value set both ends. With no value at all, max > min
    // stays false, and computePreview tests for that.
    double min = HUGE_VAL, max = -HUGE_VAL;
    int32_t validCount = 0;
    bool failed = false;
    double failureX = 0;
    int32_t errorId = 0;
    int16_t overflow = 0;
};

void widen(Samples* s, double v) {
    s->min = std::min(s->min, v);
    s->max = std::max(s->max, v);
}

// The values the preview evaluates with: the fields, or the stored values
// of the text (which set the range). False: only the frame.
bool previewValues(FitDialogState* s, const std::string& text, double* values, int16_t* count) {
    if (s->previewFromFields) {
        double steps[11] = {};
        // The stored coefficients go in first because readParamFields leaves the entry of a field
        // without a number alone. The steps are needed only for that call.
        for (int k = 0; k <= 10; ++k) values[k] = s->settings.coefficients[k], steps[k] = s->settings.errors[k];
        readParamFields(&s->form, values, steps);
        *count = 10;
        return true;
    }
    double start = 0, end = 0;
    const int16_t r = parseStoredModelValues(text.c_str(), &start, &end, count, values);
    // A negative result sets the flag that makes reportOnce pass over the next failure. Any
    // nonzero result leaves the preview's range as it was.
    if (r < 0) s->previewReported = 1;
    if (r != 0) return false;
    s->previewStart = start;
    s->previewEnd = end;
    return true;
}

void sampleModel(const FormulaCode& code, const double* values, double start, double d, int32_t count, Samples* out) {
    for (int32_t k = 1; k <= count; ++k) {
        // Computed from the index so that rounding errors do not add up. The last sample lies one
        // step before the end: start -1, step 0.02 and 100 columns end at 0.98.
        const double x = start + (k - 1) * d;
        int32_t errorId = 0;
        const double v = analysis::evaluateFormulaAt(&code, values, x, &errorId);
        const bool ok = errorId == 0 && std::isfinite(v) && std::fabs(v) <= kPreviewLimit;
        out->x.push_back(x);
        out->y.push_back(v);
        // Failed samples are stored too, because scaleInto takes the index as the pixel column.
        out->valid.push_back(ok ? 1 : 0);
        if (ok) {
            ++out->validCount;
            widen(out, v);
        } else if (!out->failed) {
            out->failed = true;
            out->failureX = x;
            out->errorId = errorId;
            // Only the first failure is kept. Without an error number the evaluation itself
            // worked, so the value was not finite or beyond the limit, and that is reported as
            // overflow.
            out->overflow = errorId == 0 ? 1 : 0;
        }
    }
}

void reportOnce(FitDialogState* s, const Samples& samples, const std::string& text, const double* values,
                int16_t count) {
    if (!samples.failed) {
        s->previewReported = 0;
        return;
    }
    // The flag silences a single failing redraw: the first failure reports and sets it, the next
    // clears it without a message. A redraw without failures clears it as well.
    if (s->previewReported) {
        s->previewReported = 0;
        return;
    }
    s->previewReported = 1;
    analysis::reportFitFailure(text.c_str(), count, values, samples.failureX, samples.overflow,
                               samples.overflow ? 0 : 1, samples.errorId);
}

// Two significant digits keep the label short: 1234 becomes 1.2e+03.
std::string rangeLabel(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%-.2g", v);
    return text;
}

void scaleInto(FitDialogState* s, const Samples& m, int32_t w, int32_t h) {
    FitPreviewPicture& p = s->picture;
    // Both spans are divisors below, so the caller must have made sure that max > min and that the
    // range's end lies after its start.
    const double span = m.max - m.min;
    const double xSpan = s->previewEnd - s->previewStart;
    auto px = [&](double x) { return static_cast<int32_t>(std::lround(2 + (x - s->previewStart) / xSpan * (w - 4))); };
    // Two pixels stay free at each edge, and large values go to the top. With h = 104 and values
    // 0..10, 10 lands at 2, 5 at 52 and 0 at 102.
    auto py = [&](double y) { return static_cast<int32_t>(std::lround(2 + (m.max - y) / span * (h - 4))); };
    std::vector<FitPreviewPicture::Pixel> run;
    for (size_t k = 0; k < m.x.size(); ++k) {
        if (m.valid[k]) {
            // There is one sample per column of the inner width, so the index gives the pixel
            // directly.
            run.push_back({static_cast<int32_t>(2 + k), py(m.y[k])});
            continue;
        }
        // A failed sample ends the run, which leaves a gap in the curve instead of a line across
        // the failure.
        if (!run.empty()) p.model.push_back(std::move(run));
        // A moved-from vector has no guaranteed content, so it is emptied before it is used again.
        run.clear();
    }
    if (!run.empty()) p.model.push_back(std::move(run));
    for (size_t k = 0; k < m.dataX.size(); ++k) p.data.push_back({px(m.dataX[k]), py(m.dataY[k])});
    // A zero line outside the shown range keeps -1, which the painting skips.
    if (m.min <= 0 && m.max >= 0) p.zeroY = py(0);
    if (s->previewStart <= 0 && s->previewEnd >= 0) p.zeroX = px(0);
    p.top = m.failed ? "error" : rangeLabel(m.max);
    p.bottom = m.failed ? "error" : rangeLabel(m.min);
}

void endWithoutDrawing(FitPreviewPicture* p) {
    debugMessage("err");
    *p = FitPreviewPicture{};
    p->top = p->bottom = "error";
}

void computePreview(FitDialogState* s) {
    // Cleared first, so the early returns that set no labels leave just the empty frame.
    s->picture = FitPreviewPicture{};
    const std::string text = dialogModelText(s);
    if (s->previewBlank || text.empty()) return;
    double values[13] = {};
    int16_t count = 0;
    if (!previewValues(s, text, values, &count)) return;
    FormulaCodeHolder compiled;
    int16_t error = 0;
    if (!compileFormula(text.c_str(), &compiled.code, &error, 1)) {
        // textInvalid holds back the message while the same state lasts, as a redraw may come
        // often. Clearing previewFromFields makes the next redraw take its values from the text
        // again.
        if (!s->textInvalid) showFormulaError(text.c_str(), compiled.code.pos, error);
        s->textInvalid = 1;
        s->previewFromFields = 0;
        endWithoutDrawing(&s->picture);
        return;
    }
    const QplFormItem& item = s->form.items[ni::preview];
    const int32_t w = item.w, h = item.h;
    const int32_t columns = w - 4;
    // Ensures at least one column and one pixel of inner height. The negated comparison also
    // rejects a range with NaN.
    if (columns < 1 || h < 5 || !(s->previewEnd > s->previewStart)) {
        endWithoutDrawing(&s->picture);
        return;
    }
    const double d = (s->previewEnd - s->previewStart) / columns;
    Samples m;
    sampleModel(compiled.code, values, s->previewStart, d, columns, &m);
    if (s->previewFromFields && !s->forAllCurves) {
        // The averages widen copies, so the model's own range stays in place when the curve cannot
        // be loaded.
        double low = m.min, high = m.max;
        if (averageCurveForPreview(s, d, columns, &m.dataX, &m.dataY, &low, &high)) m.min = low, m.max = high;
    }
    // Must come before the check for too few samples, or a model that fails everywhere would end
    // without its message.
    reportOnce(s, m, text, values, count);
    if (m.validCount < 3 || !(m.max > m.min)) {
        endWithoutDrawing(&s->picture);
        return;
    }
    scaleInto(s, m, w, h);
}

// Sets only the fill; the line attributes are whatever was set last, so callers run lineIn first.
void fillBox(Vgc* vgc, const ColourRecord& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = colour;
    setFillAttr(vgc, fill);
    drawBox(vgc, CornerBox{x0, y0, x1, y1});
}

void lineIn(Vgc* vgc, const ColourRecord& colour) {
    LineAttr line = kDefaultLineAttr;
    line.colour = colour;
    line.width = 0;
    setLineAttr(vgc, line);
}

void drawLabel(Vgc* vgc, const std::string& text, int32_t baseline) {
    if (text.empty()) return;
    TextAttr attr = kDefaultTextAttr;
    attr.colour = kBlack;
    attr.size = kPreviewTextSize;
    attr.fontId = getFontIdByName(0, 4, "*", -1, 0);
    setTextAttr(vgc, attr);
    int32_t width = 0, leading = 0, trailing = 0;
    // Measured after the text attributes are set, since the width depends on font and size. The
    // white box it sizes covers the curves behind the label.
    getTextWidth(vgc, text.c_str(), &width, &leading, &trailing);
    TextMetrics metrics{};
    getFontMetrics(vgc, &metrics);
    lineIn(vgc, kWhite);
    fillBox(vgc, kWhite, 2, baseline - metrics.maxAscender, 3 + width, baseline + metrics.maxDescender);
    drawText(vgc, 3, baseline, text.c_str());
}

void drawFitPreviewPixels(Vgc* vgc, const std::vector<FitPreviewPicture::Pixel>& run) {
    // A lone valid sample between two failures has no neighbour to join and is not drawn.
    if (run.size() < 2) return;
    std::vector<Point> points;
    points.reserve(run.size());
    for (const auto& p : run) points.push_back({p.x, p.y});
    drawPolyline(vgc, static_cast<int32_t>(points.size()), points.data());
}

} // namespace

void redrawFitPreview(FitDialogState* s) {
    // The picture must be complete before the item is invalidated, because painting only reads it.
    computePreview(s);
    invalidateFormItem(&s->form, ni::preview, nullptr);
}

bool averageCurveForPreview(FitDialogState* s, double step, int32_t count, std::vector<double>* xs,
                            std::vector<double>* ys, double* min, double* max) {
    if (!s->curve || !(step > 0) || count < 1) return false;
    ChartCurve& c = *s->curve;
    CurvePoints p;
    if (!loadCurvePoints(s->chart, &c, &p)) return false;
    std::vector<double> sums(static_cast<size_t>(count), 0.0);
    std::vector<int32_t> counts(static_cast<size_t>(count), 0);
    for (int32_t i = 1; i <= p.n; ++i) {
        // With start 0 and step 0.5, x = 1.2 falls in slice 2, whose mean is placed at 1.5.
        const double slice = std::floor((p.x[i] - s->previewStart) / step);
        // The tests run on the double before it is cast to an index, so far-off points cannot
        // overflow it. The negated comparison also drops a NaN x.
        if (!(slice >= 0) || slice >= count || !std::isfinite(p.y[i])) continue;
        sums[static_cast<size_t>(slice)] += p.y[i];
        ++counts[static_cast<size_t>(slice)];
    }
    for (int32_t k = 0; k < count; ++k) {
        // Skipping empty slices avoids a division by zero, so xs and ys may hold fewer than count
        // entries.
        if (!counts[k]) continue;
        const double mean = sums[k] / counts[k];
        xs->push_back(s->previewStart + (k + 1) * step);
        ys->push_back(mean);
        *min = std::min(*min, mean);
        *max = std::max(*max, mean);
    }
    return true;
}

int drawFitPreview(Vgc* vgc, QplFormItem* item, int32_t, int32_t, void* userData, Rect*) {
    auto* s = static_cast<FitDialogState*>(userData);
    const int32_t w = item->w, h = item->h;
    lineIn(vgc, kBlack);
    fillBox(vgc, kWhite, 0, 0, w - 1, h - 1);
    // Without the dialog's state only the white box with its black frame is painted.
    if (!s) return 1;
    const FitPreviewPicture& p = s->picture;
    lineIn(vgc, kBlack);
    if (p.zeroY >= 0) {
        const Point line[2] = {{1, p.zeroY}, {w - 2, p.zeroY}};
        drawPolyline(vgc, 2, line);
    }
    if (p.zeroX >= 0) {
        const Point line[2] = {{p.zeroX, 1}, {p.zeroX, h - 2}};
        drawPolyline(vgc, 2, line);
    }
    // The order decides what stays visible: zero lines lie lowest, then the data, then the model,
    // and the labels cover them all.
    lineIn(vgc, kBlue);
    drawFitPreviewPixels(vgc, p.data);
    lineIn(vgc, kRed);
    for (const auto& run : p.model) drawFitPreviewPixels(vgc, run);
    drawLabel(vgc, p.top, 12);
    drawLabel(vgc, p.bottom, h - 4);
    return 1;
}
