// Automatic sizing of a bulk fill, gathered while the cells are stored and
// applied once at the end.
#include "table/cellfitting.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "table/cellmeasure.h"
#include "table/cellstore.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tablerecorders.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/undobytes.h"

namespace {

enum class Tallest : uint8_t { untouched, known, unknown };

// What fitting after every stored cell would have made of one line so far:
// its height, and the tallest text it holds when that is known.
struct LineFit {
    int32_t height = 0;
    int32_t tallest = 0;
    Tallest state = Tallest::untouched;
};

} // namespace

struct CellFitting {
    int32_t depth = 0;
    int32_t startLines = 0;      // lines that existed when the scope opened (the later ones began empty)
    std::vector<int32_t> widest; // by column: the widest width a stored cell asked for; -1 for none
    std::vector<LineFit> lines;  // by line
    int32_t firstColumn = INT32_MAX, lastColumn = -1;
    int32_t firstLine = INT32_MAX, lastLine = -1;
    // Measuring the tallest text of a line looks at every column. Once those
    // looks cost more than one pass over every filled cell, that pass is made
    // instead and gives the tallest text of every line.
    int64_t lookWork = 0;
    int64_t passCost = -1;
    std::vector<int32_t> passTallest; // by line, from the pass; empty before it
    int32_t lastMet = -1;             // the line met last: a fill goes along a line
    // The table font's advances as runs measure plain texts, taken at the
    // scope's first run: -1 for the characters that end a plain text.
    bool advancesTaken = false;
    int32_t plainAdvances[256] = {};
};

namespace {

int32_t floorHeight(const TableDocument* doc) { return doc->defaultLineHeight - 4; }

int64_t estimatePassCost(const TableDocument* doc) {
    int64_t cost = int64_t{doc->lineCount} + doc->columnCount;
    for (const CellColumn& column : doc->cells) cost += static_cast<int64_t>(column.pages.size()) * kCellPageLines;
    return cost;
}

// The tallest text of every line in one pass over the filled cells.
void passOverAllCells(TableDocument* doc, CellFitting& f) {
    f.passTallest.assign(static_cast<size_t>(doc->lineCount), floorHeight(doc));
    for (const CellColumn& column : doc->cells) {
        int32_t line = 0;
        for (const char* text = nextFilledCell(column, &line); text && line < doc->lineCount;
             ++line, text = nextFilledCell(column, &line)) {
            int32_t w = 0, h = 0;
            measureCellText(doc, text, &w, &h);
            int32_t& tallest = f.passTallest[static_cast<size_t>(line)];
            tallest = std::max(tallest, h);
        }
    }
    for (size_t line = 0; line < f.lines.size() && line < f.passTallest.size(); ++line) {
        LineFit& fit = f.lines[line];
        if (fit.state == Tallest::unknown) {
            fit.tallest = f.passTallest[line];
            fit.state = Tallest::known;
        }
    }
}

// The line's tallest text now, by looking at its cells.
int32_t lookUpTallest(TableDocument* doc, CellFitting& f, int32_t line) {
    if (f.passTallest.empty()) {
        if (f.passCost < 0) f.passCost = estimatePassCost(doc);
        f.lookWork += doc->columnCount;
        if (f.lookWork > f.passCost) {
            passOverAllCells(doc, f);
            return f.lines[static_cast<size_t>(line)].tallest;
        }
    }
    return tallestCellHeight(doc, line);
}

// The line's record, set up when the scope first meets it. Throws
// std::bad_alloc.
LineFit& touchLine(TableDocument* doc, CellFitting& f, int32_t line) {
    if (line == f.lastMet) return f.lines[static_cast<size_t>(line)];
    if (static_cast<size_t>(line) >= f.lines.size())
        f.lines.resize(std::max(static_cast<size_t>(line) + 1, f.lines.size() + f.lines.size() / 2));
    LineFit& fit = f.lines[static_cast<size_t>(line)];
    f.lastMet = line;
    if (fit.state != Tallest::untouched) return fit;
    fit.height = lineHeight(doc, line);
    if (line >= f.startLines) {
        fit.tallest = floorHeight(doc);
        fit.state = Tallest::known;
    } else if (static_cast<size_t>(line) < f.passTallest.size()) {
        fit.tallest = f.passTallest[static_cast<size_t>(line)];
        fit.state = Tallest::known;
    } else {
        fit.state = Tallest::unknown;
    }
    f.firstLine = std::min(f.firstLine, line);
    f.lastLine = std::max(f.lastLine, line);
    return fit;
}

bool insideTable(const TableDocument* doc, int32_t line, int32_t column) {
    return line >= 0 && column >= 0 && line < doc->lineCount && column < doc->columnCount;
}

void applyWidths(TableDocument* doc, const CellFitting& f) {
    const int32_t last = std::min(f.lastColumn, doc->columnCount - 1);
    int32_t first = -1;
    for (int32_t c = f.firstColumn; c <= last; ++c)
        if (f.widest[static_cast<size_t>(c)] > columnWidth(doc, c)) {
            first = c;
            break;
        }
    if (first < 0) return;
    // One entry gives back every edge the widths move; without it nothing
    // changes, as a width that cannot be recorded is not set.
    if (!recordColumnEdges(doc, first, doc->columnCount - 1)) return;
    int64_t oldEdge = first == 0 ? 0 : doc->columnRecords[static_cast<size_t>(first) - 1].rightEdge;
    int64_t edge = oldEdge;
    for (int32_t c = first; c < doc->columnCount; ++c) {
        ColumnRecord& record = doc->columnRecords[static_cast<size_t>(c)];
        int64_t width = int64_t{record.rightEdge} - oldEdge;
        oldEdge = record.rightEdge;
        if (c <= last) width = std::max<int64_t>(width, f.widest[static_cast<size_t>(c)]);
        edge = std::clamp<int64_t>(edge + width, 0, INT32_MAX);
        record.rightEdge = static_cast<int32_t>(edge);
    }
}

void applyHeights(TableDocument* doc, const CellFitting& f) {
    const int32_t last = std::min(f.lastLine, doc->lineCount - 1);
    int32_t first = -1;
    std::vector<int32_t> heights; // the new heights of lines first..last; -1 unchanged
    for (int32_t l = f.firstLine; l <= last; ++l) {
        const LineFit& fit = f.lines[static_cast<size_t>(l)];
        if (fit.state == Tallest::untouched || fit.height == lineHeight(doc, l)) continue;
        if (isRecordingUndo(doc)) {
            UndoBytesWriter w;
            w.putInt32(l);
            w.putInt32(lineHeight(doc, l));
            if (!recordUndoEntry(doc, tableundo::lineHeight, w.bytes.data(), w.size())) continue;
        }
        if (first < 0) first = l;
        heights.resize(static_cast<size_t>(l - first) + 1, -1);
        heights[static_cast<size_t>(l - first)] = fit.height;
    }
    if (first < 0) return;
    int64_t oldEdge = first == 0 ? 0 : doc->lineRecords[static_cast<size_t>(first) - 1].bottomEdge;
    int64_t edge = oldEdge;
    for (int32_t l = first; l < doc->lineCount; ++l) {
        LineRecord& record = doc->lineRecords[static_cast<size_t>(l)];
        int64_t height = int64_t{record.bottomEdge} - oldEdge;
        oldEdge = record.bottomEdge;
        const size_t at = static_cast<size_t>(l - first);
        if (at < heights.size() && heights[at] >= 0) height = heights[at];
        edge = std::clamp<int64_t>(edge + height, 0, INT32_MAX);
        record.bottomEdge = static_cast<int32_t>(edge);
    }
}

// True when a stored cell of height h leaves the line as it is: a text of
// the floor height in a line that began empty and met no cell yet, unless
// the line is too low for it. Such lines (a whole import of plain texts)
// need no record of their own; a later cell of the line finds it as it
// would have been recorded.
inline bool isLineLeftAsItIs(const TableDocument* doc, const CellFitting& f, int32_t line, int32_t h) {
    if (line < f.startLines || h > floorHeight(doc)) return false;
    if (static_cast<size_t>(line) < f.lines.size() && f.lines[static_cast<size_t>(line)].state != Tallest::untouched)
        return false;
    return std::max(h + 4, doc->minLineHeight) == lineHeight(doc, line);
}

// The line's part of a stored cell of height h. Throws std::bad_alloc.
void noteLineMeasured(TableDocument* doc, CellFitting& f, int32_t line, int32_t h) {
    if (isLineLeftAsItIs(doc, f, line, h)) return;
    LineFit& fit = touchLine(doc, f, line);
    if (fit.state == Tallest::known) fit.tallest = std::max(fit.tallest, h);
    const int32_t requiredHeight = std::max(h + 4, doc->minLineHeight);
    if (requiredHeight > fit.height) {
        fit.height = requiredHeight;
    } else if (requiredHeight < fit.height) {
        if (fit.state != Tallest::known) {
            fit.tallest = lookUpTallest(doc, f, line);
            fit.state = Tallest::known;
        }
        fit.height = fit.tallest + 4;
    }
}

// Longest text measured as plain: the plain part of a longer one ends
// within it (measureCellText).
constexpr int32_t kLongestPlainText = 253;

void takeAdvances(const TableDocument* doc, CellFitting& f) {
    for (int c = 0; c < 256; ++c)
        f.plainAdvances[c] = (c == 0 || c == '/' || c == '\r' || c == '\n') ? -1 : doc->charWidths[c].advance;
    f.advancesTaken = true;
}

// The width measureCellBytes gives a plain text, whose height is the floor
// height, or -1 for a text that has to be measured in full. Inline: it runs
// for every cell of a run.
inline int32_t plainWidth(const int32_t* advances, const char* bytes, int32_t length) {
    if (!bytes || length <= 0) return 0;
    if (length > kLongestPlainText) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    int32_t plain = 0;
    int32_t n = 0;
    for (; n + 4 <= length; n += 4) {
        const int32_t a = advances[p[n]], b = advances[p[n + 1]], c = advances[p[n + 2]], d = advances[p[n + 3]];
        if ((a | b | c | d) < 0) break; // the character that ends it is found below
        plain += a + b + c + d;
    }
    for (; n < length; ++n) {
        const int32_t advance = advances[p[n]];
        if (advance < 0) return p[n] == 0 ? plain : -1; // a NUL ends the text
        plain += advance;
    }
    return plain;
}

} // namespace

void beginCellFitting(TableDocument* doc) {
    if (!doc) return;
    if (!doc->fitting) {
        doc->fitting = new (std::nothrow) CellFitting;
        // Without memory for the state every cell is fitted as it is stored.
        if (!doc->fitting) return;
        doc->fitting->startLines = doc->lineCount;
    }
    ++doc->fitting->depth;
}

void endCellFitting(TableDocument* doc, int16_t redraw) {
    if (!doc || !doc->fitting) return;
    if (--doc->fitting->depth > 0) return;
    CellFitting* f = doc->fitting;
    doc->fitting = nullptr;
    const bool touched = f->lastColumn >= 0 || f->lastLine >= 0;
    try {
        if (f->lastColumn >= 0) applyWidths(doc, *f);
        if (f->lastLine >= 0) applyHeights(doc, *f);
    } catch (const std::bad_alloc&) {
        // The widths are set; heights that found no memory stay as they were.
    }
    delete f;
    if (!touched) return;
    requestScrollRangeUpdate(doc);
    if (redraw) invalidateTableArea(doc, nullptr);
}

bool isFittingDeferred(const TableDocument* doc) { return doc && doc->fitting; }

void dropCellFitting(TableDocument* doc) {
    if (!doc) return;
    delete doc->fitting;
    doc->fitting = nullptr;
}

void noteCellReplacing(TableDocument* doc, int32_t line, int32_t column) {
    CellFitting* f = doc->fitting;
    if (!f || !insideTable(doc, line, column)) return;
    // A line that came after the scope opened and met no cell yet is empty.
    const bool met =
        static_cast<size_t>(line) < f->lines.size() && f->lines[static_cast<size_t>(line)].state != Tallest::untouched;
    if (!met && line >= f->startLines) return;
    try {
        LineFit& fit = met ? f->lines[static_cast<size_t>(line)] : touchLine(doc, *f, line);
        // Only a text as tall as the tallest can take the tallest away.
        if (fit.state != Tallest::known || fit.tallest <= floorHeight(doc)) return;
        const char* old = cellTextAt(doc->cells[static_cast<size_t>(column)], line);
        if (!old) return;
        int32_t w = 0, h = 0;
        measureCellText(doc, old, &w, &h);
        if (h >= fit.tallest) fit.state = Tallest::unknown;
    } catch (const std::bad_alloc&) {
        // noteCellStored finds no record and fits the cell itself.
    }
}

void noteRunReplacing(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count) {
    const CellFitting* f = doc->fitting;
    if (!f || count <= 0) return;
    // A run below every line met, in lines that came after the scope
    // opened, replaces nothing (its lines rise).
    const int64_t firstLine = cells[0].line;
    if (firstLine >= f->startLines && firstLine >= static_cast<int64_t>(f->lines.size())) return;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t line = cells[j].line;
        // Lines that came after the scope opened and met no cell are empty.
        if (line >= f->startLines && (static_cast<size_t>(line) >= f->lines.size() ||
                                      f->lines[static_cast<size_t>(line)].state == Tallest::untouched))
            continue;
        noteCellReplacing(doc, line, column);
    }
}

bool noteCellStored(TableDocument* doc, int32_t line, int32_t column, const char* text) {
    if (!doc->fitting) return false;
    int32_t w = 0, h = 0;
    measureCellText(doc, text, &w, &h);
    return noteCellMeasured(doc, line, column, w, h);
}

bool noteCellMeasured(TableDocument* doc, int32_t line, int32_t column, int32_t w, int32_t h) {
    CellFitting* f = doc->fitting;
    if (!f || !insideTable(doc, line, column)) return false;
    try {
        const int32_t requiredWidth = std::max(w + 5, doc->minColumnWidth);
        if (static_cast<size_t>(column) >= f->widest.size())
            f->widest.resize(std::max(static_cast<size_t>(column) + 1, f->widest.size() + f->widest.size() / 2), -1);
        int32_t& widest = f->widest[static_cast<size_t>(column)];
        widest = std::max(widest, requiredWidth);
        f->firstColumn = std::min(f->firstColumn, column);
        f->lastColumn = std::max(f->lastColumn, column);
        noteLineMeasured(doc, *f, line, h);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const int32_t* fittingAdvances(TableDocument* doc) {
    CellFitting* f = doc->fitting;
    if (!f) return nullptr;
    if (!f->advancesTaken) takeAdvances(doc, *f);
    return f->plainAdvances;
}

int32_t noteRunStored(TableDocument* doc, int32_t column, const CellBytes* cells, int32_t count,
                      const int32_t* widths) {
    CellFitting* f = doc->fitting;
    if (!f || column < 0 || column >= doc->columnCount) return 0;
    int32_t widestText = -1; // the widest text's width
    int32_t done = 0;
    try {
        if (static_cast<size_t>(column) >= f->widest.size())
            f->widest.resize(std::max(static_cast<size_t>(column) + 1, f->widest.size() + f->widest.size() / 2), -1);
        if (!f->advancesTaken) takeAdvances(doc, *f);
        const int32_t* advances = f->plainAdvances;
        const int32_t floor = floorHeight(doc);
        const int32_t lines = doc->lineCount;
        for (; done < count; ++done) {
            const CellBytes& cell = cells[done];
            if (cell.line < 0 || cell.line >= lines) break;
            int32_t w = widths && widths[done] >= 0 ? widths[done] : plainWidth(advances, cell.bytes, cell.length);
            int32_t h = floor;
            if (w < 0) {
                int32_t measuredW = 0, measuredH = 0;
                measureCellBytes(doc, cell.bytes, cell.length, &measuredW, &measuredH);
                w = measuredW;
                h = measuredH;
            }
            if (!isLineLeftAsItIs(doc, *f, cell.line, h)) noteLineMeasured(doc, *f, cell.line, h);
            widestText = std::max(widestText, w);
        }
    } catch (const std::bad_alloc&) {
        // The cells from `done` on are fitted by the caller.
    }
    if (done > 0) {
        const int32_t widest = std::max(widestText + 5, doc->minColumnWidth);
        int32_t& noted = f->widest[static_cast<size_t>(column)];
        noted = std::max(noted, widest);
        f->firstColumn = std::min(f->firstColumn, column);
        f->lastColumn = std::max(f->lastColumn, column);
    }
    return done;
}

CellFittingScope::CellFittingScope(TableDocument* doc) { begin(doc); }

void CellFittingScope::begin(TableDocument* doc) {
    if (doc_ || !doc) return;
    doc_ = doc;
    beginCellFitting(doc);
}

CellFittingScope::~CellFittingScope() { end(0); }

void CellFittingScope::end(int16_t redraw) {
    if (!doc_) return;
    endCellFitting(doc_, redraw);
    doc_ = nullptr;
}
