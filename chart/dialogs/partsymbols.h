// Picture symbols of chart parts: a curve, or the axis parts 30104..30121
// (one picture for all of them), draws a picture of the chart's user
// symbols in place of its marker. A dropped graph or picture file sets it,
// the part's command removes it; both are undo steps of the graph window.
//
// A part's number is the 1-based position of its picture in the chart's
// userSymbols; every nonzero number designates its own picture. Taking an
// entry out of the middle renumbers the parts behind it, so the numbers of
// the other parts keep designating their own pictures.
#pragma once
#include <cstdint>

struct Chart;
struct QplWindow;
struct UserSymbol;

// The record of a set step: the symbol to put in (may be null) and the one
// in place now (may be null).
struct SymbolSetChange {
    UserSymbol* putIn;
    UserSymbol* inPlace;
    int32_t selectionRef;
    Chart* chart;
    int16_t curve;    // curve number (0 the template)
    int16_t axisPart; // 1: the axis parts 30104..30121
};

// The record of a removal step; reinsert 1 puts the symbol back, 0 takes it
// out.
struct SymbolRemoval {
    UserSymbol* symbol;
    int32_t selectionRef;
    Chart* chart;
    int16_t curve;
    int16_t axisPart;
    int16_t reinsert;
};

// Whether the part (class 3 a curve, class 4 the ids 30104..30121) can
// carry a picture.
bool takesUserSymbol(int16_t partId, int16_t partClass);
// Loads the file as the part's picture (replacing the one it has, in the
// same position); nonzero when set. The caller recalculates.
int16_t setUserSymbolFromFile(QplWindow* window, Chart* chart, const char* path, int16_t partId, int16_t partClass);
// Takes the part's picture away; nonzero when it had one and it was taken.
int16_t removeUserSymbol(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass);
// The part's picture, or null.
UserSymbol* getPartUserSymbol(Chart* chart, int16_t partId, int16_t partClass);
// Whether the part has a picture (the part menu's removal command).
bool hasPartUserSymbol(Chart* chart, int16_t partId, int16_t partClass);

// The undo handlers (mode 0 first run, 1 undo, 2 redo, -1 release).
int16_t commitSymbolSet(QplWindow* window, SymbolSetChange* record, int16_t mode);
int16_t commitSymbolRemoval(QplWindow* window, SymbolRemoval* record, int16_t mode);
