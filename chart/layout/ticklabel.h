// Tick labels of value axes: numbers in the axis's label format, powers of
// the logarithm's base with a raised exponent, dates and durations in the
// axis's label date format, and the texts of a user tick list. The label
// text is built as markup in a string sized to the text, then measured.
#pragma once
#include <cstdint>
#include <string>

struct Chart;
struct ChartAxis;
struct NumberLabelFormat;
struct TickSequence;

// The label of tick `value` (tick index `index`: the running index, the
// exponent of decade ticks, the entry of a tick list) in `format` (the
// axis's major or minor label record) into `text`, measured into *width and
// *height. Date axes: the date or duration in the axis's label date format,
// slashes escaped, with prefix and suffix. Tick lists: the entry's own label
// (slashes escaped; a copy that fails leaves the label empty and sets the
// chart's error bit 0x800), else the number without power form. Otherwise
// formatNumberLabel, power form allowed for major labels only. 1, or 0 when
// the text cannot be measured.
int16_t formatTickLabel(Chart* chart, const ChartAxis* axis, const TickSequence* seq, std::string& text, double value,
                        int32_t* width, int32_t* height, const NumberLabelFormat& format, int16_t index,
                        int16_t majorLabel);
// A numeric label. With the format's power notation (exponentForm) on and a
// logarithmic transform (ln, log2, log10): allowed, the power form "e",
// "2" or "10" with the exponent index - round(T(power reference)) raised,
// then prefix and suffix; not allowed, the mantissa value / 10^index
// written without power notation and with exponent `index`. Otherwise the
// number in the format with its prefix and suffix. 1, or 0 when the text
// cannot be measured.
int16_t formatNumberLabel(const Chart* chart, const ChartAxis* axis, double value, int16_t index, std::string& text,
                          int32_t* width, int32_t* height, const NumberLabelFormat& format, int16_t powerAllowed);
