// Saving tables as a user saves them: the name Save As proposes, the file
// dialog with a read-only target, the overwrite question and a write that
// fails, each asking again; and the question before a changed table's
// window closes, with its three answers, on a real table window.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "table/tablecells.h"
#include "table/tablefile.h"
#include "table/window/tableopen.h"
#include "tablewindow_fixture.h"

namespace fs = std::filesystem;

namespace {

// Answers are given as plain numbers through queuedAnswers. For the save question, kSave and
// kDiscard let the close go on (1) and kCancel stops it (0); the second set answers the replace
// question.
constexpr int16_t kSave = 0, kDiscard = 1, kCancel = 2;
constexpr int16_t kAskAgain = 0, kReplace = 1;

class TableSaveTest : public TableWindowTest {
protected:
    void SetUp() override {
        TableWindowTest::SetUp();
        window = open("");
        ASSERT_NE(window, nullptr);
        table = doc(window);
        setCellText(table, 1, 1, "Länge", 0);
        setCellText(table, 2, 1, "12,5", 0);
        // Without the flag askSaveChanges returns 1 at once and asks nothing, so the closing tests
        // would have no question to answer.
        table->flags |= tableflag::modified;
    }
    // Clears the flag before the base class tears down, so that a table left changed raises no
    // save question for which no answer is queued. The table is null when SetUp stopped early or
    // the test closed the window itself.
    void TearDown() override {
        if (table) table->flags &= static_cast<uint8_t>(~tableflag::modified);
        TableWindowTest::TearDown();
    }
    // The cell texts of a saved file, read back by the table reader.
    std::string readBack(const std::string& path) {
        // The file is read into a separate document without opening a window, so the table under
        // test and the count of open tables stay as they are. A failed read gives an empty string,
        // which matches none of the expected texts. The texts are copied before the document is
        // deleted.
        TableDocument* t = newTableDocument();
        std::string out;
        if (readTableFile(t, path.c_str())) out = std::string(getCellText(t, 1, 1)) + "|" + getCellText(t, 2, 1);
        deleteTableDocument(t);
        return out;
    }
    // Runs Save As with one step for each file dialog expected and stores the number of dialogs in
    // `dialogs`. A dialog for which no step is left is cancelled: no steps at all give one dialog
    // and the result 0.
    int16_t saveAs(const std::vector<std::function<void(QplForm*)>>& steps, int* dialogs,
                   const char* suggested = nullptr) {
        // Neither 0 nor 1, so a run that never reaches saveTableAs cannot pass for a cancel or a
        // save.
        int16_t result = -1;
        *dialogs =
            runWithFileDialogs([&] { result = saveTableAs(window, suggested ? suggested : table->path); }, steps);
        return result;
    }
    QplWindow* window = nullptr;
    TableDocument* table = nullptr;
};

} // namespace

TEST_F(TableSaveTest, SaveAsProposesTheTablesNameANumberedOneOrNone) {
    // A name that already ends in .qtf, in either case, is kept and gets no number, even with
    // 0x40. Another extension is replaced by .qtf: 0x40 then appends a number or raises the one
    // there, so _07 becomes _08, while 0x20 puts it in front. "Table 1" is no file name, so
    // nothing is proposed.
    const struct {
        const char* suggested;
        int16_t numbered;
        const char* proposed;
    } cases[] = {
        {"/daten/Messung.QTF", 0, "Messung.QTF"},
        {"/daten/Messreihe Mai.qtf", 0x40, "Messreihe Mai.qtf"},
        {"/daten/Messung.csv", 0, "Messung.qtf"},
        {"/daten/Messung Mai.CSV", 0, "Messung Mai.qtf"},
        {"/daten/Messung.csv", 0x40, "Messung_00.qtf"},
        {"/daten/Messung_07.csv", 0x40, "Messung_08.qtf"},
        {"/daten/Messung.csv", 0x20, "00_Messung.qtf"},
        {"/daten/Messung.QT~", 0x40, "Messung_00.qtf"},
        {"Table 1", 0x40, ""},
        {"", 0x40, ""},
    };
    for (const auto& c : cases) {
        // The preference is shared by the whole program, so each row sets its own value and
        // inherits none from the row before.
        graphPreferences().numberedNames = c.numbered;
        char out[1024];
        proposeTableSaveName(c.suggested, out);
        EXPECT_STREQ(out, c.proposed) << c.suggested << " " << c.numbered;
    }
}

TEST_F(TableSaveTest, SaveAsWritesTheChosenQtfFileAndNamesTheWindowAfterIt) {
    const std::string sub = dir.file("Tabellen");
    fs::create_directories(sub);
    // The typed name has neither folder nor extension: the folder comes from here and .qtf is
    // added, which makes Tabellen/Ergebnis.qtf.
    fakeHost.directory = sub;
    int dialogs = 0;
    ASSERT_EQ(saveAs({typeFileName("Ergebnis")}, &dialogs), 1);
    EXPECT_EQ(dialogs, 1);
    const std::string target = sub + "/Ergebnis.qtf";
    EXPECT_EQ(readBack(target), "Länge|12,5");
    EXPECT_STREQ(table->path, target.c_str());
    EXPECT_STREQ(window->title, target.c_str());
    EXPECT_TRUE(table->flags & tableflag::hasFile);
    EXPECT_FALSE(table->flags & tableflag::modified);
    // A table with a file carries no number, so it no longer holds one of the "Table n" numbers.
    EXPECT_EQ(table->windowNumber, 0);
    EXPECT_EQ(fakeHost.directory, sub) << "the directory of the save stays the current one";
    ASSERT_EQ(fakeHost.recent, std::vector<std::string>{target});
    EXPECT_EQ(fakeHost.recentWith[0], window);

    // Cancel writes nothing and leaves the table as it was.
    table->flags |= tableflag::modified;
    // The save above cleared the modified flag, so it was set again first; otherwise a cancel that
    // wrongly cleared it would go unnoticed.
    ASSERT_EQ(saveAs({}, &dialogs), 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_STREQ(table->path, target.c_str());
    EXPECT_TRUE(table->flags & tableflag::modified);
}

// An untitled table read from a CSV offers the CSV's name as a table file,
// in the CSV's folder: OK alone saves it there.
TEST_F(TableSaveTest, SaveAsOfATableReadFromACsvProposesItsNameInItsFolder) {
    fs::create_directories(dir.file("Messreihe Mai"));
    const std::string csv = dir.write("Messreihe Mai/Temperatur_Mai.CSV", "x;y\n1;2\n");
    // Only sourcePath is set. The table's path is still "Table 1", which yields no proposal of its
    // own, so the name and folder found below must come from the CSV.
    std::snprintf(table->sourcePath, sizeof table->sourcePath, "%s", csv.c_str());
    int dialogs = 0;
    // Nothing is typed, only Enter is pressed, so the file saved shows what the dialog had
    // proposed.
    ASSERT_EQ(saveAs({[](QplForm*) { win::test::queueKey(win::vk::enter); }}, &dialogs), 1);
    EXPECT_EQ(dialogs, 1);
    const std::string target = dir.file("Messreihe Mai/Temperatur_Mai.qtf");
    EXPECT_EQ(readBack(target), "Länge|12,5");
    EXPECT_STREQ(table->path, target.c_str());
    EXPECT_EQ(dir.read("Messreihe Mai/Temperatur_Mai.CSV"), "x;y\n1;2\n") << "the CSV is kept";
}

TEST_F(TableSaveTest, AReadOnlyTargetIsRefusedAndTheDialogAsksAgain) {
    const std::string locked = dir.write("Gesperrt.qtf", "alt");
    fs::permissions(locked, fs::perms::owner_read);
    int dialogs = 0;
    // The first name hits the locked file and is refused with one message; the second dialog then
    // takes a free name, and the save still returns 1.
    ASSERT_EQ(saveAs({typeFileName("Gesperrt"), typeFileName("Frei")}, &dialogs), 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{locked});
    EXPECT_EQ(dir.read("Gesperrt.qtf"), "alt");
    EXPECT_EQ(readBack(dir.file("Frei.qtf")), "Länge|12,5");
    EXPECT_STREQ(table->path, dir.file("Frei.qtf").c_str());
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(TableSaveTest, AnExistingTargetIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string existing = dir.write("Alt.qtf", "alt");
    // The first answer asks again, the second replaces.
    queuedAnswers[ids::graph::replaceFileAsk] = {kAskAgain, kReplace};
    int dialogs = 0;
    ASSERT_EQ(saveAs({typeFileName("Alt"), typeFileName("Alt")}, &dialogs), 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::replaceFileAsk, ids::graph::replaceFileAsk}));
    EXPECT_EQ(readBack(existing), "Länge|12,5");

    // A window of a pipe session replaces without asking.
    clearShownMessages();
    // A non-zero owner tag marks the window as a session's. No answer is queued here, and it goes
    // back to 0 before the checks.
    window->ownerTag = 4;
    table->flags |= tableflag::modified;
    // The file already holds "12,5" from the save above, so only a new value can prove that it was
    // replaced again.
    setCellText(table, 2, 1, "13", 0);
    ASSERT_EQ(saveAs({typeFileName("Alt")}, &dialogs), 1);
    window->ownerTag = 0;
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(readBack(existing), "Länge|13");
}

// A directory nothing can be written to: read-only, and for a user whom
// permissions do not stop, no room for a file either. Lifted by `lift`.
struct FullDirectory {
    std::string path;
    rlimit old{};
    explicit FullDirectory(const std::string& p) : path(p) {
        fs::create_directories(path);
        // Reading and entering stay allowed, so the directory can still be listed, but no file can
        // be created in it.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tiny = old;
        // Only the soft limit is lowered. The hard limit keeps its old value, so lift() can raise
        // the soft one again without special rights. It holds for every file the process writes,
        // not just for those in this directory.
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // May be called more than once, since it sets the same saved limit and permissions each time.
    // The tests call it by hand, and the destructor repeats it if a test ends early, before the
    // fixture's TearDown.
    void lift() {
        setrlimit(RLIMIT_FSIZE, &old);
        fs::permissions(path, fs::perms::owner_all);
    }
    ~FullDirectory() { lift(); }
};

TEST_F(TableSaveTest, AFailedWriteIsReportedAndTheDialogAsksAgain) {
    FullDirectory full(dir.file("Voll"));
    fakeHost.directory = full.path;
    int dialogs = 0;
    const int16_t result = saveAs({typeFileName("Neu"),
                                   [&](QplForm* f) {
                                       // The directory must be writable before the name is
                                       // accepted, because the write follows as soon as the dialog
                                       // closes.
                                       full.lift();
                                       typeFileName("Gerettet")(f);
                                   }},
                                  &dialogs);
    // Lifts the limits even if the second dialog never came up, so that the checks below run under
    // normal conditions.
    full.lift();
    ASSERT_EQ(result, 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(full.path)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Gerettet.qtf"}) << "no half file and no work file";
    EXPECT_EQ(readBack(full.path + "/Gerettet.qtf"), "Länge|12,5");
    EXPECT_STREQ(table->path, (full.path + "/Gerettet.qtf").c_str());
}

TEST_F(TableSaveTest, AFailedWriteThenCancelLeavesTheTableUntitled) {
    FullDirectory full(dir.file("Voll"));
    fakeHost.directory = full.path;
    int dialogs = 0;
    // One step for two dialogs: "Neu" fails to be written, and the dialog that comes up again is
    // cancelled, which gives 0.
    const int16_t result = saveAs({typeFileName("Neu")}, &dialogs);
    full.lift();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogs, 2) << "asked again, then cancelled";
    EXPECT_STREQ(table->path, "Table 1");
    EXPECT_STREQ(window->title, "Table 1");
    EXPECT_FALSE(table->flags & tableflag::hasFile);
    // The flag has to survive the failure, or closing the window would drop the changes without a
    // question.
    EXPECT_TRUE(table->flags & tableflag::modified);
    EXPECT_TRUE(fs::is_empty(full.path));
}

TEST_F(TableSaveTest, ClosingAChangedTableAsksAndItsAnswersSaveDiscardOrKeep) {
    const std::string path = dir.file("Messung.QTF");
    setTablePath(window, path.c_str());
    // Save puts "neu" on disk and goes on, Discard goes on with the old "12,5" there, and Cancel
    // returns 0 and writes nothing.
    const struct {
        int16_t answer;
        int16_t goesOn;
        const char* onDisk;
    } cases[] = {
        {kSave, 1, "Länge|neu"},
        {kDiscard, 1, "Länge|12,5"},
        {kCancel, 0, "Länge|12,5"},
    };
    for (const auto& c : cases) {
        // On disk the old value, in the window a change.
        setCellText(table, 2, 1, "12,5", 0);
        // Written anew for each case, because the Save case leaves "neu" in the file and the next
        // one must start from the old value.
        ASSERT_EQ(writeTableFile(table, path.c_str()), 1);
        setCellText(table, 2, 1, "neu", 0);
        table->flags |= tableflag::modified;
        clearShownMessages();
        queuedAnswers[ids::graph::saveChangesAsk] = {c.answer};
        EXPECT_EQ(askSaveChanges(window), c.goesOn) << c.answer;
        ASSERT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::saveChangesAsk}) << c.answer;
        EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{path});
        EXPECT_EQ(readBack(path), c.onDisk) << c.answer;
        // Only a save clears the flag; after Discard the table still counts as changed, though the
        // close may go on.
        EXPECT_EQ((table->flags & tableflag::modified) != 0, c.answer != kSave) << c.answer;
    }
    // Through the window: Cancel keeps it, Discard closes it.
    queuedAnswers[ids::graph::saveChangesAsk] = {kCancel, kDiscard};
    table->flags |= tableflag::modified;
    EXPECT_EQ(destroyWindow(window), 0);
    EXPECT_EQ(countTables(), 1);
    EXPECT_EQ(destroyWindow(window), 1);
    EXPECT_EQ(countTables(), 0);
    // The document went with its window, and TearDown would otherwise write its flags through a
    // dangling pointer.
    table = nullptr;
    EXPECT_EQ(readBack(path), "Länge|12,5");
}

TEST_F(TableSaveTest, NoQuestionForAnUnchangedTableOrAWindowOfASession) {
    table->flags &= static_cast<uint8_t>(~tableflag::modified);
    EXPECT_EQ(askSaveChanges(window), 1);
    table->flags |= tableflag::modified;
    // The table is changed again here, so the owner tag alone is what keeps the question away.
    window->ownerTag = 2;
    EXPECT_EQ(askSaveChanges(window), 1);
    window->ownerTag = 0;
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(TableSaveTest, SavingAnUntitledTableGoesThroughSaveAsAndAFailureAsksAgain) {
    // Save: the dialog is cancelled, so the question comes again; the
    // second Save names the file.
    queuedAnswers[ids::graph::saveChangesAsk] = {kSave, kSave};
    int16_t result = -1;
    const int dialogs = runWithFileDialogs([&] { result = askSaveChanges(window); },
                                           {[](QplForm*) { win::test::queueKey(win::vk::esc); }, typeFileName("Neu")});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::saveChangesAsk, ids::graph::saveChangesAsk}));
    EXPECT_EQ(readBack(dir.file("Neu.qtf")), "Länge|12,5");
    EXPECT_FALSE(table->flags & tableflag::modified);

    // A table whose file has become read-only: the refusal, then the
    // question again, answered Cancel.
    fs::permissions(dir.file("Neu.qtf"), fs::perms::owner_read);
    table->flags |= tableflag::modified;
    clearShownMessages();
    queuedAnswers[ids::graph::saveChangesAsk] = {kSave, kCancel};
    // The table has its file by now, so Save writes straight to it without a dialog. The refusal
    // leads back to the question, and Cancel ends it with 0.
    EXPECT_EQ(askSaveChanges(window), 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::saveChangesAsk, ids::graph::fileReadOnly,
                                                        ids::graph::saveChangesAsk}));
    fs::permissions(dir.file("Neu.qtf"), fs::perms::owner_all);
}
