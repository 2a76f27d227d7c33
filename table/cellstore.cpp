// Sparse paged storage of the texts of one table column.
#include "table/cellstore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "framework/base/memory.h"
#include "platform/os/largeblock.h"
#include "table/roundtriptext.h"

namespace {

// The largest chunk of a column's arena from the heap, in units (64 KiB).
constexpr int64_t kMaxChunkUnits = 8192;
// A large chunk, in units: taken when the column holds this many already.
constexpr int64_t kLargeChunkUnits = static_cast<int64_t>(os::kLargeBlockBytes / sizeof(CellUnit));
// Texts of at most this many bytes fit one unit with their NUL.
constexpr int32_t kUnitText = 7;

// Global: the texts of the number cells being read, per thread, written in
// turn (see kNumberTexts in the header).
thread_local char tNumberTexts[kNumberTexts][kMaxRoundTripText + 1];
thread_local int32_t tNextNumberText = 0;

char* nextNumberText() {
    char* text = tNumberTexts[tNextNumberText];
    tNextNumberText = (tNextNumberText + 1) % kNumberTexts;
    return text;
}

char* numberText(double value) {
    char* text = nextNumberText();
    writeRoundTripNumber(value, text);
    return text;
}

// The set bits of a page's mask, without a call into the compiler's library
// where the target has no instruction for it.
int32_t countBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int32_t>((x * 0x01010101u) >> 24);
}

int32_t pageFirst(int32_t line) { return line & ~(kCellPageLines - 1); }

uint32_t bitOf(int32_t k) { return uint32_t{1} << k; }

// Room for one more item, grown geometrically (std::bad_alloc with the
// vector unchanged), so that the insertion after it cannot fail.
template <typename T>
void roomForOneMore(std::vector<T>& items) {
    if (items.size() == items.capacity()) items.reserve(std::max<size_t>(1, items.capacity() * 2));
}

// --- The arena of a column's units.

int64_t unitsOfClass(int32_t sizeClass) { return int64_t{1} << sizeClass; }

int32_t classFor(int32_t units) {
    int32_t sizeClass = 0;
    while (unitsOfClass(sizeClass) < units) ++sizeClass;
    return sizeClass;
}

// The size class of a page's run, and whether the run is its own.
constexpr int32_t kOwnRun = 16;
int32_t classOf(const CellPage& page) { return page.sizeClass & (kOwnRun - 1); }

void giveRun(CellArena& arena, CellUnit* run, int32_t sizeClass) {
    run->next = arena.free[sizeClass];
    arena.free[sizeClass] = run;
}

// Gives a page's run back: to the arena, or to the heap when it is its own.
void givePageRun(std::unique_ptr<CellArena>& arena, const CellPage& page) {
    if (page.sizeClass & kOwnRun)
        delete[] page.units;
    else
        giveRun(*arena, page.units, classOf(page));
}

// The untouched rest of the last chunk goes to the free lists.
void retireFresh(CellArena& arena) {
    for (int32_t c = CellArena::kClasses - 1; c >= 0; --c)
        while (arena.freshUnits >= unitsOfClass(c)) {
            giveRun(arena, arena.fresh, c);
            arena.fresh += unitsOfClass(c);
            arena.freshUnits -= unitsOfClass(c);
        }
    arena.fresh = nullptr;
}

// A run of 1 << sizeClass units, or std::bad_alloc (the arena unchanged).
CellUnit* takeArenaRun(CellArena& arena, int32_t sizeClass) {
    if (CellUnit* run = arena.free[sizeClass]) {
        arena.free[sizeClass] = run->next;
        return run;
    }
    const int64_t units = unitsOfClass(sizeClass);
    if (arena.freshUnits < units) {
        // Chunks double from 16 bytes up to 64 KiB: a column of a few cells stays small,
        // a long one needs few chunks.
        int64_t size = std::max(units, std::clamp<int64_t>(arena.totalUnits, 2, kMaxChunkUnits));
        roomForOneMore(arena.chunks);
        CellChunk chunk;
        if (arena.totalUnits >= kLargeChunkUnits && units <= kLargeChunkUnits) {
            // Few allocations for a long column; trimCellColumn gives the untouched rest back.
            chunk = CellChunk(static_cast<CellUnit*>(os::allocLargeBlock()), CellChunkRelease{true});
            if (chunk) size = kLargeChunkUnits;
        }
        if (!chunk) chunk = CellChunk(new CellUnit[static_cast<size_t>(size)]);
        retireFresh(arena);
        arena.fresh = chunk.get();
        arena.freshUnits = size;
        arena.totalUnits += size;
        arena.chunks.push_back(std::move(chunk));
    }
    CellUnit* run = arena.fresh;
    arena.fresh += units;
    arena.freshUnits -= units;
    return run;
}

// A run for a page, its own (the column's only page) or from the arena, made
// when needed; the class comes back with kOwnRun for an own run. Throws
// std::bad_alloc (nothing changed but a new empty arena).
CellUnit* takeRun(std::unique_ptr<CellArena>& arena, int32_t* sizeClass, bool own) {
    if (own) {
        CellUnit* run = new CellUnit[static_cast<size_t>(unitsOfClass(*sizeClass))];
        *sizeClass |= kOwnRun;
        return run;
    }
    if (!arena) arena = std::make_unique<CellArena>();
    return takeArenaRun(*arena, *sizeClass);
}

// --- Pages.

int32_t unitsOfKind(uint8_t kind) { return kind == cellkind::wideText ? 2 : 1; }

int32_t usedUnits(const CellPage& page) { return countBits(page.filled) + countBits(page.wide); }

// Where line k's units start among the packed units.
int32_t unitsBefore(const CellPage& page, int32_t k) {
    const uint32_t below = bitOf(k) - 1;
    return countBits(page.filled & below) + countBits(page.wide & below);
}

// The kind of the filled line k.
uint8_t kindAt(const CellPage& page, int32_t k) {
    const uint32_t bit = bitOf(k);
    if (page.wide & bit) return cellkind::wideText;
    if (page.number & bit) return cellkind::number;
    if (page.block & bit) return cellkind::block;
    return cellkind::shortText;
}

CellValue valueAt(const CellPage& page, int32_t k) {
    CellValue value{};
    value.kind = kindAt(page, k);
    std::memcpy(value.units, page.units + unitsBefore(page, k), sizeof(CellUnit) * unitsOfKind(value.kind));
    return value;
}

char* textOf(const CellPage& page, int32_t k) {
    if (!(page.filled & bitOf(k))) return nullptr;
    CellUnit* unit = page.units + unitsBefore(page, k);
    switch (kindAt(page, k)) {
        case cellkind::number: return numberText(unit->number);
        case cellkind::block: return unit->block;
        default: return reinterpret_cast<char*>(unit);
    }
}

// Makes *value the value of a copy of the bytes: a number, in place, or in
// a block of its own (std::bad_alloc, *value unchanged, when that cannot be
// had). Written field by field into its place, which a fill of many cells
// reads back at once.
void makeValueOfBytes(CellValue* value, const char* bytes, int32_t length, const int32_t* advances = nullptr,
                      int32_t* width = nullptr) {
    double number = 0.0;
    if (length > kUnitText && (advances ? readRoundTripNumberWidth(bytes, length, &number, advances, width)
                                        : readRoundTripNumber(bytes, length, &number))) {
        value->units[0].number = number;
        value->kind = cellkind::number;
    } else if (length < kInlineCellBytes) {
        // A text of 8 bytes or more runs on into the second unit.
        char* place = reinterpret_cast<char*>(value->units);
        std::memcpy(place, bytes, static_cast<size_t>(length));
        place[length] = '\0';
        value->kind = length > kUnitText ? cellkind::wideText : cellkind::shortText;
    } else {
        char* block = length < INT32_MAX ? static_cast<char*>(allocMem(length + 1)) : nullptr;
        if (!block) throw std::bad_alloc();
        std::memcpy(block, bytes, static_cast<size_t>(length));
        block[length] = '\0';
        value->units[0].block = block;
        value->kind = cellkind::block;
    }
}

CellValue valueOfBytes(const char* bytes, int32_t length) {
    CellValue value{};
    makeValueOfBytes(&value, bytes, length);
    return value;
}

void freeValue(const CellValue& value) {
    if (value.kind == cellkind::block) freeMem(value.units[0].block);
}

// Room for `units` units, or std::bad_alloc (the page unchanged).
void growPage(CellColumn& column, CellPage& page, int32_t units) {
    if (units <= unitsOfClass(classOf(page))) return;
    int32_t sizeClass = classFor(units);
    CellUnit* run = takeRun(column.arena, &sizeClass, !column.arena && column.pages.size() == 1);
    std::memcpy(run, page.units, sizeof(CellUnit) * static_cast<size_t>(usedUnits(page)));
    givePageRun(column.arena, page);
    page.units = run;
    page.sizeClass = sizeClass;
}

// Empties line k, freeing its block; the later units close up.
void emptyLine(CellPage& page, int32_t k) {
    const uint32_t bit = bitOf(k);
    if (!(page.filled & bit)) return;
    const int32_t at = unitsBefore(page, k);
    const int32_t n = unitsOfKind(kindAt(page, k));
    if (page.block & bit) freeMem(page.units[at].block);
    const int32_t after = usedUnits(page) - at - n;
    if (after > 0) std::memmove(page.units + at, page.units + at + n, sizeof(CellUnit) * static_cast<size_t>(after));
    page.filled &= ~bit;
    page.wide &= ~bit;
    page.number &= ~bit;
    page.block &= ~bit;
}

// Fills the empty line k with the value; the page has room for it.
void fillLine(CellPage& page, int32_t k, const CellValue& value) {
    const uint32_t bit = bitOf(k);
    const int32_t at = unitsBefore(page, k);
    const int32_t n = unitsOfKind(value.kind);
    const int32_t after = usedUnits(page) - at;
    if (after > 0) std::memmove(page.units + at + n, page.units + at, sizeof(CellUnit) * static_cast<size_t>(after));
    page.units[at] = value.units[0];
    if (n == 2) page.units[at + 1] = value.units[1];
    page.filled |= bit;
    if (value.kind == cellkind::wideText) page.wide |= bit;
    if (value.kind == cellkind::number) page.number |= bit;
    if (value.kind == cellkind::block) page.block |= bit;
}

void freePageTexts(CellPage& page) {
    for (uint32_t left = page.filled & page.block; left; left &= left - 1)
        freeMem(page.units[unitsBefore(page, std::countr_zero(left))].block);
    page.filled = page.wide = page.number = page.block = 0;
}

// Removes page i, whose texts are gone.
void dropPage(CellColumn& column, int32_t i) {
    CellPage& page = column.pages[static_cast<size_t>(i)];
    givePageRun(column.arena, page);
    column.pages.erase(column.pages.begin() + i);
    column.lastPage = 0;
    if (column.pages.empty()) column.arena.reset();
}

// Index of the first page whose first line is not below `first`.
int32_t lowerPage(const CellColumn& column, int32_t first) {
    const int32_t n = static_cast<int32_t>(column.pages.size());
    // Sequential access hits the page of the last lookup or the next one.
    const int32_t hint = column.lastPage;
    if (hint < n && column.pages[hint].first == first) return hint;
    if (hint + 1 < n && column.pages[hint + 1].first == first && column.pages[hint].first < first) return hint + 1;
    if (n > 0 && column.pages[n - 1].first < first) return n; // appending
    auto it = std::lower_bound(column.pages.begin(), column.pages.end(), first,
                               [](const CellPage& p, int32_t f) { return p.first < f; });
    return static_cast<int32_t>(it - column.pages.begin());
}

// The page holding `line`, or null.
CellPage* findPage(const CellColumn& column, int32_t line) {
    const int32_t first = pageFirst(line);
    const int32_t i = lowerPage(column, first);
    if (i >= static_cast<int32_t>(column.pages.size()) || column.pages[i].first != first) return nullptr;
    column.lastPage = i;
    return const_cast<CellPage*>(&column.pages[i]);
}

// Puts the value (or, with null, nothing) into the line, freeing the text
// there, and answers the page and line k it went to (null for an emptied
// cell). Throws std::bad_alloc when room cannot be had; the column is then
// unchanged and the value still the caller's.
CellPage* putValue(CellColumn& column, int32_t line, const CellValue* value, int32_t* k) {
    const int32_t first = pageFirst(line);
    const int32_t i = lowerPage(column, first);
    const int32_t n = static_cast<int32_t>(column.pages.size());
    *k = line - first;
    if (i >= n || column.pages[i].first != first) {
        if (!value) return nullptr;
        int32_t sizeClass = classFor(unitsOfKind(value->kind));
        // A page that follows a page on the column's end, as a fill line by
        // line makes them, gets the room the one before it needed.
        if (i == n && n > 0 && column.pages[n - 1].first == first - kCellPageLines)
            sizeClass = std::max(sizeClass, classFor(usedUnits(column.pages[n - 1])));
        roomForOneMore(column.pages);
        CellUnit* units = takeRun(column.arena, &sizeClass, n == 0 && !column.arena);
        column.pages.insert(column.pages.begin() + i, CellPage{first, 0, 0, 0, 0, sizeClass, units});
    }
    column.lastPage = i;
    CellPage& page = column.pages[i];
    if (!value) {
        emptyLine(page, *k);
        if (page.filled == 0) dropPage(column, i);
        return nullptr;
    }
    // The room is made before the old text goes: a failure changes nothing.
    const int32_t old = (page.filled & bitOf(*k)) ? unitsOfKind(kindAt(page, *k)) : 0;
    growPage(column, page, usedUnits(page) - old + unitsOfKind(value->kind));
    emptyLine(page, *k);
    fillLine(page, *k, *value);
    return &page;
}

// Stores the cells of one page's lines (rising) in one pass when the page is
// new or its filled lines all lie before them; false, with nothing changed,
// when they have to go cell by cell. Throws std::bad_alloc (nothing changed).
bool appendPageCells(CellColumn& column, int32_t first, const CellBytes* cells, int32_t count,
                     const RunWidths& widths) {
    const int32_t i = lowerPage(column, first);
    const int32_t n = static_cast<int32_t>(column.pages.size());
    const bool exists = i < n && column.pages[i].first == first;
    if (exists && (column.pages[i].filled >> (cells[0].line - first)) != 0) return false;
    CellValue values[kCellPageLines];
    int32_t lineOf[kCellPageLines];
    int32_t made = 0, units = 0;
    try {
        for (int32_t j = 0; j < count; ++j) {
            // Emptying a line past the filled ones changes nothing.
            if (cells[j].length <= 0 || !cells[j].bytes) continue;
            makeValueOfBytes(&values[made], cells[j].bytes, cells[j].length, widths.advances,
                             widths.advances ? widths.widths + j : nullptr);
            units += unitsOfKind(values[made].kind);
            lineOf[made] = cells[j].line - first;
            ++made;
        }
        if (made == 0) return true;
        if (exists) {
            growPage(column, column.pages[i], usedUnits(column.pages[i]) + units);
        } else {
            int32_t sizeClass = classFor(units);
            if (i == n && n > 0 && column.pages[n - 1].first == first - kCellPageLines)
                sizeClass = std::max(sizeClass, classFor(usedUnits(column.pages[n - 1])));
            roomForOneMore(column.pages);
            CellUnit* run = takeRun(column.arena, &sizeClass, n == 0 && !column.arena);
            column.pages.insert(column.pages.begin() + i, CellPage{first, 0, 0, 0, 0, sizeClass, run});
        }
    } catch (const std::bad_alloc&) {
        for (int32_t m = 0; m < made; ++m) freeValue(values[m]);
        throw;
    }
    column.lastPage = i;
    CellPage& page = column.pages[i];
    CellUnit* at = page.units + usedUnits(page);
    // The masks are gathered apart: the units written cannot touch them.
    uint32_t filled = 0, wide = 0, number = 0, block = 0;
    for (int32_t m = 0; m < made; ++m) {
        const CellValue& value = values[m];
        const uint32_t bit = bitOf(lineOf[m]);
        *at++ = value.units[0];
        filled |= bit;
        if (value.kind == cellkind::wideText) {
            *at++ = value.units[1];
            wide |= bit;
        }
        if (value.kind == cellkind::number) number |= bit;
        if (value.kind == cellkind::block) block |= bit;
    }
    page.filled |= filled;
    page.wide |= wide;
    page.number |= number;
    page.block |= block;
    return true;
}

} // namespace

void CellChunkRelease::operator()(CellUnit* units) const {
    if (large)
        os::freeLargeBlock(units);
    else
        delete[] units;
}

CellColumn::CellColumn(CellColumn&& other) noexcept
    : pages(std::move(other.pages)), arena(std::move(other.arena)), lastPage(0) {
    other.pages.clear();
    other.lastPage = 0;
}

CellColumn& CellColumn::operator=(CellColumn&& other) noexcept {
    if (this == &other) return *this;
    clearCells(*this);
    pages = std::move(other.pages);
    arena = std::move(other.arena);
    other.pages.clear();
    lastPage = other.lastPage = 0;
    return *this;
}

CellColumn::~CellColumn() { clearCells(*this); }

char* cellTextAt(const CellColumn& column, int32_t line) {
    if (line < 0) return nullptr;
    CellPage* page = findPage(column, line);
    return page ? textOf(*page, line - page->first) : nullptr;
}

char* storeCellBytes(CellColumn& column, int32_t line, const char* bytes, int32_t length) {
    int32_t k = 0;
    if (!bytes) {
        putValue(column, line, nullptr, &k);
        return nullptr;
    }
    length = std::max(length, 0);
    // The copy is made first: the bytes may be the cell's own text.
    const CellValue value = valueOfBytes(bytes, length);
    char* shown = nullptr;
    if (value.kind == cellkind::number) {
        // The number's text is these very bytes.
        shown = nextNumberText();
        std::memcpy(shown, bytes, static_cast<size_t>(length));
        shown[length] = '\0';
    }
    CellPage* page = nullptr;
    try {
        page = putValue(column, line, &value, &k);
    } catch (const std::bad_alloc&) {
        freeValue(value);
        throw;
    }
    return shown ? shown : textOf(*page, k);
}

void storeCellRun(CellColumn& column, const CellBytes* cells, int32_t count, int32_t* stored, RunWidths widths) {
    *stored = 0;
    if (widths.advances)
        for (int32_t j = 0; j < count; ++j) widths.widths[j] = -1;
    for (int32_t j = 0; j < count;) {
        const int32_t first = pageFirst(cells[j].line);
        int32_t end = j + 1;
        while (end < count && cells[end].line > cells[end - 1].line && pageFirst(cells[end].line) == first) ++end;
        RunWidths pageWidths = widths;
        if (widths.advances) pageWidths.widths += j;
        if (!appendPageCells(column, first, cells + j, end - j, pageWidths))
            for (int32_t m = j; m < end; ++m, ++*stored)
                storeCellBytes(column, cells[m].line, cells[m].length > 0 ? cells[m].bytes : nullptr, cells[m].length);
        j = end;
        *stored = end;
    }
}

char* replaceCellText(CellColumn& column, int32_t line, char* text) {
    if (line < 0) throw std::bad_alloc(); // no slot: the text stays the caller's
    CellPage* page = findPage(column, line);
    const int32_t k = line - pageFirst(line);
    const bool filled = page && (page->filled & bitOf(k));
    // The old text goes to the caller as a block of its own.
    char* old = nullptr;
    const bool oldBlock = filled && (page->block & bitOf(k));
    if (oldBlock) {
        old = page->units[unitsBefore(*page, k)].block;
    } else if (filled) {
        const char* shown = textOf(*page, k);
        const size_t length = std::strlen(shown);
        old = static_cast<char*>(allocMem(static_cast<int32_t>(length) + 1));
        if (!old) throw std::bad_alloc();
        std::memcpy(old, shown, length + 1);
    }
    CellValue value{};
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (text && length > kUnitText && readRoundTripNumber(text, length, &value.units[0].number)) {
        value.kind = cellkind::number;
    } else if (text && length < kInlineCellBytes) {
        std::memcpy(reinterpret_cast<char*>(value.units), text, static_cast<size_t>(length) + 1);
        value.kind = length > kUnitText ? cellkind::wideText : cellkind::shortText;
    } else {
        value.units[0].block = text;
        value.kind = cellkind::block;
    }
    // The old block is the caller's now: emptying the line must not free it.
    if (oldBlock) page->block &= ~bitOf(k);
    int32_t at = 0;
    try {
        putValue(column, line, text ? &value : nullptr, &at);
    } catch (const std::bad_alloc&) {
        if (oldBlock)
            page->block |= bitOf(k); // a filled line's page stays where it is
        else
            freeMem(old);
        throw;
    }
    if (text && value.kind != cellkind::block) freeMem(text);
    return old;
}

MovedText takeCellText(CellColumn& column, int32_t line) {
    MovedText taken;
    CellPage* page = line < 0 ? nullptr : findPage(column, line);
    const int32_t k = line - pageFirst(line);
    if (!page || !(page->filled & bitOf(k))) return taken;
    taken.value = valueAt(*page, k);
    taken.filled = true;
    // Its block goes with it: emptying the line must not free it.
    page->block &= ~bitOf(k);
    int32_t at = 0;
    putValue(column, line, nullptr, &at);
    return taken;
}

void placeCellText(CellColumn& column, int32_t line, MovedText* text) {
    int32_t k = 0;
    if (!text->filled) {
        putValue(column, line, nullptr, &k);
        return;
    }
    putValue(column, line, &text->value, &k);
    *text = MovedText{};
}

void freeMovedText(MovedText* text) {
    if (text->filled) freeValue(text->value);
    *text = MovedText{};
}

void truncateCells(CellColumn& column, int32_t lines) {
    if (lines <= 0) {
        clearCells(column);
        return;
    }
    while (!column.pages.empty()) {
        CellPage& page = column.pages.back();
        const int32_t last = static_cast<int32_t>(column.pages.size()) - 1;
        if (page.first >= lines) {
            freePageTexts(page);
            dropPage(column, last);
            continue;
        }
        for (int32_t k = lines - page.first; k < kCellPageLines; ++k) emptyLine(page, k);
        if (page.filled == 0) dropPage(column, last);
        break;
    }
    column.lastPage = 0;
}

void clearCells(CellColumn& column) {
    for (CellPage& page : column.pages) {
        freePageTexts(page);
        if (page.sizeClass & kOwnRun) delete[] page.units;
    }
    std::vector<CellPage>().swap(column.pages);
    column.arena.reset();
    column.lastPage = 0;
}

void trimCellColumn(CellColumn& column) {
    CellArena* arena = column.arena.get();
    if (!arena || !arena->fresh || arena->chunks.empty() || !arena->chunks.back().get_deleter().large) return;
    os::releaseLargeBlockRange(arena->fresh, static_cast<size_t>(arena->freshUnits) * sizeof(CellUnit));
}

const char* nextFilledCell(const CellColumn& column, int32_t* line) {
    const int32_t from = std::max(*line, 0);
    for (int32_t i = lowerPage(column, pageFirst(from)); i < static_cast<int32_t>(column.pages.size()); ++i) {
        const CellPage& page = column.pages[i];
        const int32_t skip = std::max(from - page.first, 0);
        const uint32_t left = skip >= kCellPageLines ? 0 : page.filled >> skip << skip;
        if (!left) continue;
        const int32_t k = std::countr_zero(left);
        *line = page.first + k;
        column.lastPage = i;
        return textOf(page, k);
    }
    return nullptr;
}

const char* previousFilledCell(const CellColumn& column, int32_t* line) {
    const int32_t from = *line;
    if (from < 0) return nullptr;
    int32_t i = lowerPage(column, pageFirst(from));
    if (i >= static_cast<int32_t>(column.pages.size()) || column.pages[i].first != pageFirst(from)) --i;
    for (; i >= 0; --i) {
        const CellPage& page = column.pages[i];
        const int32_t top = std::min(from - page.first, kCellPageLines - 1);
        const uint32_t below = top == kCellPageLines - 1 ? page.filled : page.filled & (bitOf(top + 1) - 1);
        if (!below) continue;
        const int32_t k = 31 - std::countl_zero(below);
        *line = page.first + k;
        return textOf(page, k);
    }
    return nullptr;
}

int64_t getCellColumnBytes(const CellColumn& column) {
    int64_t bytes = static_cast<int64_t>(column.pages.capacity() * sizeof(CellPage));
    if (const CellArena* arena = column.arena.get())
        bytes += static_cast<int64_t>(sizeof(CellArena) + arena->chunks.capacity() * sizeof(arena->chunks[0])) +
                 arena->totalUnits * static_cast<int64_t>(sizeof(CellUnit));
    for (const CellPage& page : column.pages)
        if (page.sizeClass & kOwnRun) bytes += unitsOfClass(classOf(page)) * static_cast<int64_t>(sizeof(CellUnit));
    return bytes;
}

int64_t countFilledCells(const CellColumn& column) {
    int64_t n = 0;
    for (const CellPage& page : column.pages) n += countBits(page.filled);
    return n;
}

namespace {

struct PlacedCell {
    int64_t line;
    CellValue value;
};

// Replaces the column's pages with new ones holding the cells (sorted by
// line), in an arena of their own; every page is made before the old ones
// go, with their chunks.
void rebuildPages(CellColumn& column, const std::vector<PlacedCell>& cells) {
    std::vector<CellPage> pages;
    std::unique_ptr<CellArena> arena;
    for (size_t j = 0; j < cells.size();) {
        const int32_t start = pageFirst(static_cast<int32_t>(cells[j].line));
        size_t end = j;
        int32_t units = 0;
        for (; end < cells.size() && pageFirst(static_cast<int32_t>(cells[end].line)) == start; ++end)
            units += unitsOfKind(cells[end].value.kind);
        int32_t sizeClass = classFor(units);
        roomForOneMore(pages);
        CellUnit* run = takeRun(arena, &sizeClass, false);
        pages.push_back(CellPage{start, 0, 0, 0, 0, sizeClass, run});
        CellPage& page = pages.back();
        for (; j < end; ++j) fillLine(page, static_cast<int32_t>(cells[j].line - start), cells[j].value);
    }
    // The old pages only hold texts that live on in the new ones.
    column.pages.swap(pages);
    column.arena.swap(arena);
    column.lastPage = 0;
    for (const CellPage& page : pages)
        if (page.sizeClass & kOwnRun) delete[] page.units;
}

bool byLine(const PlacedCell& a, const PlacedCell& b) { return a.line < b.line; }

// Calls visit(line, value) for every filled cell, in line order.
template <typename Visit>
void forEachCell(const CellColumn& column, Visit visit) {
    for (const CellPage& page : column.pages)
        for (uint32_t left = page.filled; left; left &= left - 1) {
            const int32_t k = std::countr_zero(left);
            visit(int64_t{page.first} + k, valueAt(page, k));
        }
}

} // namespace

void moveCellLines(CellColumn& column, int32_t first, int32_t last, int32_t to) {
    if (last < first || to == first) return;
    const int64_t shift = int64_t{to} - first;
    const int64_t toLast = int64_t{last} + shift;
    std::vector<PlacedCell> moved, kept, dropped;
    forEachCell(column, [&](int64_t line, const CellValue& value) {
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
    for (const PlacedCell& cell : dropped) freeValue(cell.value);
}

void permuteCellLines(CellColumn& column, int32_t first, int32_t last, const int32_t* newPlace) {
    if (last <= first) return;
    std::vector<PlacedCell> all;
    bool inside = false;
    forEachCell(column, [&](int64_t line, const CellValue& value) {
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
    forEachCell(column, [&](int64_t line, const CellValue& value) {
        (line >= first && line <= last ? dropped : kept).push_back({line, value});
    });
    if (dropped.empty()) return;
    rebuildPages(column, kept);
    for (const PlacedCell& cell : dropped) freeValue(cell.value);
}
