// The bits of a curve's option word (ChartCurve::options) that the chart
// code names: the curve's representation, its box kinds, interpolation,
// fits, and the integral and derivative switches.
#pragma once
#include <cstdint>

namespace curveoption {
constexpr uint32_t line = 0x00000001;
constexpr uint32_t notStaircaseCommand = 0x00000002; // cleared by all but the staircase commands
constexpr uint32_t barCurve = 0x00000004;
constexpr uint32_t stackedBars = 0x00000008;
constexpr uint32_t rangeBarsSideBySide = 0x00000010;
constexpr uint32_t rangeBars = 0x00000020;
constexpr uint32_t intervalBars = 0x00000040;
constexpr uint32_t sideBySideBars = 0x00000080;
constexpr uint32_t rectBarOption = 0x00000100;
constexpr uint32_t areaFill = 0x00000200;
// The same bit on a polar chart's line: the curve is clamped to the outer radius.
constexpr uint32_t polarClamp = 0x00000200;
constexpr uint32_t errorBars = 0x00000C00;
constexpr uint32_t blockBars = 0x00001000;
constexpr uint32_t unfilled = 0x00008000;
constexpr uint32_t splineInterpolation = 0x00010000;
constexpr uint32_t polynomialFit = 0x00040000;
constexpr uint32_t nonlinearFit = 0x00080000;
constexpr uint32_t lineCommand = 0x00100000;
constexpr uint32_t staircase = 0x00200000;
constexpr uint32_t hingeBoxes = 0x00400000;
constexpr uint32_t notchedBoxes = 0x00800000;
constexpr uint32_t outlierBoxes = 0x01000000;
constexpr uint32_t dotPlot = 0x02000000;
constexpr uint32_t boxKinds = 0x03C00000;
constexpr uint32_t interpolation = 0x84030000;
constexpr uint32_t fits = 0x080C0000;
constexpr uint32_t integrate = 0x20000000;
constexpr uint32_t differentiate = 0x40000000;
} // namespace curveoption
