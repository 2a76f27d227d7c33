// The box size dialog: a width and a height in the window's current unit, a
// switch, and for some callers a factor.
#pragma once
#include <cstdint>

struct GraphDocument;

// Shows width and height (document units) in the current unit, the switch
// (-1: not offered) and, withFactor, factor / 1000. On OK stores them back
// (the factor rounded to thousandths) and answers 1; otherwise 0 with
// nothing changed.
int16_t editBoxSize(GraphDocument* document, int32_t* width, int32_t* height, int16_t* on, int32_t* factor,
                    int16_t withFactor);
