/*
 * Exercises reading, creating, writing and deleting symbol libraries on real folders and
 * descriptor files. The fixture gives each test an empty settings and program directory below one
 * root, which is removed at the end. Tests lay down descriptors by hand or let createSymbolLibrary
 * make them, then compare the list of libraries, the files left on the disk and the recorded
 * messages. Deletion goes by index into that list, so list and disk have to change together.
 */
#include "shell/libraries/symbollibraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

class SymbolLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("qavo-symlib-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed and test name can come up again in a later run, so anything left there is
        // cleared first.
        fs::remove_all(root);
        settings = root / "settings";
        program = root / "program";
        fs::create_directories(settings);
        fs::create_directories(program);
        clearShownMessages();
    }
    void TearDown() override { fs::remove_all(root); }

    // A descriptor as the program writes it.
    void putDescriptor(const fs::path& file, const std::string& name, const std::string& folder) {
        SymbolLibrary library;
        library.name = name;
        library.folder = folder;
        auto bytes = encodeSymbolLibrary(library);
        // The temporary stream is closed at the end of the statement, so the bytes are written out
        // before the caller goes on to read them.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> names(const std::vector<SymbolLibrary>& libraries) {
        std::vector<std::string> out;
        for (const auto& library : libraries) out.push_back(library.name);
        return out;
    }

    fs::path root, settings, program;
};

TEST_F(SymbolLibraries, SettingsComeFirstAndMissingFoldersLoseTheirDescriptors) {
    fs::create_directory(settings / "SYMBOL0");
    putDescriptor(settings / "SYMBOL0.QSL", "Mine", "SYMBOL0");
    // Same file name as the descriptor in settings, which is read first; this one does not get
    // into the list.
    putDescriptor(program / "SYMBOL0.QSL", "Shipped, shadowed", "SYMBOL0");
    fs::create_directory(program / "SYMBOL1");
    putDescriptor(program / "SYMBOL1.QSL", "Shipped", "SYMBOL1");
    putDescriptor(program / "GONE.QSL", "Gone", (root / "nowhere").string());
    // A folder the system cannot look into is not known to be missing.
    fs::create_directory_symlink("loop", program / "loop");
    // The link loop points to itself, so looking up loop/x fails with an error about too many
    // links instead of "not found", and the descriptor has to stay, unlike GONE.QSL.
    putDescriptor(program / "AWAY.QSL", "Unreachable", (program / "loop" / "x").string());

    std::vector<SymbolLibrary> libraries;
    EXPECT_EQ(readSymbolLibrariesFrom({settings.string(), program.string()}, libraries), 1);
    // Settings first, then the program directory by file name: AWAY.QSL before SYMBOL1.QSL. The
    // index 2 below relies on this order.
    EXPECT_EQ(names(libraries), (std::vector<std::string>{"Mine", "Unreachable", "Shipped"}));
    EXPECT_EQ(libraries[0].folder, (settings / "SYMBOL0").string());
    EXPECT_TRUE(libraries[0].relative);
    EXPECT_EQ(libraries[2].folder, (program / "SYMBOL1").string());
    EXPECT_FALSE(fs::exists(program / "GONE.QSL"));
    EXPECT_TRUE(fs::exists(program / "AWAY.QSL"));
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(SymbolLibraries, ADamagedDescriptorEndsTheReadingAndKeepsWhatWasRead) {
    fs::create_directory(program / "SYMBOL0");
    putDescriptor(program / "A.QSL", "First", "SYMBOL0");
    // The tag is a known one, but nine bytes are far short of the 1124 of a whole descriptor. B
    // comes between A and C, so the outcome shows both that A is kept and that C is not reached.
    std::ofstream(program / "B.QSL", std::ios::binary) << "QSL2short";
    putDescriptor(program / "C.QSL", "Never read", "SYMBOL0");
    std::vector<SymbolLibrary> libraries;
    EXPECT_EQ(readSymbolLibrariesFrom({program.string()}, libraries), 0);
    EXPECT_EQ(names(libraries), (std::vector<std::string>{"First"}));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::grapheditor::symbolLibraryDamaged);
    EXPECT_EQ(shownMessages()[0].args.at(0), (program / "B.QSL").string());
}

TEST_F(SymbolLibraries, NewLibraryTakesTheFirstFreeFolderAndReadsBack) {
    fs::create_directory(settings / "SYMBOL0");
    putDescriptor(program / "SYMBOL1.QSL", "Shipped", "SYMBOL1"); // its name is taken too
    std::vector<SymbolLibrary> libraries;
    ASSERT_EQ(createSymbolLibrary("Pfeile äö", settings.string(), {program.string()}, libraries), 1);
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0].folder, (settings / "SYMBOL2").string());
    EXPECT_TRUE(fs::is_directory(settings / "SYMBOL2"));
    // 4 bytes of tag, 80 of name, 1024 of folder and 4 * 4 of x, y, width and height.
    EXPECT_EQ(fs::file_size(settings / "SYMBOL2.QSL"), 1124u);

    std::vector<SymbolLibrary> again;
    ASSERT_EQ(readSymbolLibrariesFrom({settings.string()}, again), 1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].name, "Pfeile äö");
    EXPECT_EQ(again[0].folder, (settings / "SYMBOL2").string());
}

TEST_F(SymbolLibraries, NewLibraryFailsCleanlyWhenEveryFolderIsInUse) {
    // Numbers run from 0 to 98, so these 99 folders leave none free, and SYMBOL99 is not taken
    // instead.
    for (int n = 0; n < 99; ++n) fs::create_directory(settings / ("SYMBOL" + std::to_string(n)));
    std::vector<SymbolLibrary> libraries;
    EXPECT_EQ(createSymbolLibrary("Full", settings.string(), {}, libraries), 0);
    EXPECT_TRUE(libraries.empty());
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::symbolFolderCannotCreate}));
    EXPECT_FALSE(fs::exists(settings / "SYMBOL98.QSL"));
}

TEST_F(SymbolLibraries, DeleteRemovesSymbolsFolderAndDescriptorButKeepsForeignFiles) {
    std::vector<SymbolLibrary> libraries;
    ASSERT_EQ(createSymbolLibrary("One", settings.string(), {}, libraries), 1);
    ASSERT_EQ(createSymbolLibrary("Two", settings.string(), {}, libraries), 1);
    std::ofstream(settings / "SYMBOL0" / "a.QGF") << "x";
    // The ending in small letters counts as a symbol file too, while notes.txt does not.
    std::ofstream(settings / "SYMBOL1" / "b.qgf") << "x";
    std::ofstream(settings / "SYMBOL1" / "notes.txt") << "keep";

    deleteSymbolLibrary(libraries, 0);
    EXPECT_FALSE(fs::exists(settings / "SYMBOL0"));
    EXPECT_FALSE(fs::exists(settings / "SYMBOL0.QSL"));
    EXPECT_TRUE(shownMessageIds().empty());

    // Deleting the first entry moved "Two" to index 0. notes.txt keeps its folder from being
    // removed, which gives the one message, yet the descriptor and the list entry go all the same.
    deleteSymbolLibrary(libraries, 0);
    EXPECT_TRUE(libraries.empty());
    EXPECT_FALSE(fs::exists(settings / "SYMBOL1" / "b.qgf"));
    EXPECT_TRUE(fs::exists(settings / "SYMBOL1" / "notes.txt"));
    EXPECT_FALSE(fs::exists(settings / "SYMBOL1.QSL"));
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::grapheditor::folderCannotRemove}));
}

TEST_F(SymbolLibraries, ReadOnlyDescriptorIsNotOverwritten) {
    SymbolLibrary library;
    library.name = "Locked";
    library.folder = (settings / "SYMBOL0").string();
    library.descriptorPath = (settings / "SYMBOL0.QSL").string();
    library.relative = true;
    std::ofstream(library.descriptorPath) << "old";
    fs::permissions(library.descriptorPath, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(writeSymbolLibrary(library), 0);
    EXPECT_EQ(shownMessageIds(), (std::vector<StringId>{ids::graph::fileReadOnly}));
    EXPECT_EQ(fs::file_size(library.descriptorPath), 3u);
}

} // namespace

// Each case fails at least one part of what marks a folder as the program's own: the name SYMBOL
// with a number in range, and a place beside the descriptor. Then just the descriptor and the list
// entry go, without a message.
TEST_F(SymbolLibraries, DeletingALibraryOfTheUsersFolderKeepsItsGraphFiles) {
    // A descriptor that names a folder the user keeps graphs in, and others
    // that only look like the program's folders.
    const struct {
        const char* what;
        fs::path folder;
        fs::path descriptor;
    } cases[] = {
        {"a folder of the user's", root / "Messdaten", settings / "SYMBOL5.QSL"},
        {"a SYMBOL folder away from its descriptor", root / "SYMBOL6", settings / "SYMBOL6.QSL"},
        {"a name beyond the program's numbers", settings / "SYMBOL123", settings / "SYMBOL123.QSL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.folder);
        std::ofstream(c.folder / "Kurve.QGF") << "graph";
        putDescriptor(c.descriptor, "Fremd", c.folder.string());
        std::vector<SymbolLibrary> libraries;
        ASSERT_EQ(readSymbolLibrariesFrom({settings.string()}, libraries), 1);
        ASSERT_EQ(libraries.size(), 1u);
        clearShownMessages();
        deleteSymbolLibrary(libraries, 0);
        EXPECT_TRUE(libraries.empty());
        EXPECT_FALSE(fs::exists(c.descriptor));
        EXPECT_TRUE(fs::exists(c.folder / "Kurve.QGF"));
        EXPECT_TRUE(shownMessageIds().empty());
        // The descriptor is already gone, so the next round again finds one library; the folder
        // was kept and has to be cleared here.
        fs::remove_all(c.folder);
    }
}
