// The table window's Export command as a user meets it on the headless
// window system: the options dialog, the file dialog, the extension that
// CSV and DIF files always get, the overwrite question and a read-only
// target directory.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/windows/formitems.h"
#include "io/table/exportcommand.h"
#include "io/table/tableexport.h"
#include "table/tablecells.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/formsteps.h"
#include "table/window/tableopen.h"
#include "tests/table/window/tablewindow_fixture.h"

namespace fs = std::filesystem;

namespace {

namespace exportform {
constexpr int16_t verticalRules = 3, frame = 7, formats = 9, selectionOnly = 11, ok = 15;
}

// The options dialog: the format row chosen and confirmed.
std::function<void(QplForm*)> chooseFormat(int16_t row) {
    // The row is captured by value, because the step runs only after chooseFormat has returned.
    return [row](QplForm* f) {
        formsteps::clickEntry(f, exportform::formats, row);
        formsteps::click(f, exportform::ok);
    };
}

// Opens an empty table window for each test. The export options and the last format row outlive a
// single export, so SetUp clears them; otherwise a test would start with the format an earlier one
// left.
class ExportCommandTest : public TableWindowTest {
protected:
    QplWindow* window = nullptr;
    TableDocument* table = nullptr;

    void SetUp() override {
        TableWindowTest::SetUp();
        exportOptions() = ExportOptions{};
        lastExportFormatRow() = 0;
        window = open("");
        ASSERT_NE(window, nullptr);
        table = doc(window);
        setCellText(table, 0, 1, "A", 0);
        setCellText(table, 1, 1, "1.5", 0);
        setCellText(table, 2, 1, "x;y", 0);
    }
    void TearDown() override {
        exportOptions() = ExportOptions{};
        TableWindowTest::TearDown();
    }
    // The steps serve the dialogs in turn, first the options, then the file name; a dialog left
    // without a step is cancelled. The result starts at -1, which no test expects, so a command
    // that never ran cannot pass for a cancelled one.
    int16_t runExport(const std::vector<std::function<void(QplForm*)>>& steps, int* dialogs = nullptr) {
        int16_t result = -1;
        const int count = runWithFileDialogs([&] { result = cmdExportTable(window); }, steps);
        if (dialogs) *dialogs = count;
        return result;
    }
};

} // namespace

TEST_F(ExportCommandTest, CsvAlwaysGetsItsExtension) {
    ASSERT_EQ(runExport({chooseFormat(1), typeFileName("x.txt")}), 1);
    // The typed extension is replaced, not added to: x.txt becomes x.csv, and no file appears
    // under the typed name.
    EXPECT_FALSE(fs::exists(dir.file("x.txt")));
    ASSERT_TRUE(fs::exists(dir.file("x.csv")));
    EXPECT_EQ(dir.read("x.csv"), "Name,A\r\nLine 1,1.5\r\nLine 2,x;y\r\n");
    EXPECT_EQ(exportOptions().kind, ExportKind::csv);
    EXPECT_EQ(lastExportFormatRow(), 1);
    // DIF too: added in lower case to a bare name, kept in the case typed.
    ASSERT_EQ(runExport({chooseFormat(2), typeFileName("WERTE")}), 1);
    EXPECT_TRUE(fs::exists(dir.file("WERTE.dif")));
    EXPECT_FALSE(fs::exists(dir.file("WERTE.DIF")));
    ASSERT_EQ(runExport({chooseFormat(2), typeFileName("Mai Werte.DIF")}), 1);
    EXPECT_TRUE(fs::exists(dir.file("Mai Werte.DIF")));
    // Other kinds keep the name as typed.
    ASSERT_EQ(runExport({chooseFormat(3), typeFileName("tab.txt")}), 1);
    EXPECT_EQ(dir.read("tab.txt").rfind("%\r\n% @(#)created by Qavo 8", 0), 0u);
}

TEST_F(ExportCommandTest, TheLatexItemsOnlyForLatex) {
    bool latexOffForText = false, latexOnForLatex = false;
    runExport({[&](QplForm* f) {
        latexOffForText = !formsteps::enabled(f, exportform::frame) &&
                          !formsteps::enabled(f, exportform::verticalRules) &&
                          formsteps::enabled(f, exportform::selectionOnly);
        formsteps::clickEntry(f, exportform::formats, 3);
        // The next tick looks again; cancel then.
    }});
    lastExportFormatRow() = 3;
    runExport({[&](QplForm* f) { latexOnForLatex = formsteps::enabled(f, exportform::frame); }});
    EXPECT_TRUE(latexOffForText);
    EXPECT_TRUE(latexOnForLatex);
}

TEST_F(ExportCommandTest, AnExistingFileIsKeptUnlessTheUserReplacesIt) {
    dir.write("old.csv", "old");
    int dialogs = 0;
    // Answer 0: the file dialog comes back (and is cancelled).
    EXPECT_EQ(runExport({chooseFormat(1), typeFileName("old.csv")}, &dialogs), 0);
    // Options, file name, and the file name again after the refusal make three.
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(dir.read("old.csv"), "old");
    EXPECT_EQ(shownMessageIds().back(), ids::graph::replaceFileAsk);
    // Replace.
    queuedAnswers[ids::graph::replaceFileAsk].push_back(1);
    EXPECT_EQ(runExport({chooseFormat(1), typeFileName("old.csv")}), 1);
    EXPECT_EQ(dir.read("old.csv"), "Name,A\r\nLine 1,1.5\r\nLine 2,x;y\r\n");
    // Cancelling the options dialog writes nothing.
    EXPECT_EQ(runExport({}), 0);
}

TEST_F(ExportCommandTest, AReadOnlyDirectoryIsRefused) {
    // Root passes over permission bits, so the export has to run as an ordinary user. Switching
    // needs root, and it is done in a child so that the test program itself stays root.
    ASSERT_EQ(geteuid(), 0u) << "the test switches a child to another user";
    const fs::path readOnly = dir.path / "ro";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    ::chmod(dir.path.c_str(), 0755);
    const std::string target = (readOnly / "t.csv").string();
    // Buffered output is written out before the fork, or the child would inherit a copy it could
    // print a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A failed expectation in the child would stay in its own copy of memory, so it reports by
    // exit code, 10 to 14 telling which check failed. _exit also skips destructors and exit
    // handlers, which are left to the parent.
    if (child == 0) {
        const passwd* nobody = getpwnam("nobody");
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
        clearShownMessages();
        int dialogs = 0;
        fakeHost.directory = readOnly.string();
        const int16_t result = runExport({chooseFormat(1), typeFileName("t.csv")}, &dialogs);
        if (result != 0) _exit(11);
        if (dialogs != 3) _exit(12);
        const auto shown = shownMessageIds();
        if (shown.empty() || shown.front() != ids::graph::fileReadOnly) _exit(13);
        if (fs::exists(target)) _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Catches a leftover under any name, not just t.csv.
    EXPECT_TRUE(fs::is_empty(readOnly));
}
