// The bits of a curve's filterOptions word (ChartCurve::filterFlags): the
// Fourier filter of a curve and, in the template curve of a spectrum or
// periodogram chart, the options of that chart. The low four bits are the
// curve's filter kind.
#pragma once
#include <cstdint>

namespace filteropt {
constexpr uint32_t lowPass = 0x0001;
constexpr uint32_t highPass = 0x0002;
constexpr uint32_t bandPass = 0x0004;
constexpr uint32_t bandStop = 0x0008;
constexpr uint32_t kindMask = 0x000F;
constexpr uint32_t cosineWindow = 0x0010;
constexpr uint32_t parabolicWindow = 0x0020;
constexpr uint32_t triangularWindow = 0x0040;
constexpr uint32_t windowMask = cosineWindow | parabolicWindow | triangularWindow;
constexpr uint32_t truncateToPowerOfTwo = 0x0080;
constexpr uint32_t periodUnits = 0x0100;
constexpr uint32_t realInputOnly = 0x0200;
constexpr uint32_t powerSpectrum = 0x0400;
constexpr uint32_t detrendFirst = 0x1000;
constexpr uint32_t useFactors = 0x2000;
constexpr uint32_t normalizeToMaximum = 0x4000;
constexpr uint32_t noSignificanceLines = 0x8000;
} // namespace filteropt
