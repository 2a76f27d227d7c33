// The file selection dialog, scripted on the headless window system in a
// temporary directory tree.
#include "dialog_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/files/directories.h"
#include "framework/files/streamfile.h"
#include "views/fileselect.h"
#include "framework/windows/listcontrol.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/geometry.h"
#include "platform/win/controls.h"
#include "resources/stringids.h"

namespace fs = std::filesystem;

namespace {

// A tree: root/{b/, C/, sub/inner/, a.dat (0), one.dat (1), k1000.dat,
// k1001.dat, the 28- and 29-character names, skip.txt}.
struct Tree {
    fs::path root = fs::temp_directory_path() / ("qavo-fsel-" + std::to_string(std::random_device{}()));
    // 28 characters is the longest name the list shows whole; a name of 29 keeps its first 25 and
    // gets "..." after them, so the two names sit on either side of the limit.
    std::string name28 = std::string(24, 'n') + ".dat"; // 28 characters
    std::string name29 = std::string(25, 'm') + ".dat"; // 29 characters
    Tree() {
        fs::create_directories(root / "b");
        // The capital C between b and sub shows that the list ignores case in sorting: by
        // character code C would come before b.
        fs::create_directories(root / "C");
        fs::create_directories(root / "sub" / "inner");
        // The sizes probe the rounding: the list counts 1000 bytes to a KB and rounds up, so 0, 1,
        // 1000 and 1001 bytes show as 0, 1, 1 and 2 KB.
        put("a.dat", 0);
        put("one.dat", 1);
        put("k1000.dat", 1000);
        put("k1001.dat", 1001);
        put(name28, 5);
        put(name29, 5);
        put("skip.txt", 5);
        put("sub/deep.dat", 3);
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The stream is a temporary, closed at the end of the statement, so the file has its full size
    // before a dialog lists it. It makes no directories: those in name must exist already.
    void put(const std::string& name, size_t size) const {
        std::ofstream(root / name, std::ios::binary) << std::string(size, 'z');
    }
};

// Lists ".dat" files under filter 0 and every file under filter 1.
int16_t acceptDat(const char* name, int16_t filter) {
    if (filter == 1) return 1;
    // The length test comes first, so name + n - 4 can't point before the string; it also turns
    // down a file called just ".dat". The comparison minds case: "A.DAT" is not accepted.
    const size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".dat") == 0;
}

const char* const kFilters[] = {"Data (*.dat)", "All files"};

struct Script;
// recordPreview is a plain function with no argument for test data, so it reaches the running
// test's record through this pointer. SetUp points it at the fixture's member and TearDown clears
// it.
Script* script = nullptr;

// What the scripted run does once the dialog's form runs: a list of steps
// queued before selectFile (input is taken by the dialog's modal loop).
struct Script {
    std::vector<std::string> listed; // the file list when the first paint came
    std::vector<std::string> paths;  // paths the preview painter got
    int16_t answerPreview = 1;
};

int16_t recordPreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h, Rect*) {
    // The path is kept even when the answer is 0, in which case nothing is drawn.
    script->paths.push_back(path);
    if (!script->answerPreview) return 0;
    FillAttr fill = kDefaultFillAttr;
    fill.kind = kFillSolid;
    fill.colour = {255, 0, 0, 0};
    setFillAttr(vgc, fill);
    drawBox(vgc, CornerBox{x, y, x + w, y + h});
    return 1;
}

std::string currentDir() {
    char dir[kMaxPath];
    getCurrentDir(dir);
    return dir;
}

} // namespace

// The fixture gives a test a fresh directory tree and a filled-in request. directory and name go
// into selectFile as starting values and come back changed only when the dialog is confirmed;
// startDir is what the process's current directory must be again afterwards, since the dialog
// changes it while it runs.
class FileSelectTest : public DialogTest {
protected:
    Tree tree;
    Script recorded;
    FileRequest request{};
    char directory[kMaxPath]{};
    char name[kMaxPath]{};
    std::string startDir;
    void SetUp() override {
        DialogTest::SetUp();
        script = &recorded;
        initFileRequest(&request);
        request.title = "Open a data file";
        request.filterCount = 2;
        request.filterTexts = kFilters;
        request.acceptFile = acceptDat;
        request.previewPainter = recordPreview;
        std::snprintf(directory, sizeof directory, "%s", tree.root.c_str());
        std::snprintf(name, sizeof name, "start.dat");
        startDir = currentDir();
    }
    void TearDown() override {
        script = nullptr;
        DialogTest::TearDown();
    }
    // The dialog's form, found through its client while it runs: the form
    // is the only top-level dialog, so the test reaches it through a call
    // of the list in the preview painter. Simpler: the items' places are
    // fixed by the template, so the test opens the same template once to
    // learn them.
    struct Places {
        win::Point name, parent, ok, cancel, filters, preview;
        std::vector<win::Point> rows; // centres of the first file list rows
    };
};

// The list texts, with the rules for sizes and long names.
TEST(FileListText, SizesInKilobytesAndLongNamesCut) {
    // The German name is split after \x9A because a hex escape takes in every hex digit that
    // follows, and the next letter is an e.
    struct Case {
        int16_t dir;
        const char* name;
        int32_t size;
        const char* shown;
    } cases[] = {
        {0, "empty", 0, "   empty, 0 KB"},
        {0, "one", 1, "   one, 1 KB"},
        {0, "k", 1000, "   k, 1 KB"},
        {0, "k", 1001, "   k, 2 KB"},
        {1, "folder", 0, " \x07 folder"},
        {0, "nnnnnnnnnnnnnnnnnnnnnnnn.dat", 5, "   nnnnnnnnnnnnnnnnnnnnnnnn.dat, 1 KB"},
        {0, "mmmmmmmmmmmmmmmmmmmmmmmmm.dat", 5, "   mmmmmmmmmmmmmmmmmmmmmmmmm..., 1 KB"},
        {1,
         "Ma\x9A"
         "e und Gewichte aller L\x84nder",
         0,
         " \x07 Ma\x9A"
         "e und Gewichte aller L..."},
    };
    for (const Case& c : cases) {
        char name[64];
        // The entry gets a writable copy; the buffer holds 63 characters, so a longer name in the
        // table would be cut here before the formatter saw it.
        std::snprintf(name, sizeof name, "%s", c.name);
        FileListEntry e{c.dir, name, c.size, 0};
        char out[80];
        // A directory is marked with character 7 and gets no size; a file starts with three blanks
        // instead.
        formatFileListText(e, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
}

TEST(FileListText, LongDirectoriesAreShortenedAtASlash) {
    struct Case {
        std::string dir, shown;
    } cases[] = {
        {"/home/user/data", "/home/user/data"},
        {"/" + std::string(41, 'a'), "/" + std::string(41, 'a')},
        {"/" + std::string(20, 'a') + "/" + std::string(21, 'b') + "/c", "/" + std::string(21, 'b') + "/c"},
        {"/" + std::string(60, 'a'), "."},
        {"/x/" + std::string(45, 'a'), "."},
    };
    for (const Case& c : cases) {
        char out[kMaxPath];
        // Text of 42 characters stays whole. The third case has 45, so leading directories go
        // until the rest, starting at a slash, is short enough: 24 characters. Where no later
        // slash gives a short enough rest, the result is ".".
        shortenDirectoryText(c.dir.c_str(), out, sizeof out);
        EXPECT_EQ(out, c.shown) << c.dir;
    }
}

namespace {

win::Point rowPoint(QplForm* form, int16_t id, int32_t row) {
    win::Hwnd h = formItemWindow(form, id);
    const auto ih = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemHeight, 0, 0));
    const win::Bounds r = win::windowRect(h);
    // Window coordinates count up from the bottom edge, so rows are subtracted from r.top. With
    // r.top 200 and rows 16 high, row 2 has its middle at 200 - 2 - 32 - 8 = 158. Rows count from
    // the list's top edge, so the list must not be scrolled.
    return win::test::toDesktop(h, {20, r.top - 2 - row * ih - ih / 2});
}

// The first row containing the text wins, so a caller must pass a piece that no earlier row has:
// "C" finds the directory C because the search minds case.
int32_t rowOf(QplForm* form, const std::string& text) {
    const auto rows = listTexts(form, fileitem::files);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return static_cast<int32_t>(i);
    // A function that returns a value can't use ASSERT, so a missing text is recorded as a failure
    // and row 0 is returned to let the script go on.
    ADD_FAILURE() << text << " is not listed";
    return 0;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string fieldText(QplForm* form, int16_t id) {
    // Sized by kMaxPath, because the directory and name fields can hold more than the 64 bytes
    // that trimmedItemText reads.
    char text[kMaxPath];
    getFormItemText(form, id, text, sizeof text);
    return text;
}

} // namespace

TEST_F(FileSelectTest, ListsDirectoriesFirstThenTheFilesOfTheFilterWithTheirSizes) {
    std::vector<std::string> listed, allFiles;
    int16_t result = runScripted({[&](QplForm* f) {
                                      listed = listTexts(f, fileitem::files);
                                      EXPECT_EQ(trimmed(win::windowText(f->frame)), "Open a data file");
                                      EXPECT_EQ(listTexts(f, fileitem::drives), std::vector<std::string>{"/"});
                                      EXPECT_EQ(fieldText(f, fileitem::name), "start.dat");
                                      // The second filter lists every file.
                                      win::sendMessage(formItemWindow(f, fileitem::filters), win::lm::selectItem, 1, 1);
                                  },
                                  [&](QplForm* f) {
                                      allFiles = listTexts(f, fileitem::files);
                                      win::test::queueKey(win::vk::esc);
                                  }},
                                 [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
    EXPECT_EQ(result, 0);
    const std::vector<std::string> expected = {
        " \x07 b",
        " \x07 C",
        " \x07 sub",
        "   a.dat, 0 KB",
        "   k1000.dat, 1 KB",
        "   k1001.dat, 2 KB",
        "   mmmmmmmmmmmmmmmmmmmmmmmmm..., 1 KB",
        "   " + tree.name28 + ", 1 KB",
        "   one.dat, 1 KB",
    };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(allFiles.size(), expected.size() + 1);
    EXPECT_NE(std::find(allFiles.begin(), allFiles.end(), "   skip.txt, 1 KB"), allFiles.end());
    EXPECT_STREQ(name, "start.dat");
    EXPECT_EQ(currentDir(), startDir);
}

TEST_F(FileSelectTest, ParentButtonAndDoubleClickNavigateAndOkHandsBackNameAndDirectory) {
    std::vector<std::string> inSub;
    int16_t result = runScripted(
        {[&](QplForm* f) {
             // The point is taken once and clicked twice in the same place, which makes a double
             // click and opens the directory; a single click would only select it.
             const win::Point p = rowPoint(f, fileitem::files, rowOf(f, "sub"));
             win::test::queueClick(p);
             win::test::queueClick(p);
         },
         [&](QplForm* f) {
             inSub = listTexts(f, fileitem::files);
             // canonical resolves symbolic links, so the comparison also holds where the temporary
             // directory is reached through one.
             EXPECT_EQ(trimmed(fieldText(f, fileitem::directory)), fs::canonical(tree.root / "sub").string());
             win::test::queueClick(itemCentre(f, fileitem::parent));
         },
         [&](QplForm* f) {
             // Three directories and six .dat files; skip.txt is left out and there is no entry
             // for the parent directory.
             EXPECT_EQ(listTexts(f, fileitem::files).size(), 9u) << "back in the tree's root";
             win::test::queueClick(rowPoint(f, fileitem::files, rowOf(f, "k1001.dat")));
         },
         [&](QplForm* f) {
             EXPECT_EQ(fieldText(f, fileitem::name), "k1001.dat");
             ASSERT_FALSE(script->paths.empty());
             EXPECT_EQ(script->paths.back(), (tree.root / "k1001.dat").string());
             // The preview area shows what the painter drew.
             win::Hwnd preview = formItemWindow(f, fileitem::preview);
             EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(preview, {20, 20})), 0xFF0000u);
             win::test::queueKey(win::vk::enter);
         }},
        [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(inSub, (std::vector<std::string>{" \x07 inner", "   deep.dat, 1 KB"}));
    EXPECT_STREQ(name, "k1001.dat");
    EXPECT_EQ(std::string(directory), fs::canonical(tree.root).string());
    EXPECT_EQ(currentDir(), startDir) << "the current directory is restored";
}

TEST_F(FileSelectTest, ADirectorySelectedFillsThePreviewWithTheDialogColour) {
    request.previewPainter = nullptr;
    runScripted({[&](QplForm* f) { win::test::queueClick(rowPoint(f, fileitem::files, rowOf(f, "C"))); },
                 [&](QplForm* f) {
                     EXPECT_EQ(fieldText(f, fileitem::name), "") << "a directory empties the name";
                     ColourRecord dialog;
                     getSystemColour(1, &dialog);
                     // A pixel packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
                     // (204, 204, 204) gives 0xCCCCCC.
                     const gpi::Colour expected = (static_cast<gpi::Colour>(dialog.red) << 16) |
                                                  (static_cast<gpi::Colour>(dialog.green) << 8) |
                                                  static_cast<gpi::Colour>(dialog.blue);
                     win::Hwnd preview = formItemWindow(f, fileitem::preview);
                     EXPECT_EQ(win::test::desktopPixel(win::test::toDesktop(preview, {20, 20})), expected);
                     win::test::queueKey(win::vk::esc);
                 }},
                [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
}

TEST_F(FileSelectTest, AnEmptyNameConfirmsOnlyInDirectoryMode) {
    for (int16_t directoryMode : {0, 1}) {
        request.acceptEmptyName = directoryMode;
        // A confirmed run writes into both buffers, so each round fills them afresh.
        std::snprintf(name, sizeof name, "keep");
        std::snprintf(directory, sizeof directory, "%s", tree.root.c_str());
        // The list of steps differs by mode because runScripted fails when steps are left over:
        // with directoryMode 1 the OK click ends the dialog and an Esc step could not run.
        std::vector<std::function<void(QplForm*)>> steps = {[&](QplForm* f) {
            setFormItemText(f, fileitem::name, "");
            win::test::queueClick(itemCentre(f, fileitem::ok));
        }};
        // Without the directory mode the dialog stays open for Esc.
        if (!directoryMode)
            steps.push_back([&](QplForm* f) {
                EXPECT_TRUE(f->visible);
                win::test::queueKey(win::vk::esc);
            });
        int16_t result =
            runScripted(steps, [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
        if (directoryMode) {
            EXPECT_EQ(result, 1);
            EXPECT_STREQ(name, "");
            EXPECT_EQ(std::string(directory), fs::canonical(tree.root).string());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(name, "keep");
        }
    }
}

TEST_F(FileSelectTest, CancelAfterNavigationLeavesBuffersAndCurrentDirectory) {
    const std::string givenDir = directory;
    int16_t result = runScripted({[&](QplForm* f) { win::test::queueClick(itemCentre(f, fileitem::parent)); },
                                  [&](QplForm* f) {
                                      // The dialog moves the process's own current directory as it
                                      // navigates, so the check after it returns tests a real
                                      // restoration and not a value that never moved.
                                      EXPECT_NE(currentDir(), fs::canonical(tree.root).string());
                                      win::test::queueClick(itemCentre(f, fileitem::ok + 1));
                                  }},
                                 [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(directory), givenDir);
    EXPECT_STREQ(name, "start.dat");
    EXPECT_EQ(currentDir(), startDir);
}

// The name is never cut: up to the field's 1024 characters it comes back
// whole, and one the caller's buffer cannot hold is refused with a message.
TEST_F(FileSelectTest, LongNamesComeBackWholeOrAreRefused) {
    // 300 characters fit the fixture's kMaxPath buffer but not the 100 bytes used in the second
    // run.
    const std::string longName(300, 'q');
    int16_t result = runScripted({[&](QplForm* f) {
                                     setFormItemText(f, fileitem::name, longName.c_str());
                                     win::test::queueKey(win::vk::enter);
                                 }},
                                 [&] { return selectFile(&request, directory, sizeof directory, name, sizeof name); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(name), longName);
    char small[100] = "small";
    // The record must be empty here so that the last check sees just the refusal from the second
    // run.
    clearShownMessages();
    result = runScripted({[&](QplForm* f) {
                              setFormItemText(f, fileitem::name, longName.c_str());
                              win::test::queueKey(win::vk::enter);
                          },
                          [&](QplForm* f) {
                              EXPECT_TRUE(f->visible) << "refused: the dialog stays";
                              win::test::queueKey(win::vk::esc);
                          }},
                         [&] { return selectFile(&request, directory, sizeof directory, small, sizeof small); });
    EXPECT_EQ(result, 0);
    // Nothing of the refused name may reach the buffer, not even its first 99 characters.
    EXPECT_STREQ(small, "small");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNameTooLong});
}
