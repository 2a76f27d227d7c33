// Sparse paged storage of the texts of one table column.
#include "table/cellstore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "framework/base/memory.h"

namespace {

int32_t pageFirst(int32_t line) { return line & ~(kCellPageLines - 1); }

uint32_t bitOf(int32_t k) { return uint32_t{1} << k; }

// A page without texts (room for one), or std::bad_alloc.
std::unique_ptr<CellPage> newPage(int32_t first) {
    // Slots are read only where their bits say so: they start unset.
    std::unique_ptr<CellPage> page(new CellPage);
    page->first = first;
    page->used = 0;
    page->filled = 0;
    page->inlineText = 0;
    page->capacity = 1;
    page->slots.reset(new CellSlot[1]);
    return page;
}

// The place of line k's slot among the packed slots.
int32_t rankOf(const CellPage& page, int32_t k) { return std::popcount(page.filled & (bitOf(k) - 1)); }

// Line k's slot; the line must be filled.
CellSlot& slotAt(const CellPage& page, int32_t k) { return page.slots[rankOf(page, k)]; }

// Room for one more slot, or std::bad_alloc (the page unchanged).
void makeRoom(CellPage& page) {
    if (page.used < page.capacity) return;
    const int32_t capacity = std::min(page.capacity * 2, kCellPageLines);
    std::unique_ptr<CellSlot[]> slots(new CellSlot[static_cast<size_t>(capacity)]);
    std::memcpy(slots.get(), page.slots.get(), sizeof(CellSlot) * static_cast<size_t>(page.used));
    page.slots = std::move(slots);
    page.capacity = capacity;
}

char* slotText(CellPage& page, int32_t k) {
    if (!(page.filled & bitOf(k))) return nullptr;
    CellSlot& slot = slotAt(page, k);
    return (page.inlineText & bitOf(k)) ? slot.bytes : slot.block;
}

// A filled slot ready to be put into a page.
struct SlotValue {
    CellSlot slot;
    bool inlineText;
};

// The slot value of a copy of the bytes: in place when short, else in a
// block of its own (std::bad_alloc when that cannot be had).
SlotValue slotOfBytes(const char* bytes, int32_t length) {
    SlotValue value{};
    if (length < kInlineCellBytes) {
        std::memcpy(value.slot.bytes, bytes, static_cast<size_t>(length));
        value.slot.bytes[length] = '\0';
        value.inlineText = true;
        return value;
    }
    char* block = length < INT32_MAX ? static_cast<char*>(allocMem(length + 1)) : nullptr;
    if (!block) throw std::bad_alloc();
    std::memcpy(block, bytes, static_cast<size_t>(length));
    block[length] = '\0';
    value.slot.block = block;
    value.inlineText = false;
    return value;
}

void freeSlotValue(const SlotValue& value) {
    if (!value.inlineText) freeMem(value.slot.block);
}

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
    int32_t r = 0;
    for (uint32_t left = page.filled; left; left &= left - 1, ++r)
        if (!(page.inlineText & bitOf(std::countr_zero(left)))) freeMem(page.slots[r].block);
    page.filled = page.inlineText = 0;
    page.used = 0;
}

// Empties slot k, freeing its block; the later slots close up.
void emptySlot(CellPage& page, int32_t k) {
    if (!(page.filled & bitOf(k))) return;
    const int32_t r = rankOf(page, k);
    if (!(page.inlineText & bitOf(k))) freeMem(page.slots[r].block);
    std::memmove(&page.slots[r], &page.slots[r + 1], sizeof(CellSlot) * static_cast<size_t>(page.used - r - 1));
    page.filled &= ~bitOf(k);
    page.inlineText &= ~bitOf(k);
    --page.used;
}

// Fills the empty line k with the value; the page has room for it.
void fillSlot(CellPage& page, int32_t k, const CellSlot& slot, bool inlineText) {
    const int32_t r = rankOf(page, k);
    std::memmove(&page.slots[r + 1], &page.slots[r], sizeof(CellSlot) * static_cast<size_t>(page.used - r));
    page.slots[r] = slot;
    page.filled |= bitOf(k);
    if (inlineText) page.inlineText |= bitOf(k);
    ++page.used;
}

// Puts the value (or, with null, nothing) into the line's slot, freeing the
// text there. Throws std::bad_alloc when a new page cannot be had; the value
// is then still the caller's.
char* putSlot(CellColumn& column, int32_t line, const SlotValue* value) {
    const int32_t first = pageFirst(line);
    const int32_t i = lowerPage(column, first);
    const bool present = i < static_cast<int32_t>(column.pages.size()) && column.pages[i]->first == first;
    if (!present) {
        if (!value) return nullptr;
        column.pages.insert(column.pages.begin() + i, newPage(first));
    }
    column.lastPage = i;
    CellPage& page = *column.pages[i];
    const int32_t k = line - first;
    if (!value) {
        emptySlot(page, k);
        if (page.used == 0) {
            column.pages.erase(column.pages.begin() + i);
            column.lastPage = 0;
        }
        return nullptr;
    }
    // The room is made before the old text goes: a failure changes nothing.
    if (!(page.filled & bitOf(k))) makeRoom(page);
    emptySlot(page, k);
    fillSlot(page, k, value->slot, value->inlineText);
    return slotText(page, k);
}

} // namespace

CellColumn::~CellColumn() { clearCells(*this); }

char* cellTextAt(const CellColumn& column, int32_t line) {
    if (line < 0) return nullptr;
    CellPage* page = findPage(column, line);
    return page ? slotText(*page, line - page->first) : nullptr;
}

char* storeCellBytes(CellColumn& column, int32_t line, const char* bytes, int32_t length) {
    if (!bytes) return putSlot(column, line, nullptr);
    // The copy is made first: the bytes may be the cell's own text.
    const SlotValue value = slotOfBytes(bytes, std::max(length, 0));
    try {
        return putSlot(column, line, &value);
    } catch (const std::bad_alloc&) {
        freeSlotValue(value);
        throw;
    }
}

char* replaceCellText(CellColumn& column, int32_t line, char* text) {
    if (line < 0) throw std::bad_alloc(); // no slot: the text stays the caller's
    CellPage* page = findPage(column, line);
    const int32_t k = line - pageFirst(line);
    const bool filled = page && (page->filled & bitOf(k));
    const bool oldInline = filled && (page->inlineText & bitOf(k));
    // The old text goes to the caller as a block of its own.
    char* old = nullptr;
    if (oldInline) {
        const size_t length = std::strlen(slotAt(*page, k).bytes);
        old = static_cast<char*>(allocMem(static_cast<int32_t>(length) + 1));
        if (!old) throw std::bad_alloc();
        std::memcpy(old, slotAt(*page, k).bytes, length + 1);
    } else if (filled) {
        // Taken out of the slot, marked in place so that emptying it frees
        // nothing.
        old = slotAt(*page, k).block;
        page->inlineText |= bitOf(k);
        emptySlot(*page, k);
    }
    SlotValue value{};
    value.slot.block = text;
    const size_t length = text ? std::strlen(text) : 0;
    value.inlineText = text && length < static_cast<size_t>(kInlineCellBytes);
    if (value.inlineText) std::memcpy(value.slot.bytes, text, length + 1);
    // A page is only made for a cell that was empty: nothing to put back.
    putSlot(column, line, text ? &value : nullptr);
    if (value.inlineText) freeMem(text);
    return old;
}

MovedText takeCellText(CellColumn& column, int32_t line) {
    MovedText taken;
    CellPage* page = line < 0 ? nullptr : findPage(column, line);
    const int32_t k = line - pageFirst(line);
    if (!page || !(page->filled & bitOf(k))) return taken;
    taken.slot = slotAt(*page, k);
    taken.filled = true;
    taken.inlineText = (page->inlineText & bitOf(k)) != 0;
    // Marked in place, so that emptying the slot frees nothing.
    page->inlineText |= bitOf(k);
    putSlot(column, line, nullptr);
    return taken;
}

void placeCellText(CellColumn& column, int32_t line, MovedText* text) {
    if (!text->filled) {
        putSlot(column, line, nullptr);
        return;
    }
    const SlotValue value{text->slot, text->inlineText};
    putSlot(column, line, &value);
    *text = MovedText{};
}

void freeMovedText(MovedText* text) {
    if (text->filled && !text->inlineText) freeMem(text->slot.block);
    *text = MovedText{};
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
        for (int32_t k = lines - page.first; k < kCellPageLines; ++k) emptySlot(page, k);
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
        CellPage& page = *column.pages[i];
        const int32_t skip = std::max(from - page.first, 0);
        const uint32_t left = skip >= kCellPageLines ? 0 : page.filled >> skip << skip;
        if (!left) continue;
        const int32_t k = std::countr_zero(left);
        *line = page.first + k;
        column.lastPage = i;
        return slotText(page, k);
    }
    return nullptr;
}

const char* previousFilledCell(const CellColumn& column, int32_t* line) {
    const int32_t from = *line;
    if (from < 0) return nullptr;
    int32_t i = lowerPage(column, pageFirst(from));
    if (i >= static_cast<int32_t>(column.pages.size()) || column.pages[i]->first != pageFirst(from)) --i;
    for (; i >= 0; --i) {
        CellPage& page = *column.pages[i];
        const int32_t top = std::min(from - page.first, kCellPageLines - 1);
        const uint32_t below = top == kCellPageLines - 1 ? page.filled : page.filled & (bitOf(top + 1) - 1);
        if (!below) continue;
        const int32_t k = 31 - std::countl_zero(below);
        *line = page.first + k;
        return slotText(page, k);
    }
    return nullptr;
}

int64_t getCellColumnBytes(const CellColumn& column) {
    int64_t bytes = static_cast<int64_t>(column.pages.capacity() * sizeof(column.pages[0]));
    for (const auto& page : column.pages)
        bytes += static_cast<int64_t>(sizeof(CellPage) + sizeof(CellSlot) * static_cast<size_t>(page->capacity));
    return bytes;
}

int64_t countFilledCells(const CellColumn& column) {
    int64_t n = 0;
    for (const auto& page : column.pages) n += page->used;
    return n;
}

namespace {

struct PlacedCell {
    int64_t line;
    SlotValue value;
};

// Replaces the column's pages with new ones holding the cells (sorted by
// line); every page is made before the old ones go.
void rebuildPages(CellColumn& column, const std::vector<PlacedCell>& cells) {
    std::vector<std::unique_ptr<CellPage>> pages;
    for (const PlacedCell& cell : cells) {
        const int32_t start = pageFirst(static_cast<int32_t>(cell.line));
        if (pages.empty() || pages.back()->first != start) pages.push_back(newPage(start));
        CellPage& page = *pages.back();
        const int32_t k = static_cast<int32_t>(cell.line - start);
        makeRoom(page);
        fillSlot(page, k, cell.value.slot, cell.value.inlineText);
    }
    // The old pages only hold texts that live on in the new ones.
    column.pages.swap(pages);
    column.lastPage = 0;
}

bool byLine(const PlacedCell& a, const PlacedCell& b) { return a.line < b.line; }

// Calls visit(line, value) for every filled cell, in line order.
template <typename Visit>
void forEachCell(const CellColumn& column, Visit visit) {
    for (const auto& page : column.pages) {
        int32_t r = 0;
        for (uint32_t left = page->filled; left; left &= left - 1, ++r) {
            const int32_t k = std::countr_zero(left);
            visit(int64_t{page->first} + k, SlotValue{page->slots[r], (page->inlineText & bitOf(k)) != 0});
        }
    }
}

} // namespace

void moveCellLines(CellColumn& column, int32_t first, int32_t last, int32_t to) {
    if (last < first || to == first) return;
    const int64_t shift = int64_t{to} - first;
    const int64_t toLast = int64_t{last} + shift;
    std::vector<PlacedCell> moved, kept, dropped;
    forEachCell(column, [&](int64_t line, const SlotValue& value) {
        if (line >= first && line <= last)
            moved.push_back({line + shift, value});
        else if (line >= to && line <= toLast)
            dropped.push_back({line, value});
        else
            kept.push_back({line, value});
    });
    std::vector<PlacedCell> all(moved.size() + kept.size());
    std::merge(moved.begin(), moved.end(), kept.begin(), kept.end(), all.begin(), byLine);
    rebuildPages(column, all);
    for (const PlacedCell& cell : dropped) freeSlotValue(cell.value);
}

void permuteCellLines(CellColumn& column, int32_t first, int32_t last, const int32_t* newPlace) {
    if (last <= first) return;
    std::vector<PlacedCell> all;
    bool inside = false;
    forEachCell(column, [&](int64_t line, const SlotValue& value) {
        const bool moves = line >= first && line <= last;
        inside = inside || moves;
        all.push_back({moves ? newPlace[line - first] : line, value});
    });
    if (!inside) return;
    std::sort(all.begin(), all.end(), byLine);
    rebuildPages(column, all);
}

void clearCellLines(CellColumn& column, int32_t first, int32_t last) {
    if (last < first) return;
    std::vector<PlacedCell> kept, dropped;
    forEachCell(column, [&](int64_t line, const SlotValue& value) {
        (line >= first && line <= last ? dropped : kept).push_back({line, value});
    });
    if (dropped.empty()) return;
    rebuildPages(column, kept);
    for (const PlacedCell& cell : dropped) freeSlotValue(cell.value);
}
