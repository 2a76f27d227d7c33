// The curve style sets: five program-wide tables of 32 entries, entry i
// serving curve i+1 of a new chart. Built-in defaults below; the settings file
// and the preferences dialog replace them.
#pragma once
#include <cstdint>

#include "graphics/styleentry.h"

struct MarkerEntry {
    int32_t size;   // marker size in drawing units
    int16_t symbol; // marker symbol number
};

struct CurveStyleSets {
    LineStyleEntry curveLineSet[32];
    MarkerEntry curveMarkerSet[32];
    LineStyleEntry markerLineSet[32];
    FillStyleEntry markerFillSet[32];
    FillStyleEntry curveFillSet[32];
};

constexpr LineStyleEntry kLineStyleTemplate = {{0, 0, 0, 255}, 100, 0x081A};
constexpr FillStyleEntry kFillStyleTemplate = {1, 0x10, 80, {0, 0, 0, 0}, {255, 255, 255, 255}, 0, 6, 6, 1, 1};
constexpr MarkerEntry kMarkerTemplate = {2000, 1};

constexpr ColourRecord kDefaultCurveColours[32] = {
    {255, 0, 0, 0},       {0, 0, 255, 0},      {0, 255, 0, 0},   {0, 255, 255, 0},  {255, 168, 0, 0},
    {255, 0, 127, 0},     {255, 255, 0, 0},    {255, 0, 255, 0}, {0, 255, 127, 0},  {0, 127, 255, 0},
    {127, 0, 255, 0},     {255, 0, 127, 0},    {0, 0, 0, 255},   {65, 65, 65, 190}, {130, 130, 130, 125},
    {196, 196, 196, 59},  {255, 0, 0, 0},      {255, 127, 0, 0}, {255, 255, 0, 0},  {127, 255, 0, 0},
    {0, 255, 0, 0},       {0, 255, 127, 0},    {0, 255, 255, 0}, {0, 127, 255, 0},  {0, 0, 255, 0},
    {127, 0, 255, 0},     {255, 0, 255, 0},    {255, 0, 127, 0}, {0, 0, 0, 255},    {65, 65, 65, 190},
    {130, 130, 130, 125}, {196, 196, 196, 59},
};
constexpr int16_t kDefaultMarkerSymbols[8] = {6, 7, 8, 11, 4, 12, 9, 5};

// The built-in style sets.
constexpr CurveStyleSets defaultCurveStyleSets() {
    CurveStyleSets sets{};
    for (int i = 0; i < 32; ++i) {
        sets.curveLineSet[i] = kLineStyleTemplate;
        sets.curveLineSet[i].width = 300;
        sets.curveLineSet[i].colour = kDefaultCurveColours[i];
        sets.markerLineSet[i] = sets.curveLineSet[i];
        sets.curveFillSet[i] = kFillStyleTemplate;
        sets.curveFillSet[i].colour = kDefaultCurveColours[i];
        sets.markerFillSet[i] = sets.curveFillSet[i];
        sets.curveMarkerSet[i] = {2000, kDefaultMarkerSymbols[i % 8]};
    }
    return sets;
}

// Global: the curve style sets are preferences of the program, one set that the
// shell loads and stores.
inline CurveStyleSets curveStyleSets = defaultCurveStyleSets();
