// The ternary chart: three-part compositions in an equilateral triangle.
// Every row holds three amounts (X on the base, axis 1; Y on the left side,
// axis 4; second Y on the right side, axis 5), and its point lies where the
// three shares of their sum meet. Several sets of three columns may be
// shown, each as one curve with its markers and legend entry.
//
// Fields under the names of this code (see chart/layout/chartnames.h):
// segmentLength = length; farCorner = ChartLayoutWork::farCorner; the grid
// flags and line style = tickSets[n].flags and line (dash field = line
// type); label format and angle = labels.decimals and labels.style.angle;
// a slot's markerSymbol, markerSize = styleWord, styleValue, markerAttr and
// markerAttrData = line1, fill1, labelOptions = options3, labelStyle =
// valueLabels.style.
#pragma once
#include <cstdint>

struct Chart;
struct ChartAxis;

// Draws the chart; 1 when drawn, 0 when refused (unequal column counts,
// message shown) or failed (the chart's error bit).
int16_t drawTernaryChart(Chart* chart);

// Draws the axis with drawAxis at the origin and turns what it drew by the
// view angles given (degrees), then moves it to the axis origin. The axis,
// its far corner and the view angles are given back as they were.
int16_t drawRotatedAxis(int16_t orientation, ChartAxis* axis, int16_t axisNumber, Chart* chart, double angleX,
                        double angleY, double angleZ);
