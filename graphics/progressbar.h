// The bar of the progress box, drawn through a graphics context.
#pragma once
#include <cstdint>

#include "framework/windows/progressbox.h"

// Outline, the done part in green, the rest white and the percentage centred.
void paintProgressBar(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h, int16_t percent);

// The table the program installs with setProgressBoxOps.
extern const ProgressBoxOps progressBarOps;
