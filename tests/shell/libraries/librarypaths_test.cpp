// Libraries in folders whose names hold characters beyond ASCII: the index
// of a graphics library and the descriptor of a symbol library are written
// and read back there, under the folder's real name on the disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/cp850.h"
#include "shell/libraries/graphicslibraryfile.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/recentfiles.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

// The program's name of a path (code page 850) for its UTF-8 name on disk.
std::string programPath(const fs::path& path) {
    std::string out;
    EXPECT_TRUE(os::utf8ToCp850(path.string(), out)) << path;
    return out;
}

class LibraryPaths : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageRecorder();
        clearShownMessages();
        ASSERT_EQ(initRecentFileList(&recentFiles), 1);
        root = fs::temp_directory_path() / ("qavo-libpaths-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        freeRecentFileList(&recentFiles);
        fs::remove_all(root);
    }
    fs::path root;
};

// Folder names with umlauts and sharp s, an accent at the name's end, and
// a parent folder with them as well.
const char* const kFolders[] = {
    "Messdaten-Gr\xC3\xB6\xC3\x9F"
    "e",
    "Caf\xC3\xA9",
    "\xC3\x84rger/\xC3\x9C"
    "bersicht",
};

TEST_F(LibraryPaths, AGraphicsLibraryIndexRoundTripsInAFolderWithAccents) {
    for (const char* name : kFolders) {
        SCOPED_TRACE(name);
        clearShownMessages();
        const fs::path folder = root / name;
        fs::create_directories(folder);
        auto library = newLibraryForFolder(programPath(folder));
        ASSERT_TRUE(library);
        library->x = 12;
        library->width = 640;
        library->flags = librarySortedByDate;
        ASSERT_EQ(writeGraphicsLibraryIndex(*library), 1);
        EXPECT_TRUE(shownMessages().empty());
        // On the disk under the folder's own name, nowhere else.
        const fs::path onDisk = folder / (folder.filename().string() + ".QGE");
        ASSERT_TRUE(fs::exists(onDisk));
        EXPECT_EQ(fs::file_size(onDisk), graphicsLibraryIndexSize);

        auto read = readGraphicsLibraryIndex(library->indexPath);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->folder, programPath(folder));
        EXPECT_EQ(read->name, programPath(folder.filename()));
        EXPECT_EQ(read->x, 12);
        EXPECT_EQ(read->width, 640);
        EXPECT_EQ(read->flags, librarySortedByDate);
        EXPECT_TRUE(sameLibraryIndexPath(read->indexPath, library->indexPath));
        EXPECT_TRUE(shownMessages().empty());
    }
    // Nothing was made beside the folders the test made.
    size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        entries += it->is_directory() ? 0 : 1;
    EXPECT_EQ(entries, std::size(kFolders));
}

TEST_F(LibraryPaths, ASymbolLibraryInAFolderWithAccentsIsCreatedReadAndKept) {
    const fs::path settings = root / "Einstellungen-\xC3\xA4\xC3\xB6\xC3\xBC";
    fs::create_directories(settings);
    std::vector<SymbolLibrary> made;
    ASSERT_EQ(createSymbolLibrary("Pfeile \x94", programPath(settings), {}, made), 1);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(fs::is_directory(settings / "SYMBOL0"));
    EXPECT_TRUE(fs::exists(settings / "SYMBOL0.QSL"));
    EXPECT_TRUE(shownMessages().empty());

    // A descriptor whose folder lies beside it, with accents in its path, is
    // read back and kept (its folder exists).
    std::vector<SymbolLibrary> read;
    ASSERT_EQ(readSymbolLibrariesFrom({programPath(settings)}, read), 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "Pfeile \x94");
    EXPECT_EQ(read[0].folder, programPath(settings / "SYMBOL0"));
    EXPECT_TRUE(fs::is_directory(settings / "SYMBOL0"));
    EXPECT_TRUE(fs::exists(settings / "SYMBOL0.QSL"));
    EXPECT_TRUE(shownMessages().empty());

    // The next library sees the folder taken and takes the next name.
    ASSERT_EQ(createSymbolLibrary("Kreise", programPath(settings), {}, made), 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].folder, programPath(settings / "SYMBOL1"));
    EXPECT_TRUE(fs::is_directory(settings / "SYMBOL1"));
    EXPECT_TRUE(shownMessages().empty());

    // A descriptor whose folder is gone is deleted at the next reading.
    fs::remove(settings / "SYMBOL1");
    read.clear();
    ASSERT_EQ(readSymbolLibrariesFrom({programPath(settings)}, read), 1);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(fs::exists(settings / "SYMBOL1.QSL"));
    EXPECT_TRUE(fs::exists(settings / "SYMBOL0.QSL"));
}

} // namespace
