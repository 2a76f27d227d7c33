// A table window shown by the x11 presenter: both optional header lines,
// roles on both axes, a selection, an unchosen line and a rich cell. The
// client grabbed from the X server is saved as a PNG, checked at known cells
// and matched with the golden picture, with a tolerance that the same
// picture shifted by one pixel fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/resources/reslib.h"
#include "framework/resources/systemvalues.h"
#include "framework/windows/canvas.h"
#include "framework/windows/window.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablegeometry.h"
#include "table/tableprefs.h"
#include "table/window/tableview.h"
#include "tests/views/fixture.h"
#include "tests/table/window/tableview_fixture.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_picture.h"

namespace {

// Opens one table window on a virtual X server, reads the screen back over a second Xlib
// connection and compares pixels with cell positions asked from the same window. fillSample writes
// the content through put, and the test reads the client picture through at, which counts y from
// the top. Preferences and window operations are program-wide settings, set before the document is
// shown. The window is closed before its document is deleted, and the libraries are shut down
// last.
int32_t quietMain(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

// The pixel of the picture at a client point, y from the top.
gpi::Colour at(const gpi::Surface* s, int32_t x, int32_t y) {
    // Surface rows count from the bottom, so y is turned over: in a picture 400 high, y 0 reads
    // row 399. The mask drops the top byte, so results compare directly with 0xRRGGBB values.
    return gpi::surfacePixel(s, {x, gpi::surfaceHeight(s) - 1 - y}) & 0xFFFFFF;
}

void put(TableDocument* doc, int32_t line, int32_t column, const char* text) {
    putCellText(doc, line, column, text, static_cast<int32_t>(std::strlen(text)));
}

void fillSample(TableDocument* doc) {
    resizeTable(doc, 14, 6);
    const char* names[] = {"", "Time", "Signal", "Error", "Load", "Note"};
    for (int32_t c = 1; c < 6; ++c) put(doc, 0, c, names[c]);
    char text[32];
    for (int32_t l = 1; l < 14; ++l) {
        std::snprintf(text, sizeof text, "%i", l);
        put(doc, l, 0, text);
        std::snprintf(text, sizeof text, "%.1f", l * 0.5);
        put(doc, l, 1, text);
        std::snprintf(text, sizeof text, "%.3f", 10.0 / l);
        put(doc, l, 2, text);
        std::snprintf(text, sizeof text, "%.2f", 0.05 * l);
        put(doc, l, 3, text);
        std::snprintf(text, sizeof text, "%i", l * l);
        put(doc, l, 4, text);
    }
    // The second colour code goes back to black, so only the first word adds to the blue pixels
    // counted in the test. Column 5 has no other text below its name.
    put(doc, 3, 5, "/c{0,0,255,0}blue/c{0,0,0,0} ink");
    // Roles on both axes.
    auto role = [&](int32_t c, uint8_t kind, uint8_t flags, int32_t ordinal) {
        doc->columnRecords[static_cast<size_t>(c)].roleKind = kind;
        doc->columnRecords[static_cast<size_t>(c)].roleFlags = flags;
        doc->columnRecords[static_cast<size_t>(c)].roleOrdinal = ordinal;
    };
    role(1, ColumnRole::x, 0, 1);
    role(2, ColumnRole::y, 0, 1);
    role(3, ColumnRole::deviationPlus, 0, 1);
    role(4, ColumnRole::y, kRightAxisFlag, 2);
    doc->columnRecords[2].formula = "S1*2";
    std::strcpy(doc->columnRecords[3].displayFormat, "0.00");
    doc->columnRecords[3].hasFormat = 1;
    doc->lineRecords[6].chosen = 0;
}

} // namespace

TEST(TableViewX11, ATableWindowWithEveryKindOfContentMatchesTheGoldenImage) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    installScreenDriver();
    initVgcDrivers();
    ASSERT_EQ(initWindowLibrary("qavo-table-x11-test"), 1);
    ASSERT_EQ(win::activePresenter(), win::PresenterKind::x11);
    const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(lib.c_str()), 1);
    createWindow(nullptr, 0, qpltype::main, 0, "main", quietMain, nullptr, 1);
    tablePreferences = TablePreferences{};
    setTableWindowOps(&tableViewTestOps());
    TableDocument* doc = newTableDocument();
    ASSERT_NE(doc, nullptr);
    doc->flags |= tableflag::formulaLine;
    doc->viewFlags |= tableview::formatLine;
    QplWindow* window = showTableInWindow(doc, Rect{30, 30, 660, 400});
    ASSERT_NE(window, nullptr);
    fillSample(doc);
    ASSERT_EQ(setColumnWidth(doc, 5, 110, 0), 1);
    // The table was resized and filled after its window was opened, so the scroll range is brought
    // up to date here and the whole window is invalidated below.
    updateTableScrollRange(window);
    selectCells(window, 2, 2, 4, 3, 0, 0);
    invalidateWindow(window, nullptr);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const ::Window w = x11test::waitForViewableQavo(x);
    ASSERT_NE(w, 0u);
    x11test::pumpFor(std::chrono::seconds(3)); // let the presenter settle
    const int32_t height = win::querySysValue(win::SysValue::screenHeight);
    const int32_t width = win::querySysValue(win::SysValue::screenWidth);
    // The grab covers the whole screen area; the client is cut out of it afterwards.
    XImage* img =
        XGetImage(x, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    // The client's top row is h - 1, because y grows upwards here. X counts from the top, so the
    // desktop y is turned over as well: on a screen 768 high, y 700 becomes row 67.
    const win::Point topLeft = win::test::toDesktop(window->clientHwnd, {0, window->client.h - 1});
    gpi::Surface* shot = x11test::pictureOf(img, topLeft.x, height - 1 - topLeft.y, window->client.w, window->client.h);
    XDestroyImage(img);
    XCloseDisplay(x);
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    EXPECT_TRUE(gpi::saveSurfacePng(shot, QAVO_SCREENSHOT));

    // Pixels at known cells.
    const int32_t u = doc->unitHeight;
    // With both optional lines shown, the cells start four unit heights and one pixel down: a unit
    // of 20 gives 81.
    EXPECT_EQ(window->view.y, 4 * u + 1);
    ColourRecord dialog{};
    getSystemColour(syscolour::dialogBackground, &dialog);
    // Packed as 0xRRGGBB to match at; red 1, green 2, blue 3 give 0x010203.
    const gpi::Colour dialogPixel =
        (static_cast<gpi::Colour>(dialog.red) << 16) | (static_cast<gpi::Colour>(dialog.green) << 8) | dialog.blue;
    EXPECT_EQ(at(shot, window->view.x - 3, window->view.y - 3), dialogPixel) << "the corner's background";
    const Rect selected = cellRect(window, 3, 2);
    EXPECT_EQ(at(shot, selected.x + 1, selected.y + 1), 0x000000u) << "a selected cell is inverted";
    const Rect plain = cellRect(window, 8, 2);
    EXPECT_EQ(at(shot, plain.x + 1, plain.y + 1), 0xFFFFFFu) << "an unselected cell is white";
    const int32_t strike = lineTopY(window, 6) + u / 2 - 1;
    int red = 0;
    const Rect struck = cellRect(window, 6, 4);
    // The loop visits w - 3 pixels. For a cell 63 wide that is 60, and the bounds below ask for
    // more than 20 and fewer than 40 red ones: a solid line fails the upper bound, a missing one
    // the lower.
    for (int32_t px = struck.x + 1; px < struck.x + struck.w - 2; ++px) red += isRed(at(shot, px, strike)) ? 1 : 0;
    EXPECT_GT(red, (struck.w - 3) / 3) << "the unchosen line's strike-through";
    EXPECT_LT(red, (struck.w - 3) * 2 / 3) << "the strike-through is dotted";
    const Rect rich = cellRect(window, 3, 5);
    int blue = 0;
    for (int32_t py = rich.y; py < rich.y + rich.h; ++py)
        for (int32_t px = rich.x; px < rich.x + rich.w; ++px) {
            const gpi::Colour c = at(shot, px, py);
            // Strong blue with little red and green; edge pixels blended towards white are not
            // counted.
            if ((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) ++blue;
        }
    EXPECT_GT(blue, 5) << "the rich cell's blue word";

    gpi::Surface* golden = gpi::loadSurfacePng(std::string(QAVO_FIXTURES) + "/table/tableview_x11.png");
    constexpr double kTolerance = 0.001;
    // If the golden picture can't be loaded, these stand-by values make all three tolerance checks
    // fail as well.
    const double same = golden ? shareOff(shot, golden, 0, 0) : 1.0;
    const double shiftedRight = golden ? shareOff(shot, golden, 1, 0) : 0.0;
    const double shiftedDown = golden ? shareOff(shot, golden, 0, 1) : 0.0;
    // Both surfaces are freed before the checks; after this the golden pointer is only compared
    // with null.
    gpi::destroySurface(shot);
    if (golden) gpi::destroySurface(golden);
    EXPECT_NE(golden, nullptr);
    EXPECT_LE(same, kTolerance);
    // The same picture one pixel off fails the tolerance.
    EXPECT_GT(shiftedRight, kTolerance);
    EXPECT_GT(shiftedDown, kTolerance);

    closeTableWindow(window);
    deleteTableDocument(doc);
    setTableWindowOps(nullptr);
    termWindowLibrary();
    closeResLib();
    shutdownVgcDrivers();
}
