// The file-list dialog as the user meets it on the headless window system:
// adding, removing and clearing files, browsing into directories and back
// (the process's current directory untouched), names with non-ASCII letters,
// and list files saved and loaded; the list files themselves byte by byte.
#include "chart/dialogs/filelistdialog.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chart/dialogs/filelistfile.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/files/files.h"
#include "framework/files/streamfile.h"
#include "views/fileselect.h"
#include "platform/os/cp850.h"
#include "resources/stringids.h"
#include "tests/views/dialog_fixture.h"
#include "tests/table/window/formsteps.h"

namespace fs = std::filesystem;

namespace {

namespace fl = filelistitem;
using Step = std::function<void(QplForm*)>;

// Binary mode keeps each byte as it is on disk. A file that can't be opened reads as an empty
// string, which SetUp uses to notice a missing fixture.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The temporary stream truncates an existing file and closes at the end of the statement, so the
// bytes can be read back on the very next line.
void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
// Low byte first whatever the host's byte order. The cast to unsigned lets a negative value go
// through the shifts bit by bit: 40 gives 28 00 00 00, -1 gives four FF bytes.
std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
// The length counts bytes and includes the closing zero: "/b.QGF" is stored as 7, its six
// characters and a 0.
std::string counted(const std::string& text) { return le32(static_cast<int32_t>(text.size() + 1)) + text + '\0'; }

std::string currentDir() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Each test gets its own directory tree and a list, start directory and option that the dialog
// edits in place, so a test reads the outcome from these members after run().
class FileListDialog : public DialogTest {
protected:
    // The random part keeps concurrent runs apart. It has at most nine digits because the tests
    // depend on a short path: under /tmp the whole is at most 22 characters, which the 26 of the
    // directory field can show uncut.
    fs::path dir = fs::temp_directory_path() / ("qavo-fl-" + std::to_string(std::random_device{}() % 1000000000));
    DynArray list{};
    char start[kMaxPath] = "";
    int16_t option = 0;

    void SetUp() override {
        DialogTest::SetUp();
        fs::create_directories(dir / "sub");
        // Real graph files: the previews read them.
        const std::string graph = slurp(fs::path(QAVO_FIXTURES) / "graph" / "golden.qgf");
        // Without the graph bytes the test body would run on empty files; a fatal failure here
        // keeps it from starting.
        ASSERT_FALSE(graph.empty());
        // Mixed case on purpose: the dialog orders names without regard to case. The steps click
        // by position, "sub" 0, a.qgf 1, b.QGF 2, Größe.QGF 3, so another file here shifts these
        // numbers.
        for (const char* name : {"b.QGF", "a.qgf", "Größe.QGF"}) spit(dir / name, graph);
        // Add All must pass this one over; the tests expect three files from it, not four.
        spit(dir / "note.txt", "x");
        spit(dir / "sub" / "c.QGF", graph);
        // The elements are the string pointers themselves, which is why entries are read through
        // char**.
        initArrayStep(&list, sizeof(char*), 8);
        std::snprintf(start, sizeof start, "%s", dir.c_str());
    }
    void TearDown() override {
        // The entries go before the array, since the array holds the only pointers to the strings
        // made in add().
        clearFileList(&list);
        freeArray(&list);
        std::error_code ignored;
        // The error code overload doesn't throw, so a failed removal can't keep the base class
        // from its own teardown.
        fs::remove_all(dir, ignored);
        DialogTest::TearDown();
    }
    // Puts an entry straight into the list, past the dialog's own check for duplicates. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void add(const std::string& path) {
        char* copy = nullptr;
        ASSERT_EQ(setString(&copy, path.c_str()), 1);
        ASSERT_EQ(appendArrayItem(&list, &copy), 1);
    }
    // Copies the texts, so a snapshot taken in the middle of a dialog survives later edits of the
    // list. They stay in the program's code page; compare them with in(), not with a UTF-8
    // literal.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count; ++i) out.push_back(*static_cast<char**>(getArrayItem(&list, i)));
        return out;
    }
    int16_t run(std::vector<Step> steps, int16_t clearOnCancel = 0) {
        return runScripted(std::move(steps), [&] { return editFileList(start, &list, 1, 1, clearOnCancel, &option); });
    }
    // A path of the directory as the program holds it (code page 850).
    std::string in(const char* name) const {
        std::string path;
        EXPECT_TRUE(os::utf8ToCp850((dir / name).string(), path));
        return path;
    }
};

// The name field of the file dialog filled and confirmed.
Step typeName(const std::string& name) {
    // The name is captured by value, because the step runs long after the argument of typeName is
    // gone.
    return [name](QplForm* f) {
        setFormItemText(f, fileitem::name, name.c_str());
        win::test::queueKey(win::vk::enter);
    };
}

} // namespace

TEST_F(FileListDialog, FilesAreAddedOnceSortedAndConfirmedWithoutMovingTheCurrentDirectory) {
    const std::string cwd = currentDir();
    bool disabledWhileEmpty = false;
    std::string count, shownDir;
    // Starts checked, so the 0 expected at the end can only come from the click being written
    // back.
    option = 1;
    const int16_t result = run({
        [&](QplForm* f) {
            disabledWhileEmpty = !formsteps::enabled(f, fl::confirm) && !formsteps::enabled(f, fl::save);
            shownDir = trimmedItemText(f, fl::currentDirectory);
            // The directory list: "sub", then a.qgf, b.QGF, Größe.QGF.
            formsteps::clickEntry(f, fl::directoryList, 3);
        },
        [](QplForm* f) { formsteps::click(f, fl::add); },
        [](QplForm* f) { formsteps::click(f, fl::add); }, // the same file again
        [](QplForm* f) { formsteps::clickEntry(f, fl::directoryList, 1); },
        [](QplForm* f) { formsteps::click(f, fl::add); },
        [&](QplForm* f) {
            count = trimmedItemText(f, fl::count);
            formsteps::click(f, fl::option); // unchecked
            formsteps::click(f, fl::confirm);
        },
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(disabledWhileEmpty);
    EXPECT_EQ(shownDir, dir.string());
    EXPECT_EQ(count, "2");
    // Größe.QGF was added first and still stands second: the list is sorted, not kept in order of
    // adding. The repeated Add left no third entry.
    ASSERT_EQ(paths(), (std::vector<std::string>{in("a.qgf"), in("Größe.QGF")}));
    for (const std::string& p : paths()) EXPECT_EQ(fileExists(p.c_str()), 1) << p;
    EXPECT_EQ(option, 0);
    EXPECT_EQ(currentDir(), cwd);
}

TEST_F(FileListDialog, AddAllSkipsAPathListedInOtherLettersThenRemoveAndClear) {
    // No such file is on disk; it differs from a.qgf only in case. Add All treats both as one path
    // and keeps the spelling already listed.
    add(in("A.QGF"));
    std::vector<std::string> afterAll, afterRemove;
    std::string chosenDir;
    const int16_t result = run({
        [](QplForm* f) { formsteps::click(f, fl::addAll); },
        [&](QplForm* f) {
            afterAll = paths();
            formsteps::clickEntry(f, fl::chosenList, 1);
        },
        [&](QplForm* f) {
            chosenDir = trimmedItemText(f, fl::chosenDirectory);
            formsteps::click(f, fl::remove);
        },
        [&](QplForm* f) {
            afterRemove = paths();
            formsteps::click(f, fl::clear);
        },
        [](QplForm* f) { formsteps::click(f, fl::confirm); }, // disabled: nothing chosen
        [](QplForm* f) { formsteps::click(f, fl::cancel); },
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(afterAll, (std::vector<std::string>{in("A.QGF"), in("b.QGF"), in("Größe.QGF")}));
    EXPECT_EQ(afterRemove, (std::vector<std::string>{in("A.QGF"), in("Größe.QGF")}));
    const std::string d = dir.string();
    // At most 24 characters are shown: a path of 30 loses its first 9 and becomes three dots and
    // the last 21.
    EXPECT_EQ(chosenDir, d.size() <= 24 ? d : "..." + d.substr(d.size() - 21));
    // Empty although the dialog was cancelled: Clear worked on the caller's list at once, and
    // Cancel doesn't bring entries back.
    EXPECT_TRUE(paths().empty());
}

TEST_F(FileListDialog, ACancelKeepsTheEditsUnlessTheCallerAsksToClear) {
    for (int16_t clear : {0, 1}) {
        // The first round leaves its three files in the list, so the second must start from an
        // empty one.
        clearFileList(&list);
        const int16_t result = run(
            {[](QplForm* f) { formsteps::click(f, fl::addAll); }, [](QplForm* f) { formsteps::click(f, fl::cancel); }},
            clear);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(paths().size(), clear ? 0u : 3u) << clear;
    }
}

TEST_F(FileListDialog, BrowsingIntoADirectoryAndBackMovesOnlyTheDialog) {
    const std::string cwd = currentDir();
    std::string inSub, back;
    const int16_t result = run({
        [](QplForm* f) { formsteps::clickEntry(f, fl::directoryList, 0); }, // "sub"
        [&](QplForm* f) {
            inSub = trimmedItemText(f, fl::currentDirectory);
            formsteps::click(f, fl::parent);
        },
        [&](QplForm* f) {
            back = trimmedItemText(f, fl::currentDirectory);
            formsteps::clickEntry(f, fl::directoryList, 0);
        },
        // In "sub" its one file is selected: added and confirmed.
        [](QplForm* f) { formsteps::click(f, fl::add); },
        [](QplForm* f) { formsteps::click(f, fl::confirm); },
    });
    EXPECT_EQ(result, 1);
    const std::string sub = (dir / "sub").string();
    // This field cuts from the left without dots, unlike the one for the chosen file. With nine
    // digits under /tmp the path of "sub" is exactly 26 long and shows whole.
    EXPECT_EQ(inSub, sub.size() <= 26 ? sub : sub.substr(sub.size() - 26));
    EXPECT_EQ(back, dir.string().size() <= 26 ? dir.string() : dir.string().substr(dir.string().size() - 26));
    EXPECT_EQ(paths(), std::vector<std::string>{(dir / "sub" / "c.QGF").string()});
    EXPECT_STREQ(start, sub.c_str()) << "the directory last shown goes back to the caller";
    EXPECT_EQ(currentDir(), cwd);
}

TEST_F(FileListDialog, ALongDirectoryShowsItsLast26Characters) {
    const std::string base = dir.string() + "/";
    // Pads the path to 40 characters: a base of 23 gets 17 letters. The base must be shorter than
    // 40 for the subtraction to hold.
    const fs::path deep = base + std::string(40 - base.size(), 'd');
    ASSERT_EQ(deep.string().size(), 40u);
    fs::create_directories(deep);
    std::snprintf(start, sizeof start, "%s", deep.c_str());
    std::string shown;
    run({[&](QplForm* f) {
        shown = trimmedItemText(f, fl::currentDirectory);
        formsteps::click(f, fl::cancel);
    }});
    // 40 less the 26 shown leaves 14 characters cut from the front.
    EXPECT_EQ(shown, deep.string().substr(14));
}

TEST_F(FileListDialog, AListSavedIsLoadedBackAppendedAndAnExistingOneIsOnlyReplacedWhenAsked) {
    add(in("a.qgf"));
    add(in("Größe.QGF"));
    // A count of 0 is refused as damaged, which gives the first of the two messages expected
    // below.
    spit(dir / "zero.QLI", le32(0));
    std::vector<std::string> loaded;
    const int16_t result = run({
        [](QplForm* f) { formsteps::click(f, fl::save); },
        typeName("liste"),
        [](QplForm* f) { formsteps::click(f, fl::load); },
        typeName("liste.QLI"),
        [&](QplForm* f) {
            loaded = paths();
            formsteps::click(f, fl::load);
        },
        typeName("zero.QLI"),
        [](QplForm* f) { formsteps::click(f, fl::save); },
        typeName("liste.qli"), // exists: the question is answered with its default (Cancel)
        [](QplForm*) { win::test::queueKey(win::vk::esc); }, // the file dialog again: given up
        [](QplForm* f) { formsteps::click(f, fl::cancel); },
    });
    EXPECT_EQ(result, 0);
    const std::string expected = le32(2) + counted(in("a.qgf")) + counted(in("Größe.QGF"));
    // "liste" takes the extension in lower case; loading "liste.QLI" finds it.
    EXPECT_EQ(slurp(dir / "liste.qli"), expected) << "written once, kept when the user did not replace it";
    // Loading appends without looking for duplicates, unlike Add: the two paths stand twice, in
    // file order.
    EXPECT_EQ(loaded, (std::vector<std::string>{in("a.qgf"), in("Größe.QGF"), in("a.qgf"), in("Größe.QGF")}));
    const std::vector<StringId> shown = shownMessageIds();
    EXPECT_EQ(shown, (std::vector<StringId>{ids::graph::fileListDamaged, ids::graph::replaceFileAsk}));
}

TEST(FileListFile, AReaderTakesOnlyAPositiveCountAndKeepsWhatItReadBeforeADamage) {
    const fs::path file = fs::temp_directory_path() / ("qavo-qli-" + std::to_string(std::random_device{}()) + ".QLI");
    struct Case {
        const char* what;
        std::string bytes;
        int16_t result;
        std::vector<std::string> paths;
    };
    // Left in UTF-8 here: the reader hands the bytes on without converting them.
    const std::string one = "/data/Größe ±5 µm.QGF";
    // In the cut case the count promises three paths and the second claims 40 bytes but has 3: the
    // answer is 0, yet the first path stays listed. A length of 0 uses up one of the count and
    // adds nothing.
    const Case cases[] = {
        {"two paths", le32(2) + counted(one) + counted("/b.QGF"), 1, {one, "/b.QGF"}},
        {"count 0", le32(0), 0, {}},
        {"negative count", le32(-1) + counted(one), 0, {}},
        {"cut after the first path", le32(3) + counted(one) + le32(40) + "/tr", 0, {one}},
        {"an absent text lists nothing", le32(2) + le32(0) + counted("/c.QGF"), 1, {"/c.QGF"}},
        {"no count", "", 0, {}},
    };
    for (const Case& c : cases) {
        spit(file, c.bytes);
        DynArray list{};
        initArray(&list, sizeof(char*));
        EXPECT_EQ(readFileListFile(file.c_str(), &list), c.result) << c.what;
        std::vector<std::string> read;
        for (int32_t i = 0; i < list.count; ++i) read.push_back(*static_cast<char**>(getArrayItem(&list, i)));
        EXPECT_EQ(read, c.paths) << c.what;
        if (c.result == 1) {
            // Written back, the same bytes (an absent text is not kept).
            ASSERT_EQ(writeFileListFile(file.c_str(), &list), 1);
            // The count comes from the list, not from the file read: with the absent text the file
            // said 2 and the rewritten one says 1.
            std::string again = le32(list.count);
            for (const std::string& p : read) again += counted(p);
            EXPECT_EQ(slurp(file), again) << c.what;
        }
        clearFileList(&list);
        freeArray(&list);
    }
    fs::remove(file);
}
