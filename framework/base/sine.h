// Integer sines and cosines of whole degrees, scaled by 32767.
#pragma once
#include <cstdint>

// Sine of a whole-degree angle x 32767. Angles of 360 or more are reduced
// modulo 360; negative angles are taken modulo 360 as well.
int16_t sinDeg(int16_t degrees);
// sinDeg(degrees + 90).
int16_t cosDeg(int16_t degrees);
