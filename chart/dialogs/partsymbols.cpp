// Picture symbols of chart parts and their undo steps.
//
// A symbol taken out of a chart belongs to the undo records that name it;
// the last of them to be released frees it. The records count their holds
// in one table, so that a symbol named by the steps of two commands (set,
// then removed) is freed exactly once, whatever order the steps go in.
#include "chart/dialogs/partsymbols.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "chart/dialogs/partdispatch.h"
#include "chart/model/chart.h"
#include "chart/model/chartpartids.h"
#include "chart/model/chartrecalc.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/usersymbols.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphundo.h"
#include "resources/stringids.h"

namespace {

constexpr int32_t kTakenOut = -1;

// Global: how many undo records of the program name each symbol that one
// names (the records of all windows run in the GUI thread).
std::vector<std::pair<UserSymbol*, int32_t>> heldSymbols;

void holdSymbol(UserSymbol* s) {
    if (!s) return;
    for (auto& h : heldSymbols)
        if (h.first == s) {
            ++h.second;
            return;
        }
    heldSymbols.emplace_back(s, 1);
}

bool isHeld(const UserSymbol* s) {
    return std::any_of(heldSymbols.begin(), heldSymbols.end(), [s](const auto& h) { return h.first == s; });
}

// Frees a symbol that no chart and no record holds; its bytes leave the
// undo total.
void freeIfLoose(GraphDocument* d, UserSymbol* s) {
    if (!s || s->owner != kTakenOut || isHeld(s)) return;
    if (d && d->undoEnabled) releaseUndoSize(d, getUserSymbolSize(s));
    freeUserSymbol(s);
}

void unholdSymbol(GraphDocument* d, UserSymbol* s) {
    if (!s) return;
    for (auto it = heldSymbols.begin(); it != heldSymbols.end(); ++it) {
        if (it->first != s) continue;
        if (--it->second <= 0) heldSymbols.erase(it);
        break;
    }
    freeIfLoose(d, s);
}

// A symbol goes out of the chart: with undo its bytes count in the total
// while only the undo list holds it.
void takeOut(GraphDocument* d, UserSymbol* s) {
    if (!s) return;
    s->owner = kTakenOut;
    if (d && d->undoEnabled) addUndoSize(d, getUserSymbolSize(s));
}

void putBack(GraphDocument* d, UserSymbol* s) {
    if (!s) return;
    if (s->owner == kTakenOut && d && d->undoEnabled) releaseUndoSize(d, getUserSymbolSize(s));
    s->owner = 0;
}

int16_t& partNumber(Chart* chart, int16_t curve, int16_t axisPart) {
    if (axisPart) return chart->secondGroup;
    return curve == 0 ? chart->templateCurve.shapeWords[2] : chart->slots[curve].shapeWords[2];
}

// Entry c - 1 goes; every part number above c moves down by one.
void deleteSymbolEntry(Chart* chart, int16_t c) {
    deleteArrayItem(&chart->userSymbols, c - 1);
    auto renumber = [c](int16_t& n) {
        if (n > c) --n;
    };
    renumber(chart->templateCurve.shapeWords[2]);
    for (ChartCurve& curve : chart->slots) renumber(curve.shapeWords[2]);
    renumber(chart->plotGroup);
    renumber(chart->secondGroup);
}

void resetLegendLayout(Chart* chart, int16_t axisPart) {
    if (!axisPart && chart->valueBoxes[0].option != 0) chart->valueBoxes[0].workWord = 1;
}

void recalculate(QplWindow* window, Chart* chart) { updateCharts(window, chart, nullptr, nullptr, 1); }

// The selection reference of a new record: a fresh one for a first run,
// one more user of the record's own for an undo. -1 when none is free.
int32_t shareRef(GraphDocument* d, int32_t ref, int16_t mode) {
    if (mode == 0) return newSelectionRef(d);
    addSelectionRef(d, ref);
    return ref;
}

void releaseRef(GraphDocument* d, int32_t ref) {
    if (!d || ref < 0) return;
    dropSelectionRef(d, ref);
    if (!isSelectionRefUsed(d, ref)) freeSelectionRef(d, ref);
}

int16_t undoSymbolSet(QplWindow* w, void* data, int16_t mode) {
    return commitSymbolSet(w, static_cast<SymbolSetChange*>(data), mode);
}
int16_t undoSymbolRemoval(QplWindow* w, void* data, int16_t mode) {
    return commitSymbolRemoval(w, static_cast<SymbolRemoval*>(data), mode);
}

bool partOf(Chart* chart, int16_t partId, int16_t partClass, int16_t* curve, int16_t* axisPart) {
    if (!chart || !takesUserSymbol(partId, partClass)) return false;
    *axisPart = partClass == partclass::axis ? 1 : 0;
    *curve = *axisPart ? 0 : mapCurveIdToIndex(partId);
    return true;
}

} // namespace

bool takesUserSymbol(int16_t partId, int16_t partClass) {
    if (partClass == partclass::curve) return true;
    return partClass == partclass::axis && partId >= 30104 && partId <= 30121;
}

UserSymbol* getPartUserSymbol(Chart* chart, int16_t partId, int16_t partClass) {
    int16_t curve = 0, axisPart = 0;
    if (!partOf(chart, partId, partClass, &curve, &axisPart)) return nullptr;
    const int16_t n = partNumber(chart, curve, axisPart);
    return n > 0 ? getUserSymbol(chart, static_cast<int16_t>(n - 1)) : nullptr;
}

bool hasPartUserSymbol(Chart* chart, int16_t partId, int16_t partClass) {
    return getPartUserSymbol(chart, partId, partClass) != nullptr;
}

int16_t commitSymbolSet(QplWindow* window, SymbolSetChange* r, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    if (mode == -1) {
        releaseRef(d, r->selectionRef);
        if (d) releaseUndoSize(d, static_cast<int32_t>(sizeof(SymbolSetChange)));
        UserSymbol* first = r->putIn;
        UserSymbol* second = r->inPlace;
        freeMem(r);
        unholdSymbol(d, first);
        unholdSymbol(d, second);
        return 1;
    }
    if (!d) return 0;
    Chart* chart = r->chart;
    int16_t& number = partNumber(chart, r->curve, r->axisPart);
    const int16_t c = number;
    // The record must meet the chart as it left it.
    if (r->inPlace ? getUserSymbol(chart, static_cast<int16_t>(c - 1)) != r->inPlace : c != 0) {
        abandonUndo(d, 0);
        return 0;
    }
    if (r->inPlace && r->putIn) {
        *static_cast<UserSymbol**>(getArrayItem(&chart->userSymbols, c - 1)) = r->putIn;
    } else if (r->inPlace) {
        number = 0;
        deleteSymbolEntry(chart, c);
    } else if (r->putIn) {
        if (!addUserSymbol(chart, r->putIn)) {
            abandonUndo(d, 0);
            return 0;
        }
        number = countUserSymbols(chart);
    }
    takeOut(d, r->inPlace);
    putBack(d, r->putIn);
    if (!r->axisPart) resetLegendLayout(chart, 0);
    if (mode == 1 || mode == 2) recalculate(window, chart);
    if (!d->undoEnabled) {
        freeIfLoose(d, r->inPlace);
        return 1;
    }
    if (mode == 2) return 1;
    auto* step = static_cast<SymbolSetChange*>(allocMem(sizeof(SymbolSetChange)));
    const int32_t ref = step ? shareRef(d, r->selectionRef, mode) : -1;
    if (step && ref >= 0) {
        *step = *r;
        step->putIn = r->inPlace;
        step->inPlace = r->putIn;
        step->selectionRef = ref;
        holdSymbol(step->putIn);
        holdSymbol(step->inPlace);
        if (pushUndoRecord(d, step, undoSymbolSet, mode == 1 ? 1 : 0, ids::grapheditor::undoSetPicture)) {
            addUndoSize(d, static_cast<int32_t>(sizeof(SymbolSetChange)));
            return 1;
        }
        unholdSymbol(d, step->putIn);
        unholdSymbol(d, step->inPlace);
    }
    if (ref >= 0) releaseRef(d, ref);
    freeMem(step);
    if (mode == 0) freeIfLoose(d, r->inPlace);
    abandonUndo(d, 0);
    return 0;
}

int16_t commitSymbolRemoval(QplWindow* window, SymbolRemoval* r, int16_t mode) {
    GraphDocument* d = graphDocumentOf(window);
    if (mode == -1) {
        releaseRef(d, r->selectionRef);
        if (d) releaseUndoSize(d, static_cast<int32_t>(sizeof(SymbolRemoval)));
        UserSymbol* symbol = r->symbol;
        freeMem(r);
        unholdSymbol(d, symbol);
        return 1;
    }
    if (!d) return 0;
    Chart* chart = r->chart;
    int16_t& number = partNumber(chart, r->curve, r->axisPart);
    if (r->reinsert) {
        if (number != 0 || !addUserSymbol(chart, r->symbol)) {
            abandonUndo(d, 0);
            return 0;
        }
        number = countUserSymbols(chart);
        putBack(d, r->symbol);
    } else {
        const int16_t c = number;
        if (c < 1 || getUserSymbol(chart, static_cast<int16_t>(c - 1)) != r->symbol) {
            abandonUndo(d, 0);
            return 0;
        }
        number = 0;
        deleteSymbolEntry(chart, c);
        takeOut(d, r->symbol);
    }
    if (chart->valueBoxes[0].option != 0) chart->valueBoxes[0].workWord = 1;
    recalculate(window, chart);
    if (!d->undoEnabled) {
        freeIfLoose(d, r->symbol);
        return 1;
    }
    if (mode == 2) return 1;
    auto* step = static_cast<SymbolRemoval*>(allocMem(sizeof(SymbolRemoval)));
    const int32_t ref = step ? shareRef(d, r->selectionRef, mode) : -1;
    if (step && ref >= 0) {
        *step = *r;
        step->reinsert = r->reinsert ? 0 : 1;
        step->selectionRef = ref;
        holdSymbol(step->symbol);
        if (pushUndoRecord(d, step, undoSymbolRemoval, mode == 1 ? 1 : 0, ids::grapheditor::undoRemovePicture)) {
            addUndoSize(d, static_cast<int32_t>(sizeof(SymbolRemoval)));
            return 1;
        }
        unholdSymbol(d, step->symbol);
    }
    if (ref >= 0) releaseRef(d, ref);
    freeMem(step);
    if (mode == 0) freeIfLoose(d, r->symbol);
    abandonUndo(d, 0);
    return 0;
}

int16_t setUserSymbolFromFile(QplWindow* window, Chart* chart, const char* path, int16_t partId, int16_t partClass) {
    int16_t curve = 0, axisPart = 0;
    if (!path || !partOf(chart, partId, partClass, &curve, &axisPart)) return 0;
    const int16_t c = partNumber(chart, curve, axisPart);
    UserSymbol* current = c > 0 ? getUserSymbol(chart, static_cast<int16_t>(c - 1)) : nullptr;
    if (c > 0 && !current) return 0; // a number that designates no picture: left alone
    UserSymbol* symbol = loadUserSymbol(window, path);
    if (!symbol) return 0;
    symbol->owner = 0;
    SymbolSetChange r{symbol, current, -1, chart, curve, axisPart};
    const int16_t done = commitSymbolSet(window, &r, 0);
    // A symbol the chart did not take is nobody's.
    if (!done && getPartUserSymbol(chart, partId, partClass) != symbol) freeUserSymbol(symbol);
    return done;
}

int16_t removeUserSymbol(QplWindow* window, Chart* chart, int16_t partId, int16_t partClass) {
    int16_t curve = 0, axisPart = 0;
    if (!partOf(chart, partId, partClass, &curve, &axisPart)) return 0;
    UserSymbol* symbol = getPartUserSymbol(chart, partId, partClass);
    if (!symbol) return 0;
    SymbolRemoval r{symbol, -1, chart, curve, axisPart, 0};
    commitSymbolRemoval(window, &r, 0);
    return 1;
}
