// The window list and the texts and states of the window menu block, the
// recent-file items, and the window registry's lookups.
#include <cstring>

#include "fixture.h"
#include "framework/windows/windowlist.h"

// The drive and the file name stay, and whole directories are dropped from the front until the
// rest fits. With limit 30 the result has 26 characters; keeping "1999\" as well would make 31.
TEST(MenuTexts, AbbreviatePathKeepsTheDriveAndTheTail) {
    char out[64];
    abbreviatePath("C:\\DATA\\PROJECTS\\1999\\MEASURE\\RESULTS.QGF", 30, out);
    EXPECT_STREQ(out, "C:\\...\\MEASURE\\RESULTS.QGF");
    // Here dropping directories is not enough: "C:\...\" takes 7 characters and ".QGF" 4, so the
    // name is cut to 8 letters and a "~" to come out at exactly 20.
    abbreviatePath("C:\\DATA\\AVERYLONGFILENAMEINDEED.QGF", 20, out);
    EXPECT_STREQ(out, "C:\\...\\AVERYLON~.QGF");
    std::string short45 = "/home/user/data/measurements/run1/result.qgf";
    ASSERT_LE(short45.size(), 45u);
    abbreviatePath(short45.c_str(), 45, out);
    EXPECT_EQ(std::string(out), short45);
    std::string sixty = "/home/someone/projects/2026/measurements/series/result12.qgf";
    ASSERT_EQ(sixty.size(), 60u);
    // The result has 42 characters; "/projects" would add 9 and pass 45, so the cut falls after
    // it.
    abbreviatePath(sixty.c_str(), 45, out);
    EXPECT_STREQ(out, "/.../2026/measurements/series/result12.qgf");
    EXPECT_LE(std::strlen(out), 45u);
    // The length is raised to 14.
    abbreviatePath("/abcdefghijklmnop/q.qgf", 3, out);
    EXPECT_LE(std::strlen(out), 14u);
}

// The limit counts characters without the closing zero. A text of exactly 10 is left alone; a
// longer one keeps its first 7 and gets three dots, which again makes 10.
TEST(MenuTexts, CopyTruncatedEndsLongTextsInDots) {
    char out[32];
    copyTruncated(out, "short", 10);
    EXPECT_STREQ(out, "short");
    copyTruncated(out, "exactly-10", 10);
    EXPECT_STREQ(out, "exactly-10");
    copyTruncated(out, "a bit too long", 10);
    EXPECT_STREQ(out, "a bit t...");
}

TEST_F(WindowLibTest, TheWindowListFollowsShowingAndHiding) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* b = openDocument("/data/a-very-long-name-of-a-measurement.qtf", {300, 40, 200, 150});
    ASSERT_EQ(windowListCount(), 2);
    EXPECT_EQ(windowListAt(0), a);
    EXPECT_EQ(windowListAt(1), b);
    // Room for 28 characters and the closing zero: the long name below is cut to 25 characters
    // plus three dots. The call takes no size, so a smaller buffer would be overrun.
    char text[29];
    windowListItemText(b, text);
    EXPECT_STREQ(text, "a-very-long-name-of-a-mea...");
    windowListItemText(a, text);
    EXPECT_STREQ(text, "a.qgf");
    // Next, tile and cascade need two visible document windows.
    EXPECT_EQ(isWindowMenuCommandEnabled(winmenu::tile), 1);
    // Hiding takes the window out of the list without destroying it, and b moves up to index 0.
    hideWindow(a);
    EXPECT_EQ(windowListCount(), 1);
    EXPECT_EQ(windowListAt(0), b);
    EXPECT_EQ(isWindowMenuCommandEnabled(winmenu::next), 0);
    EXPECT_EQ(isWindowMenuCommandEnabled(winmenu::cascade), 0);
    EXPECT_EQ(isWindowMenuCommandEnabled(winmenu::helpIndex), 1);
}

namespace {

struct MenuRecord {
    std::vector<std::pair<int16_t, int16_t>> enabled, checked;
    std::vector<std::pair<int16_t, std::string>> texts;
};
// The callbacks below capture nothing and so record here. The test empties it before a new round,
// or entries of the round before would still be found.
MenuRecord menuRecord;

// Set and appended texts go into the same list, so a test can look up an item's text whichever way
// it was written.
constexpr WindowMenuOps kRecordingMenus{
    .enableItem = [](QplWindow*, int16_t id, int16_t on) { menuRecord.enabled.emplace_back(id, on); },
    .checkItem = [](QplWindow*, int16_t id, int16_t on) { menuRecord.checked.emplace_back(id, on); },
    .setItemText = [](QplWindow*, int16_t id, const char* t) { menuRecord.texts.emplace_back(id, t); },
    .appendItem = [](QplWindow*, int16_t, int16_t id, const char* t) { menuRecord.texts.emplace_back(id, t); },
    .deleteItem = nullptr,
    .updateUndoItems = nullptr,
};

// True if this exact pair was reported at least once; it does not tell whether a later call gave
// the item another state.
bool has(const std::vector<std::pair<int16_t, int16_t>>& v, int16_t id, int16_t on) {
    return std::find(v.begin(), v.end(), std::make_pair(id, on)) != v.end();
}

} // namespace

TEST_F(WindowLibTest, MenuStatesComeFromTheHandlersAndTheWindowList) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    a->hasMenu = 1;
    a->windowMenuBase = 500;
    a->recentMenuBase = 600;
    // Items are told apart by id: these two are the window's own commands, while the window items
    // count up from 500 and the recent files lie just below 600.
    int16_t cmds[] = {100, 101};
    for (int16_t c : cmds) appendArrayItem(&a->menuCommands, &c);
    DynArray recent;
    initArray(&recent, sizeof(RecentFile));
    char paths[6][64];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(paths[i], sizeof paths[i], "/data/file%d.qgf", i);
        RecentFile r{paths[i], 0, 0};
        appendArrayItem(&recent, &r);
    }
    setRecentFileList(&recent);
    setWindowMenuOps(&kRecordingMenus);
    menuRecord = {};
    // The value 1 in the answer enables a command and 2 checks it, so the answer 3 does both.
    answers().commandState = 1 | 2;
    updateWindowMenus(a);
    EXPECT_TRUE(has(menuRecord.enabled, 100, 1));
    EXPECT_TRUE(has(menuRecord.checked, 101, 1));
    EXPECT_TRUE(has(menuRecord.enabled, 500 + 10, 1));
    EXPECT_TRUE(has(menuRecord.checked, 500 + 10, 1)); // a is the last activated window
    EXPECT_TRUE(has(menuRecord.enabled, 500 + 7, 0));  // one document window: no tile
    // Asking the main window instead: bit 8.
    menuRecord = {};
    answers().commandState = 8;
    updateWindowMenus(a);
    EXPECT_TRUE(has(menuRecord.enabled, 100, 0)); // the main window's answer (8) counts: bit 1 clear
    menuRecord = {};
    rebuildWindowMenu(a);
    // The last text recorded for an id wins, as a later call replaces an earlier one in a real
    // menu; "(none)" shows that the item was never written.
    auto text = [&](int16_t id) {
        std::string last = "(none)";
        for (auto& [i, t] : menuRecord.texts)
            if (i == id) last = t;
        return last;
    };
    EXPECT_EQ(text(500 + 9), "-");
    EXPECT_EQ(text(500 + 10), "a.qgf");
    // The files were appended oldest first, so file5 comes first, at 592, and the fifth newest,
    // file1, at 596.
    EXPECT_EQ(text(600 - 8), "/data/file5.qgf"); // the newest first
    EXPECT_EQ(text(600 - 4), "/data/file1.qgf");
    // The list is a local of this test, so the library is made to let go of it before its memory
    // is freed.
    setWindowMenuOps(nullptr);
    setRecentFileList(nullptr);
    freeArray(&recent);
}

TEST_F(WindowLibTest, RegistryLookupsAndCounts) {
    QplWindow* a = openDocument("/data/a.qgf", {40, 40, 200, 150});
    QplWindow* t = createWindow(nullptr, 0x1, qpltype::document, 2, "/data/t.qtf", recordingHandler, nullptr, 0);
    // A type or kind of -1 matches every window. With 1 as the last argument t drops out, which
    // was created but not shown here.
    EXPECT_EQ(countWindows(qpltype::document, -1, 0), 2);
    EXPECT_EQ(countWindows(qpltype::document, -1, 1), 1);
    EXPECT_EQ(countWindows(-1, 2, 0), 1);
    EXPECT_EQ(getWindowAt(-1), nullptr);
    EXPECT_EQ(getWindowAt(3), nullptr);
    // The predicate gets this address as its second argument. Its answer 0x10001 has 1 in the low
    // 16 bits and so counts as a match.
    int kind = 2;
    EXPECT_EQ(
        findWindow([](QplWindow* w, void* d) { return w->kindCode == *static_cast<int*>(d) ? 0x10001 : 0; }, &kind), t);
    // Only the low 16 bits of the predicate's answer count.
    EXPECT_EQ(findWindow([](QplWindow*, void*) { return 0x10000; }, nullptr), nullptr);
    EXPECT_EQ(windowFromHwnd(a->clientHwnd), a);
    EXPECT_EQ(windowFromHwnd(a->frameHwnd), a);
}

namespace {

// The last argument of createClassWindow arrives as mp1 of the create message, which lets a test
// choose per window whether creation fails.
int32_t classHandler(QplWindow* w, int32_t msg, intptr_t mp1, intptr_t mp2) {
    if (msg == qplmsg::create) return mp1 == 77 ? 0 : 1; // user data 77: refuse
    return recordingHandler(w, msg, mp1, mp2);
}

// These two are only compared by address, to see which one is registered.
int32_t kindOne(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }
int32_t kindTwo(QplWindow*, int32_t, intptr_t, intptr_t) { return 2; }

} // namespace

TEST_F(WindowLibTest, NamedClassesAndControlKinds) {
    // The name must be new at this point: a second registration is refused with 0, as the next
    // line shows.
    EXPECT_NE(registerWindowClass("QC_TEST", classHandler), 0);
    EXPECT_EQ(registerWindowClass("QC_TEST", classHandler), 0);
    Rect r{100, 100, 120, 80};
    QplWindow* plain = createClassWindow(nullptr, nullptr, 0, "QC_TEST", "plain", &r, 5, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->type, qpltype::named);
    EXPECT_EQ(plain->kindCode, 5);
    EXPECT_EQ(plain->classIndex, 0);
    // Without a frame the class window is the client itself; the framed window below has a class
    // window apart from its frame.
    EXPECT_EQ(plain->classHwnd, plain->clientHwnd);
    QplWindow* framed = createClassWindow(nullptr, nullptr, 0x10 | 0x4, "QC_TEST", "framed", &r, 6, nullptr);
    ASSERT_NE(framed, nullptr);
    EXPECT_NE(framed->frameHwnd, framed->classHwnd);
    EXPECT_NE(framed->classFrameClient, 0u);
    // A class handler that answers 0 to the create message fails the creation.
    testing::internal::CaptureStderr();
    EXPECT_EQ(createClassWindow(nullptr, nullptr, 0, "QC_TEST", "no", &r, 7, reinterpret_cast<void*>(77)), nullptr);
    EXPECT_EQ(createClassWindow(nullptr, nullptr, 0, "QC_UNKNOWN", "no", &r, 7, nullptr), nullptr);
    testing::internal::GetCapturedStderr();
    // Only plain and framed count: the two failed creations left no window behind.
    EXPECT_EQ(countWindows(qpltype::named, -1, 0), 2);
    // Unlike a class name, a control kind can be registered again, and the later handler replaces
    // the earlier.
    registerControlKind(44, kindOne);
    registerControlKind(44, kindTwo);
    EXPECT_EQ(findControlKind(44), kindTwo);
    EXPECT_EQ(findControlKind(45), nullptr);
    EXPECT_EQ(destroyWindow(framed), 1);
    EXPECT_EQ(countWindows(qpltype::named, -1, 0), 1);
}
