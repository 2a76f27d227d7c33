// Axes of a chart scaled by a resize: lengths along linked chains, and the
// texts, line widths, offsets and distances of one axis; and the scaling of
// axis lengths that the axis properties offer.
//
// Chain links come from files: a link outside 1..21 ends a walk, and a chain
// that meets a member twice counts as no chain (the axis stands alone).
// `axes` is the chart's axis array: AxisNumber n is axes[n - 1].
#pragma once
#include <cstdint>

#include "chart/model/partscaling.h"

struct Chart;
struct ChartAxis;
struct Vgc;

// Bit of ChartAxis::flags2 set on an axis scaled in the current pass and
// cleared at the end of every pass.
inline constexpr uint32_t kAxisScaledInPass = 0x04;
// Bit of ChartAxis::flags2: moving and scaling the whole chart leave the
// axis alone.
inline constexpr uint32_t kAxisKeptInPlace = 0x10;

// 1 when the axis has a link to a neighbour in a chain that can be walked.
int16_t isAxisInChain(const ChartAxis* axes, const ChartAxis* axis);
// Scales the lengths and gaps of every axis of the chain by the factor and
// moves their starts (x, or y when vertical) towards the chain's last axis,
// marking each scaled; the steps from the axis's neighbour to the last
// axis, 0 for an axis in no chain (nothing changes then).
int16_t scaleAxisChain(ChartAxis* axes, ChartAxis* axis, double factor, int16_t vertical);
// The length of one axis (its chain with it) by sx along x axes and sy along
// y axes (exchanged on a turned chart); skipped for an axis already scaled
// in this pass and for positions the chart does not plot against.
void scaleAxisLength(Chart* chart, ChartAxis* axis, const PartTransform& t);
// Texts and line widths (with scaleSizes), the ten offset pairs about the
// reference point, then (with scaleSizes) the distances across the axis.
void scaleAxisTexts(Vgc* vgc, Chart* chart, ChartAxis* axis, Point reference, const PartTransform& t);
// Scales the lengths of the axes in use by the factor, each chain once,
// leaving out the excluded axis (may be null) and its chain, the axes kept in
// place, depth axes, x axes when vertical, and with onlyFlagged the axes that
// are no x axes. A factor that is not finite and above 0 changes nothing.
void scaleAxisLengths(ChartAxis* axes, ChartAxis* excluded, double factor, int16_t vertical, int16_t onlyFlagged);
