// Save As of a graph through the file dialog, in the started program on the
// headless presenter with fresh settings, as a newcomer meets it: the dialog
// starts in the folder the program was started from, a typed absolute path
// is taken as it is, the name keeps the case the user typed and gets the
// default extension (in lower case) only when it has none, and a save that fails leaves the
// document's name and its window's title as they were.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/directories.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"

namespace savenames_test {

namespace fs = std::filesystem;

namespace {

constexpr int16_t kSaveAsCommand = 28; // graph window: Save As

class SaveNames : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-savenames-" + std::to_string(std::random_device{}()));
    fs::path start = dir / "start";
    fs::path before = fs::current_path();
    QplWindow* frame = nullptr;

    void SetUp() override {
        fs::create_directories(dir / "config");
        fs::create_directories(start);
        fs::create_directories(dir / "elsewhere");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        // The program is started in the start folder, with no settings file.
        fs::current_path(start);
        ASSERT_EQ(startProgram(), 1);
        fs::current_path(dir);
        installMessageRecorder();
        clearShownMessages();
        // No texts of the system (file name, date, time) on the new page.
        programSettings.fileNameText = programSettings.dateText = programSettings.timeText = 0;
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        win::test::processPending();
    }
    void TearDown() override {
        if (GraphDocument* d = frame ? graphDocumentOf(frame) : nullptr) d->modified = 0;
        endProgram();
        fs::current_path(before);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Save As with `name` typed into the dialog; the folder the dialog showed.
    std::string saveAs(const std::string& name) {
        std::string shown;
        const int dialogs =
            runWithFileDialogs([&] { sendWindowMessage(frame, qplmsg::command, kSaveAsCommand, 0); }, {[&](QplForm* f) {
                                   char here[kMaxPath] = "";
                                   getCurrentDir(here);
                                   shown = here;
                                   typeFileName(name)(f);
                               }});
        EXPECT_GE(dialogs, 1);
        win::test::processPending();
        return shown;
    }
    const GraphDocument* document() const { return graphDocumentOf(frame); }
};

} // namespace

TEST_F(SaveNames, TheDialogStartsInTheStartFolderAndTheNameKeepsItsCase) {
    const std::string shown = saveAs("saved.qgf");
    EXPECT_EQ(fs::path(shown), start);
    const fs::path saved = start / "saved.qgf";
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(start / "saved.QGF"));
    EXPECT_EQ(std::string(document()->fileName), saved.string());
    EXPECT_EQ(std::string(frame->title), saved.string());
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{});
    // The empty graph that the start-up tests open.
    if (std::getenv("QAVO_UPDATE_GOLDEN"))
        fs::copy_file(saved, fs::path(QAVO_FIXTURES) / "graph" / "empty.qgf", fs::copy_options::overwrite_existing);

    // A bare name gets the default extension in lower case, whatever its own.
    saveAs("Plain");
    EXPECT_TRUE(fs::exists(start / "Plain.qgf"));
    EXPECT_FALSE(fs::exists(start / "Plain.QGF"));
    saveAs("lower");
    EXPECT_TRUE(fs::exists(start / "lower.qgf"));
    EXPECT_EQ(std::string(document()->fileName), (start / "lower.qgf").string());
}

TEST_F(SaveNames, ATypedAbsolutePathIsTakenAsItIs) {
    const fs::path target = dir / "elsewhere" / "saved.qgf";
    saveAs(target.string());
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(std::string(document()->fileName), target.string());
    EXPECT_EQ(std::string(frame->title), target.string());
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{});
}

TEST_F(SaveNames, AFailedSaveLeavesTheNameAndTheTitle) {
    // An untitled window and a named one.
    for (const char* first : {"", "named.qgf"}) {
        SCOPED_TRACE(first);
        if (*first) saveAs(first);
        const std::string name = document()->fileName, title = frame->title;
        const int16_t hasFile = document()->hasFile;
        clearShownMessages();
        saveAs((dir / "no-such-folder" / "lost.qgf").string());
        EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
        ASSERT_FALSE(shownMessageIds().empty());
        EXPECT_EQ(shownMessageIds().front(), ids::graph::fileNotSaved);
        EXPECT_EQ(std::string(document()->fileName), name);
        EXPECT_EQ(std::string(frame->title), title);
        EXPECT_EQ(document()->hasFile, hasFile);
    }
}

} // namespace savenames_test
