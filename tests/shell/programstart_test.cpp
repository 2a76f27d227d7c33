// The program's own start and end, run inside the test program: what the
// start leaves open for the rest of the program, and an end that leaves
// nothing behind (the sanitizer build reports leaks at exit).
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/files/textlist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "shell/startup.h"

namespace fs = std::filesystem;

namespace {

// A description file whose keywords are the resource library's texts.
struct KeywordFile {
    fs::path path;
    KeywordFile() {
        static std::mt19937_64 random{std::random_device{}()};
        path = fs::temp_directory_path() / ("qavo-keys-" + std::to_string(random()) + ".txt");
        std::ofstream(path) << "PREFIX=qavo\r\nPROGRAM=plot\r\nSEPARATOR=;\r\n[FORMATS]\r\n[OPTIONS]\r\n";
    }
    ~KeywordFile() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    // parseTextListKeys on the file; the first key value in `prefix`.
    int16_t parse(std::string& prefix) const {
        TextListFile list;
        initTextList(&list);
        readTextList(&list, path.c_str());
        int16_t result = parseTextListKeys(&list);
        prefix = list.keyValue1;
        freeTextList(&list);
        return result;
    }
};

// A form of one user-drawn item, built in memory: the root box and the item
// 30 pixels from the form's left and 20 from its top.
struct UserItemForm {
    QplUserItemData user{};
    QplFormItem items[2]{};
    QplForm form{};
    UserItemForm() {
        items[0] = {-1, 1, 1, itemBox, 0, 0, nullptr, 100, 100, 200, 120};
        items[1] = {0, -1, -1, static_cast<uint16_t>(itemKindUser << 8 | itemBox), 0, 0, &user, 30, 20, 80, 40};
    }
    ~UserItemForm() { closeForm(&form); }
};

struct PaintSeen {
    int calls = 0;
    DeviceKind kind = -1;
    int16_t unitsPerInch = 0;
} paintSeen;

// Paints the item's upper half red through the context it is given.
int paintUpperHalfRed(Vgc* vgc, QplFormItem* item, int32_t, int32_t, void*, Rect*) {
    ++paintSeen.calls;
    paintSeen.kind = vgc->kind;
    paintSeen.unitsPerInch = vgc->unitsPerInch[0];
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {255, 0, 0, 0};
    setFillAttr(vgc, fill);
    drawBox(vgc, CornerBox{0, 0, item->w - 1, item->h / 2 - 1});
    return 1;
}

class ProgramStartTest : public ::testing::Test {
protected:
    // The end writes the palette into the settings directory: a scratch one.
    fs::path settings = fs::temp_directory_path() / ("qavo-settings-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    }
    void TearDown() override {
        endProgram();
        std::error_code ignored;
        fs::remove_all(settings, ignored);
    }
};

} // namespace

TEST_F(ProgramStartTest, OpensTheDesktopContextOnTheMainWindowAndBuildsTheFontLists) {
    ASSERT_EQ(startProgram(), 1);
    QplWindow* mainWindow = getMainWindow();
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_NE(defaultScreenVgc, nullptr);
    EXPECT_EQ(defaultScreenVgc->kind, kDeviceScreen);
    EXPECT_EQ(defaultScreenVgc->driver, &kScreenDriver);
    EXPECT_EQ(defaultScreenVgc->ownerWindow, mainWindow);
    EXPECT_EQ(defaultScreenVgc->unitsPerInch[0], 25400);
    EXPECT_EQ(defaultScreenVgc->unitsPerInch[1], 25400);
    EXPECT_EQ(defaultScreenVgc->roundCoordinates, 1);
    // The engine's drivers besides the screen.
    EXPECT_NE(findVgcDriver(kDeviceOs2Metafile), nullptr);
    EXPECT_NE(findVgcDriver(kDeviceMemoryBitmap), nullptr);
    // Font 0 exists and belongs to a family of the font dialogs.
    char name[32];
    int16_t codePage = 0;
    ASSERT_EQ(getFontName(0, name, &codePage), 1);
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_GT(fontFamilies.count, 0);
    int32_t family = -1, style = -1;
    EXPECT_EQ(findFontInFamilies(0, &family, &style), 1);

    endProgram();
    EXPECT_EQ(defaultScreenVgc, nullptr);
    EXPECT_EQ(fontFamilies.count, 0);
    EXPECT_EQ(fontTable.count, 0);
}

TEST_F(ProgramStartTest, TextListKeywordsComeFromTheResourceLibraryWhileItIsOpen) {
    KeywordFile file;
    std::string prefix;
    ASSERT_EQ(startProgram(), 1);
    EXPECT_EQ(file.parse(prefix), 1);
    EXPECT_EQ(prefix, "qavo");
    endProgram();
    EXPECT_EQ(file.parse(prefix), 0); // no lookup once the library is closed
}

TEST_F(ProgramStartTest, UserDrawnFormItemsPaintThroughAScreenContextFromTheItemsTop) {
    ASSERT_EQ(startProgram(), 1);
    paintSeen = {};
    {
        UserItemForm f;
        f.form.flags = formflag::noCentre;
        ASSERT_EQ(openFormTemplate(&f.form, f.items, nullptr, nullptr), 1);
        ASSERT_EQ(setFormItemCallbacks(&f.form, 1, paintUpperHalfRed, nullptr, nullptr), 1);
        ASSERT_EQ(showForm(&f.form), 1);
        win::test::processPending();
        EXPECT_GE(paintSeen.calls, 1);
        EXPECT_EQ(paintSeen.kind, kDeviceScreen);
        win::Hwnd h = formItemWindow(&f.form, 1);
        ASSERT_NE(h, 0u);
        win::Bounds r = win::windowRect(h);
        int32_t w = r.right - r.left, height = r.top - r.bottom;
        // Window coordinates count from the bottom: the top quarter is red,
        // the bottom quarter is not.
        EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(h, {w / 2, height - height / 4})), 0xFF0000u);
        EXPECT_NE(win::test::desktopPixel(win::test::toDesktop(h, {w / 2, height / 4})), 0xFF0000u);
        hideForm(&f.form);
    }
    endProgram();
}

TEST_F(ProgramStartTest, EndsWithoutStartingAndStartsAgainAfterAnEnd) {
    endProgram(); // nothing started: nothing to end
    ASSERT_EQ(startProgram(), 1);
    endProgram();
    ASSERT_EQ(startProgram(), 1);
    EXPECT_NE(defaultScreenVgc, nullptr);
    EXPECT_GT(fontTable.count, 0);
}

TEST_F(ProgramStartTest, AMainWindowClosedBeforeTheEndTakesTheDesktopContextWithIt) {
    ASSERT_EQ(startProgram(), 1);
    ASSERT_NE(getMainWindow(), nullptr);
    ASSERT_EQ(destroyWindow(getMainWindow()), 1);
    win::test::processPending();
    EXPECT_EQ(getMainWindow(), nullptr);
    EXPECT_EQ(defaultScreenVgc, nullptr);
    endProgram(); // nothing of the main window is touched twice
}

// The Font command of a graph window is there once the program started,
// and gone with its end.
TEST_F(ProgramStartTest, TheGraphWindowsFontCommandWorksAfterTheStart) {
    ASSERT_EQ(startProgram(), 1);
    QplWindow* frame = openGraphWindow("", 0, 1, 0, 0, 0, 0);
    ASSERT_NE(frame, nullptr);
    GraphDocument* d = graphDocumentOf(frame);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(queryGraphCommand(d->viewWindow, 124) & cmdstate::enabled);
    d->modified = 0;
    destroyWindow(frame);
    win::test::processPending();
    endProgram();
    EXPECT_EQ(getGraphCommandOps(), nullptr);
}
