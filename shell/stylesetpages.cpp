// The line and marker set page and the fill set page of the preferences.
#include "shell/stylesetpages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "views/fileselect.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/pointers.h"
#include "framework/resources/reslib.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/marker.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "shell/preferenceentries.h"
#include "shell/stylesetfile.h"

namespace {

namespace setitem {
// Runs the two preference pages that show 32 curve styles as form items and let the user edit,
// save, load and reset them. The prepare functions give every entry item a paint callback with the
// page as its data; the item handlers find the same page through the form's userData, which has to
// be set before the first item event. Edits go to the sets the page points to. The global
// curveStyleSets is replaced only while a file function runs and is then put back.
constexpr int16_t firstEntry = 7, lastEntry = 38, save = 39, load = 40, reset = 41;
} // namespace setitem

constexpr int16_t kFillDialogMode = 22;

bool hasExtension(const char* name, const char* extension) {
    const size_t n = std::strlen(name);
    // At least one character has to stand before the dot: "a.qlo" passes, ".qlo" does not.
    if (n < 5 || name[n - 4] != '.') return false;
    // Only the name is raised to upper case, so the extension has to be passed in capitals. The
    // cast matters because toupper is undefined for negative char values.
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[n - 3 + i])) != extension[i]) return false;
    return true;
}
int16_t acceptLineSetFile(const char* name, int16_t) { return hasExtension(name, "QLO") ? 1 : 0; }
int16_t acceptFillSetFile(const char* name, int16_t) { return hasExtension(name, "QFO") ? 1 : 0; }
static_assert(sizeof(FillAttr) == sizeof(FillStyleEntry));

// Copies the bytes as they lie, so both types need the same fields in the same order. The
// assertion above compares only the sizes; a reordering in one type would compile and mix the
// fields up.
FillAttr fillAttrOf(const FillStyleEntry& entry) {
    FillAttr attr{};
    std::memcpy(&attr, &entry, sizeof attr);
    return attr;
}

StyleSetPage* pageOf(QplForm* form) { return static_cast<StyleSetPage*>(form->userData); }

int16_t entryOf(const QplForm* form, const QplFormItem* item) {
    // The item's index in the form's array serves as its number: item 7 gives entry 0 and item 38
    // entry 31. Other items give values outside 0 to 31, which the painters turn away.
    return static_cast<int16_t>(item - form->items - setitem::firstEntry);
}

void frameItem(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h) {
    FillAttr background{};
    background.kind = kFillSolid;
    background.colour = {255, 255, 255, 0};
    setFillAttr(vgc, background);
    LineAttr frame = kDefaultLineAttr;
    frame.colour = {128, 128, 128, 0};
    frame.width = 0;
    setLineAttr(vgc, frame);
    // The corners are inclusive: a width of 20 at x = 10 ends at 29.
    drawBox(vgc, CornerBox{x, y, x + w - 1, y + h - 1});
}

int32_t pixelsOfMicrometres(int32_t micrometres) {
    const intptr_t dpi = queryDriverValue(kDeviceScreen, kQueryResolutionX);
    // An inch has 25400 micrometres. At 96 dpi a width of 300 gives 28800 / 25400, cut to 1 pixel,
    // and 100 gives 0. Without a usable resolution the result is 0 as well.
    return dpi > 0 ? static_cast<int32_t>(micrometres * dpi / 25400) : 0;
}

// A horizontal line through the middle with the curve's line and its marker
// in the centre with the marker's outline and fill.
int paintLineEntry(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* page = static_cast<StyleSetPage*>(userData);
    const int16_t i = entryOf(page->form, item);
    if (i < 0 || i >= 32) return 0;
    const CurveStyleSets& sets = *page->sets;
    frameItem(vgc, x, y, item->w, item->h);
    LineAttr line{};
    unpackLineAttributes(&line, &sets.curveLineSet[i]);
    // The entry holds micrometres, while drawing here needs pixels. This has to follow the
    // unpacking so that the converted width is the one that stays.
    line.width = static_cast<int16_t>(pixelsOfMicrometres(sets.curveLineSet[i].width));
    setLineAttr(vgc, line);
    const int32_t middle = y + item->h / 2;
    const Point points[2] = {{x + 3, middle}, {x + item->w - 4, middle}};
    // Line mode 0 means no line, so such a curve shows its marker alone.
    if (linebits::lineMode(sets.curveLineSet[i].packed) != 0) drawPolyline(vgc, 2, points);
    LineAttr outline{};
    unpackLineAttributes(&outline, &sets.markerLineSet[i]);
    outline.width = static_cast<int16_t>(pixelsOfMicrometres(sets.markerLineSet[i].width));
    setLineAttr(vgc, outline);
    setFillAttr(vgc, fillAttrOf(sets.markerFillSet[i]));
    // Keeps the marker visible and inside the item. With a height of 20 the limits are 4 and 16:
    // at 96 dpi, 500 micrometres come to 1 pixel and are raised to 4, and 5000 come to 18 and are
    // cut to 16. In an item less than 8 high the lower limit wins.
    const int32_t size =
        std::max<int32_t>(4, std::min<int32_t>(item->h - 4, pixelsOfMicrometres(sets.curveMarkerSet[i].size)));
    drawMarkerSymbol(vgc, x + item->w / 2, middle, sets.curveMarkerSet[i].symbol, size, 1);
    return 1;
}

// The item inset by one pixel filled with the curve's fill.
int paintFillEntry(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect*) {
    auto* page = static_cast<StyleSetPage*>(userData);
    const int16_t i = entryOf(page->form, item);
    if (i < 0 || i >= 32) return 0;
    frameItem(vgc, x, y, item->w, item->h);
    setFillAttr(vgc, fillAttrOf(page->sets->curveFillSet[i]));
    LineAttr none = kDefaultLineAttr;
    none.colour = {128, 128, 128, 0};
    none.width = 0;
    setLineAttr(vgc, none);
    drawBox(vgc, CornerBox{x + 1, y + 1, x + item->w - 2, y + item->h - 2});
    return 1;
}

void prepare(StyleSetPage* page, QplUserPaint paint) {
    // Only the page's address is handed over, and the painters read the sets through it at each
    // drawing, so the page has to live as long as its items are painted.
    for (int16_t id = setitem::firstEntry; id <= setitem::lastEntry; ++id)
        setFormItemCallbacks(page->form, id, paint, nullptr, page);
}

void redrawEntries(QplForm* form) {
    for (int16_t id = setitem::firstEntry; id <= setitem::lastEntry; ++id) redrawFormItem(form, id);
}

// The file dialog in the program directory with the set's one filter; the
// full path to `out` (kMaxPath bytes). 1 when confirmed.
int16_t chooseStyleSetFile(char* out, bool forLoading, bool lineSets) {
    char directory[kMaxPath];
    getProgramDir(directory);
    char name[kMaxPath] = "";
    const std::string title = getResString(forLoading ? ids::graph::loadStyleSetTitle : ids::graph::saveStyleSetTitle);
    const std::string filter = getResString(lineSets ? ids::graph::lineStyleSetFilter : ids::graph::fillStyleSetFilter);
    // The request holds bare pointers into title and filter, so both strings have to live until
    // selectFile returns.
    const char* filters[1] = {filter.c_str()};
    FileRequest request;
    initFileRequest(&request);
    request.saveMode = forLoading ? 0 : 1;
    request.title = title.c_str();
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = lineSets ? acceptLineSetFile : acceptFillSetFile;
    if (!selectFile(&request, directory, kMaxPath, name, kMaxPath)) return 0;
    // An absolute name is used alone; otherwise "/sets" and "a.qlo" give "/sets/a.qlo". The
    // directory is read after the dialog, which was given the buffer and its size.
    const std::string path = name[0] == '/' ? std::string(name) : std::string(directory) + "/" + name;
    // A path that does not fit with its terminator counts as not confirmed, and the output stays
    // unwritten.
    if (path.size() >= static_cast<size_t>(kMaxPath)) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// Runs a style set file function on the page's copy of the sets.
int16_t withPageSets(StyleSetPage* page, int16_t (*run)(const char*), const char* path) {
    // The file functions know only the global sets, so the page's copy takes their place for the
    // call and the program's own sets wait here.
    const CurveStyleSets program = curveStyleSets;
    curveStyleSets = *page->sets;
    setPointer(pointershape::wait);
    // The sets are copied back whatever the result, so a load that breaks off midway leaves the
    // entries read so far on the page.
    const int16_t result = run(path);
    restorePointer();
    *page->sets = curveStyleSets;
    curveStyleSets = program;
    return result;
}

void saveSets(StyleSetPage* page, bool lineSets) {
    char chosen[kMaxPath], path[kMaxPath];
    if (!chooseStyleSetFile(chosen, false, lineSets)) return;
    styleSetSavePath(chosen, lineSets ? "QLO" : "QFO", path);
    // The result can be dropped, as the file functions report their failures themselves.
    withPageSets(page, lineSets ? writeLineStyleSetFile : writeFillStyleSetFile, path);
}

void loadSets(StyleSetPage* page, bool lineSets) {
    char chosen[kMaxPath], path[kMaxPath];
    if (!chooseStyleSetFile(chosen, true, lineSets)) return;
    styleSetLoadPath(chosen, lineSets ? "QLO" : "QFO", path);
    withPageSets(page, lineSets ? readLineStyleSetFile : readFillStyleSetFile, path);
    // Needed after a failed load too, since some entries may already be new.
    redrawEntries(page->form);
}

} // namespace

void prepareLineSetPage(StyleSetPage* page) { prepare(page, paintLineEntry); }
void prepareFillSetPage(StyleSetPage* page) { prepare(page, paintFillEntry); }

int16_t lineSetPageItem(QplForm* form, int16_t item) {
    StyleSetPage* page = pageOf(form);
    CurveStyleSets& sets = *page->sets;
    if (item >= setitem::firstEntry && item <= setitem::lastEntry) {
        const int i = item - setitem::firstEntry;
        // Each dialog works on copies, so cancelling leaves the set as it was. The marker dialog
        // follows even when the line dialog was cancelled.
        LineStyleEntry line = sets.curveLineSet[i];
        if (runLineStyleDialog(&line, page->unit)) sets.curveLineSet[i] = line;
        MarkerEntry marker = sets.curveMarkerSet[i];
        LineStyleEntry outline = sets.markerLineSet[i];
        FillStyleEntry fill = sets.markerFillSet[i];
        // Marker, outline and fill are taken over together or not at all.
        if (runMarkerDialog(&marker, &outline, &fill)) {
            sets.curveMarkerSet[i] = marker;
            sets.markerLineSet[i] = outline;
            sets.markerFillSet[i] = fill;
        }
        redrawFormItem(form, item);
    } else if (item == setitem::save) {
        saveSets(page, true);
    } else if (item == setitem::load) {
        loadSets(page, true);
    } else if (item == setitem::reset) {
        const CurveStyleSets defaults = defaultCurveStyleSets();
        // Copied set by set rather than as a whole, because curveFillSet belongs to the other page
        // and has to survive a reset here.
        std::memcpy(sets.curveLineSet, defaults.curveLineSet, sizeof sets.curveLineSet);
        std::memcpy(sets.curveMarkerSet, defaults.curveMarkerSet, sizeof sets.curveMarkerSet);
        std::memcpy(sets.markerLineSet, defaults.markerLineSet, sizeof sets.markerLineSet);
        // Only the colour of a marker fill goes back to its default; its kind, style and hatch
        // values stay.
        for (int i = 0; i < 32; ++i) sets.markerFillSet[i].colour = defaults.markerFillSet[i].colour;
        redrawEntries(form);
    }
    return item;
}

int16_t fillSetPageItem(QplForm* form, int16_t item) {
    StyleSetPage* page = pageOf(form);
    CurveStyleSets& sets = *page->sets;
    if (item >= setitem::firstEntry && item <= setitem::lastEntry) {
        FillStyleEntry fill = sets.curveFillSet[item - setitem::firstEntry];
        if (runFillPatternDialog(&fill, kFillDialogMode)) sets.curveFillSet[item - setitem::firstEntry] = fill;
        redrawFormItem(form, item);
    } else if (item == setitem::save) {
        saveSets(page, false);
    } else if (item == setitem::load) {
        loadSets(page, false);
    } else if (item == setitem::reset) {
        const CurveStyleSets defaults = defaultCurveStyleSets();
        // The counterpart of the line page's reset: the line and marker sets stay as they are.
        std::memcpy(sets.curveFillSet, defaults.curveFillSet, sizeof sets.curveFillSet);
        redrawEntries(form);
    }
    return item;
}
