// Sparse paged storage of the texts of one table column.
#include "table/cellstore.h"

#include <algorithm>
#include <new>
#include <vector>

#include "framework/base/memory.h"

namespace {

int32_t pageFirst(int32_t line) { return line & ~(kCellPageLines - 1); }

// Index of the first page whose first line is not below `first`.
int32_t lowerPage(const CellColumn& column, int32_t first) {
    const int32_t n = static_cast<int32_t>(column.pages.size());
    // Sequential access hits the page of the last lookup or the next one.
    const int32_t hint = column.lastPage;
    if (hint < n && column.pages[hint]->first == first) return hint;
    if (hint + 1 < n && column.pages[hint + 1]->first == first && column.pages[hint]->first < first) return hint + 1;
    if (n > 0 && column.pages[n - 1]->first < first) return n; // appending
    auto it = std::lower_bound(column.pages.begin(), column.pages.end(), first,
                               [](const std::unique_ptr<CellPage>& p, int32_t f) { return p->first < f; });
    return static_cast<int32_t>(it - column.pages.begin());
}

// The page holding `line`, or null.
CellPage* findPage(const CellColumn& column, int32_t line) {
    const int32_t first = pageFirst(line);
    const int32_t i = lowerPage(column, first);
    if (i >= static_cast<int32_t>(column.pages.size()) || column.pages[i]->first != first) return nullptr;
    column.lastPage = i;
    return column.pages[i].get();
}

void freePageTexts(CellPage& page) {
    for (char*& text : page.text) {
        freeMem(text);
        text = nullptr;
    }
    page.used = 0;
}

} // namespace

CellColumn::~CellColumn() { clearCells(*this); }

char* cellTextAt(const CellColumn& column, int32_t line) {
    if (line < 0) return nullptr;
    const CellPage* page = findPage(column, line);
    return page ? page->text[line - page->first] : nullptr;
}

char* replaceCellText(CellColumn& column, int32_t line, char* text) {
    const int32_t first = pageFirst(line);
    int32_t i = lowerPage(column, first);
    const bool present = i < static_cast<int32_t>(column.pages.size()) && column.pages[i]->first == first;
    if (!present) {
        if (!text) return nullptr;
        auto page = std::make_unique<CellPage>();
        page->first = first;
        page->used = 0;
        std::fill(std::begin(page->text), std::end(page->text), nullptr);
        column.pages.insert(column.pages.begin() + i, std::move(page));
    }
    column.lastPage = i;
    CellPage& page = *column.pages[i];
    char*& slot = page.text[line - first];
    char* old = slot;
    slot = text;
    page.used += (text ? 1 : 0) - (old ? 1 : 0);
    if (page.used == 0) {
        column.pages.erase(column.pages.begin() + i);
        column.lastPage = 0;
    }
    return old;
}

void truncateCells(CellColumn& column, int32_t lines) {
    if (lines <= 0) {
        clearCells(column);
        return;
    }
    while (!column.pages.empty()) {
        CellPage& page = *column.pages.back();
        if (page.first >= lines) {
            freePageTexts(page);
            column.pages.pop_back();
            continue;
        }
        for (int32_t k = lines - page.first; k < kCellPageLines; ++k) {
            if (!page.text[k]) continue;
            freeMem(page.text[k]);
            page.text[k] = nullptr;
            --page.used;
        }
        if (page.used == 0) column.pages.pop_back();
        break;
    }
    column.lastPage = 0;
}

void clearCells(CellColumn& column) {
    for (auto& page : column.pages) freePageTexts(*page);
    column.pages.clear();
    column.lastPage = 0;
}

const char* nextFilledCell(const CellColumn& column, int32_t* line) {
    const int32_t from = std::max(*line, 0);
    for (int32_t i = lowerPage(column, pageFirst(from)); i < static_cast<int32_t>(column.pages.size()); ++i) {
        const CellPage& page = *column.pages[i];
        for (int32_t k = std::max(from - page.first, 0); k < kCellPageLines; ++k) {
            if (page.text[k]) {
                *line = page.first + k;
                column.lastPage = i;
                return page.text[k];
            }
        }
    }
    return nullptr;
}

const char* previousFilledCell(const CellColumn& column, int32_t* line) {
    const int32_t from = *line;
    if (from < 0) return nullptr;
    int32_t i = lowerPage(column, pageFirst(from));
    if (i >= static_cast<int32_t>(column.pages.size()) || column.pages[i]->first != pageFirst(from)) --i;
    for (; i >= 0; --i) {
        const CellPage& page = *column.pages[i];
        for (int32_t k = std::min(from - page.first, kCellPageLines - 1); k >= 0; --k) {
            if (page.text[k]) {
                *line = page.first + k;
                return page.text[k];
            }
        }
    }
    return nullptr;
}

int64_t countFilledCells(const CellColumn& column) {
    int64_t n = 0;
    for (const auto& page : column.pages) n += page->used;
    return n;
}

namespace {

struct PlacedCell {
    int64_t line;
    char* text;
};

// Replaces the column's pages with new ones holding the cells (sorted by
// line); every page is made before the old ones go.
void rebuildPages(CellColumn& column, const std::vector<PlacedCell>& cells) {
    std::vector<std::unique_ptr<CellPage>> pages;
    for (const PlacedCell& cell : cells) {
        const int32_t start = pageFirst(static_cast<int32_t>(cell.line));
        if (pages.empty() || pages.back()->first != start) {
            auto page = std::make_unique<CellPage>();
            page->first = start;
            page->used = 0;
            std::fill(std::begin(page->text), std::end(page->text), nullptr);
            pages.push_back(std::move(page));
        }
        CellPage& page = *pages.back();
        page.text[cell.line - start] = cell.text;
        ++page.used;
    }
    // The old pages only point to texts that live on in the new ones.
    column.pages.swap(pages);
    column.lastPage = 0;
}

bool byLine(const PlacedCell& a, const PlacedCell& b) { return a.line < b.line; }

} // namespace

void moveCellLines(CellColumn& column, int32_t first, int32_t last, int32_t to) {
    if (last < first || to == first) return;
    const int64_t shift = int64_t{to} - first;
    const int64_t toLast = int64_t{last} + shift;
    std::vector<PlacedCell> moved, kept, dropped;
    for (const auto& page : column.pages)
        for (int32_t k = 0; k < kCellPageLines; ++k) {
            char* text = page->text[k];
            if (!text) continue;
            const int64_t line = int64_t{page->first} + k;
            if (line >= first && line <= last)
                moved.push_back({line + shift, text});
            else if (line >= to && line <= toLast)
                dropped.push_back({line, text});
            else
                kept.push_back({line, text});
        }
    std::vector<PlacedCell> all(moved.size() + kept.size());
    std::merge(moved.begin(), moved.end(), kept.begin(), kept.end(), all.begin(), byLine);
    rebuildPages(column, all);
    for (const PlacedCell& cell : dropped) freeMem(cell.text);
}

void permuteCellLines(CellColumn& column, int32_t first, int32_t last, const int32_t* newPlace) {
    if (last <= first) return;
    std::vector<PlacedCell> all;
    bool inside = false;
    for (const auto& page : column.pages)
        for (int32_t k = 0; k < kCellPageLines; ++k) {
            char* text = page->text[k];
            if (!text) continue;
            const int64_t line = int64_t{page->first} + k;
            const bool moves = line >= first && line <= last;
            inside = inside || moves;
            all.push_back({moves ? newPlace[line - first] : line, text});
        }
    if (!inside) return;
    std::sort(all.begin(), all.end(), byLine);
    rebuildPages(column, all);
}

void clearCellLines(CellColumn& column, int32_t first, int32_t last) {
    if (last < first) return;
    std::vector<PlacedCell> kept, dropped;
    for (const auto& page : column.pages)
        for (int32_t k = 0; k < kCellPageLines; ++k) {
            char* text = page->text[k];
            if (!text) continue;
            const int64_t line = int64_t{page->first} + k;
            (line >= first && line <= last ? dropped : kept).push_back({line, text});
        }
    if (dropped.empty()) return;
    rebuildPages(column, kept);
    for (const PlacedCell& cell : dropped) freeMem(cell.text);
}
