// A sample form with every control kind, and a notebook dialog beside it,
// shown by the x11 presenter; the picture the X window shows is saved as a
// PNG and compared with the desktop image.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "../testlibrary.h"
#include "framework/windows/form.h"
#include "framework/windows/formevents.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/notebookpages.h"
#include "framework/windows/smallcontrols.h"
#include "platform/gpi/bitmap.h"
#include "platform/gpi/surface.h"
#include "platform/win/controls.h"
#include "platform/win/sysvalues.h"
#include "platform/win/system.h"
#include "platform/win/test.h"
#include "platform/win/window.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using x11test::findWindowNamed;
using x11test::pumpUntil;

namespace {

// The whole template text is read into one string. A file that cannot be opened gives an empty
// string here, not an error.
std::string testForms() {
    std::ifstream in(QAVO_FIXTURES "/../../resources/testforms/forms.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The preview of a user-drawn item: colour bands, as a line style or fill
// preview would look.
struct Preview {
    gpi::PresSpace* ps;
    int32_t height;
};
// A Preview travels as an opaque Vgc pointer and is cast back in paintPreview and closePreview.
// Open and close must therefore be installed as a pair, and paintPreview may only be given
// contexts that openPreview made.
Vgc* openPreview(gpi::PresSpace* ps, int32_t height) { return reinterpret_cast<Vgc*>(new Preview{ps, height}); }
void closePreview(Vgc* vgc) { delete reinterpret_cast<Preview*>(vgc); }
constexpr UserItemContextOps kPreviewOps{.open = openPreview, .close = closePreview};
int paintPreview(Vgc* vgc, QplFormItem* item, int32_t, int32_t, void*, Rect*) {
    auto* p = reinterpret_cast<Preview*>(vgc);
    const gpi::Colour bands[] = {0x1F77B4, 0xFF7F0E, 0x2CA02C, 0xD62728};
    // The division drops the remainder: an item 103 wide gets bands of 25, and the frame below
    // ends at 4 * 25 = 100, not at 103.
    int32_t w = item->w / 4;
    for (int i = 0; i < 4; ++i) {
        gpi::setColour(p->ps, bands[i]);
        // The rectangle is given by its edges, not by width and height, so with bands of 25 the
        // second one runs from 25 to 50.
        gpi::fillRect(p->ps, {i * w, 0, (i + 1) * w, p->height});
    }
    gpi::setColour(p->ps, 0x000000);
    gpi::drawRectFrame(p->ps, {0, 0, 4 * w, p->height}, 1);
    return 1;
}

void fillSampleForm(QplForm* f) {
    setFormItemText(f, 3, "Sample 12");
    setFormItemChecked(f, 4, 1);
    setFormItemTriState(f, 5, -1);
    setFormItemChecked(f, 9, 1);
    setFormSpinRange(f, 12, 0, 500);
    setFormItemInt(f, 12, 250);
    // The block is static because the form is shown only after this function has returned. A
    // static keeps its contents between calls, so it is cleared before it is attached.
    static ControlBlock list;
    clearControlBlock(&list);
    attachListControl(&list, f, 13);
    for (const char* t : {"Linear", "Logarithmic", "Reciprocal", "Probability", "Date", "Time"})
        insertListControlItem(&list, countListControlItems(&list), t);
    selectListControlItem(&list, 1, 1);
    ListBoxBlock combo{};
    attachListBox(&combo, f, 14);
    for (const char* t : {"Points", "Lines", "Bars"}) insertListBoxItem(&combo, win::lit::end, t);
    selectListBoxItem(&combo, 1, 1);
    setFormItemText(f, 15, "A multi-line field wraps its words at the edge.\nSecond line");
    setFormItemCallbacks(f, 16, paintPreview, nullptr, nullptr);
    setFormItemChecked(f, 18, 1);
    setFormItemText(f, 25, "[Test");
}

} // namespace

TEST(FormScreenshot, EveryControlKindShowsReadablyUnderX11) {
    const char* display = std::getenv("DISPLAY");
    // An unset and an empty DISPLAY both end the test here, before any window system state exists
    // that would need undoing.
    ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
    ASSERT_TRUE(win::initWindowSystem(win::PresenterKind::x11, 1024, 768));
    ASSERT_EQ(registerFormClass(), 1);
    // The context functions are installed before a form with a user-drawn item is opened, and stay
    // until both forms are closed.
    setUserItemContextOps(&kPreviewOps);
    {
        // The inner block makes the library go out of scope before termWindowSystem runs below.
        TestLibrary lib(testForms());
        ASSERT_EQ(lib.opened, 1);
        // Place both dialogs side by side (their templates keep the places).
        QplFormItem* sample = getResource("TESTFORM", 0);
        QplFormItem* book = getResource("TESTBOOK", 0);
        ASSERT_TRUE(sample && book);
        // The places are written into entry 0 of each loaded template, so this has to happen
        // before openForm is called on them.
        sample[0].x = 12, sample[0].y = 40;
        book[0].x = 580, book[0].y = 40;
        releaseResource("TESTFORM");
        releaseResource("TESTBOOK");
        QplForm form{}, notebook{}, page1{}, page2{};
        ASSERT_EQ(openForm(&form, "TESTFORM", 0, nullptr, formflag::titled | formflag::noCentre), 1);
        ASSERT_EQ(openForm(&notebook, "TESTBOOK", 0, nullptr, formflag::titled | formflag::noCentre), 1);
        // Both pages go into item 2 of the notebook and come from the same resource name, told
        // apart by the numbers 0 and 1.
        ASSERT_EQ(addNotebookPage(&notebook, 2, 0, &page1, "TESTPAGE", 0, nullptr), 1);
        ASSERT_EQ(addNotebookPage(&notebook, 2, 0, &page2, "TESTPAGE", 1, nullptr), 1);
        setFormItemChecked(&page1, 4, 1);
        fillSampleForm(&form);
        // The notebook is shown as a plain window beside the modal sample.
        win::showWindow(notebook.frame, true);
        ASSERT_EQ(showForm(&form), 1);
        activateFormItem(&form, 3);

        // This is a connection of the test's own, so the picture is fetched from the X server as
        // another client would see it, not from the presenter's memory.
        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        ::Window w = 0;
        // The window is looked up again on each pass, as it may not exist yet. It must also be
        // viewable, because XGetImage fails on a window that is not.
        ASSERT_TRUE(pumpUntil([&] {
            w = findWindowNamed(d, DefaultRootWindow(d), "Qavo");
            if (!w) return false;
            XWindowAttributes a;
            XGetWindowAttributes(d, w, &a);
            return a.map_state == IsViewable;
        }));
        x11test::pumpFor(std::chrono::seconds(5)); // let the presenter settle
        int32_t width = win::querySysValue(win::SysValue::screenWidth);
        int32_t height = win::querySysValue(win::SysValue::screenHeight);
        // The rectangle asked for has to lie inside the window, so the window must be at least as
        // large as the reported screen.
        XImage* img =
            XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        ASSERT_NE(img, nullptr);
        gpi::Bitmap shot = gpi::makeBitmap(width, height, 24);
        int32_t stride = gpi::bitmapStride(width, 24);
        int32_t differing = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The mask keeps the 24 colour bits, since the comparison below would fail on
                // anything set above them.
                unsigned long px = XGetPixel(img, x, y) & 0xFFFFFF;
                // Bitmap rows run from the bottom up while X counts from the top. At a height of
                // 768, X row 0 goes to bitmap row 767, and x = 10 starts at byte 30 of it.
                uint8_t* out = &shot.bits[static_cast<size_t>((height - 1 - y) * stride + 3 * x)];
                // The bytes are stored lowest first: 0x1F77B4 becomes B4, 77, 1F.
                out[0] = static_cast<uint8_t>(px), out[1] = static_cast<uint8_t>(px >> 8),
                out[2] = static_cast<uint8_t>(px >> 16);
                // Only every seventh pixel in each direction is compared, 147 * 110 = 16170 of
                // them at 1024 by 768. The desktop counts y from the bottom, hence the flipped
                // row.
                if (y % 7 == 0 && x % 7 == 0 && px != win::test::desktopPixel({x, height - 1 - y})) ++differing;
            }
        XDestroyImage(img);
        XCloseDisplay(d);
        // This check does not stop the test, so the PNG is still saved when pixels differ and can
        // be looked at.
        EXPECT_EQ(differing, 0) << "the X window shows the desktop image";
        gpi::Surface* surface = gpi::createSurface(width, height);
        gpi::PresSpace* ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, width, height}));
        gpi::drawBitmap(ps, shot, {0, 0, width, height});
        gpi::closePresSpace(ps);
        EXPECT_TRUE(gpi::saveSurfacePng(surface, QAVO_SCREENSHOT));
        // The user-drawn preview shows its first band.
        win::Point preview = win::test::toDesktop(formItemWindow(&form, 16), {3, 3});
        // The point (3, 3) lies inside the frame, which is 1 wide, and near the left edge, so it
        // falls in the first band.
        EXPECT_EQ(gpi::surfacePixel(surface, preview), 0x1F77B4u);
        gpi::destroySurface(surface);
        hideForm(&form);
        // The pages are closed before the notebook that holds them.
        closeForm(&page1);
        closeForm(&page2);
        closeForm(&notebook);
        closeForm(&form);
    }
    setUserItemContextOps(nullptr);
    win::termWindowSystem();
    freeModalStack();
}
