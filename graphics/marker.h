// The twelve marker symbols of data points and marker elements.
#pragma once
#include <cstdint>

struct Vgc;

void drawMarkerSymbol(Vgc* vgc, int32_t x, int32_t y, int16_t symbol, int32_t size, int16_t outline);
void drawMarkerOutline(Vgc* vgc, int32_t x, int32_t y, int16_t symbol, int32_t size);
