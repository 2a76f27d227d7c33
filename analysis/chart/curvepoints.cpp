#include "analysis/chart/curvepoints.h"

#include "chart/layout/curvedata.h"
#include "chart/model/chart.h"
#include "framework/base/memory.h"

CurvePoints::~CurvePoints() {
    freeMem(rows);
    freeMem(x);
    freeMem(y);
    freeMem(deviation);
    freeMem(xDeviation);
}

bool loadCurvePoints(Chart* chart, ChartCurve* curve, CurvePoints* p) {
    const uint32_t options = curve->options, fitOptions = curve->options6;
    const int16_t loaded =
        loadCurveArrays(chart, 0, 0, curve, &p->rows, &p->x, &p->y, &p->deviation, 0, &p->xDeviation, 0, &p->n);
    curve->options = options;
    curve->options6 = fitOptions;
    return loaded != 0;
}
