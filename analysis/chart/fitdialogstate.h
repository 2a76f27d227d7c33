// The working record of the nonlinear fit dialog, which its item handler
// and its preview share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/chart/modellibrary.h"
#include "chart/model/chartparts.h"
#include "framework/windows/form.h"
#include "framework/windows/listcontrol.h"

struct Chart;
struct ChartAxis;
struct ChartCurve;

// What the preview shows, computed when it is redrawn and painted from
// here: the samples of the model and the averages of the curve's data in
// pixels of the item, and the labels of the value range.
struct FitPreviewPicture {
    struct Pixel {
        int32_t x, y;
    };
    std::vector<std::vector<Pixel>> model; // runs of valid samples
    std::vector<Pixel> data;
    int32_t zeroX = -1, zeroY = -1; // the zero lines, -1 none
    std::string top, bottom;        // the labels; empty: only the frame
};

// Lives in editNonlinearFit's frame from its start to its end; owns the
// library strings and the form.
struct FitDialogState {
    QplForm form{};
    CurveFit settings{}; // the working copy of the curve's fit record
    ModelLibrary library;
    std::string modelText; // the curve's model text when the dialog opened
    ChartCurve* curve = nullptr;
    Chart* chart = nullptr;
    ChartAxis* xAxis = nullptr;
    uint32_t options = 0; // the working copy of the curve's fitOptions
    ListBoxBlock builtinList{};
    ListBoxBlock libraryList{};
    int16_t forAllCurves = 0;
    int16_t builtinCount = 0;  // entries of the built-in list
    int32_t shownLibrary = -1; // the library entry item 9 shows
    double previewStart = -1.0, previewEnd = 1.0;
    int16_t previewBlank = 0;
    int16_t previewFromFields = 0;
    int16_t previewReported = 0;
    int16_t textInvalid = 0;
    int16_t quiet = 0; // the dialog itself is writing its items
    FitPreviewPicture picture;
};

// Computes the preview anew from the dialog's state and repaints item 58.
void redrawFitPreview(FitDialogState* s);
// The paint call-back of item 58: the picture of the last redraw.
int drawFitPreview(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect* update);
// The means of the curve's y over `count` slices of width `step` from the
// preview's start, each placed at its slice's end, into xs and ys; the
// smallest and largest mean widen *min and *max. Points before the start or
// past the end are left out, and so are empty slices. False when the
// curve's points cannot be loaded.
bool averageCurveForPreview(FitDialogState* s, double step, int32_t count, std::vector<double>* xs,
                            std::vector<double>* ys, double* min, double* max);
// The whole model text item 9 stands for: the library entry it shows (the
// item holds only its first 251 characters of a long one), else its text.
std::string dialogModelText(FitDialogState* s);
// The values of the parameter fields into values[1..10] (a field without a
// number keeps its value).
void readParamFields(QplForm* form, double* values, double* steps);
