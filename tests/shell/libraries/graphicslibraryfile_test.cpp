/*
 * Runs the reading and writing of a library index against real files in a temporary folder. A
 * record made for that folder is written, looked up in the recent file list and read back;
 * damaged, missing and write-protected files have to be turned away with one fitting message. A
 * recorder collects the messages, so a test clears it before the step whose messages it compares.
 */
#include "shell/libraries/graphicslibraryfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "resources/stringids.h"
#include "shell/recentfiles.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {
// The folder's last component, Grafiken, matters: the library takes its name from it. The process
// id in the parent folder keeps simultaneous runs apart.
class GraphicsLibraryFile : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageRecorder();
        clearShownMessages();
        ASSERT_EQ(initRecentFileList(&recentFiles), 1);
        dir = fs::temp_directory_path() / ("qavo-glib-" + std::to_string(getpid())) / "Grafiken";
        fs::remove_all(dir.parent_path());
        fs::create_directories(dir);
    }
    void TearDown() override {
        freeRecentFileList(&recentFiles);
        fs::remove_all(dir.parent_path());
    }
    void writeRaw(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    fs::path dir;
};
} // namespace

TEST_F(GraphicsLibraryFile, WrittenIndexReadsBackWithNameAndFolder) {
    auto library = newLibraryForFolder(dir.string());
    ASSERT_TRUE(library);
    library->x = 40;
    library->y = 60;
    library->width = 500;
    library->height = 400;
    library->flags = librarySortedByDate;
    ASSERT_EQ(writeGraphicsLibraryIndex(*library), 1);
    // 4 bytes of tag, four 4-byte numbers and 2 bytes of flags: 4 + 16 + 2 = 22. Name and folder
    // are not among them, so the reader has to take both from the path.
    EXPECT_EQ(fs::file_size(library->indexPath), 22u);
    EXPECT_GE(findRecentFile(library->indexPath.c_str()), 0);

    auto read = readGraphicsLibraryIndex(library->indexPath);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Grafiken");
    EXPECT_EQ(read->folder, dir.string());
    EXPECT_EQ(read->x, 40);
    EXPECT_EQ(read->height, 400);
    EXPECT_EQ(read->flags, librarySortedByDate);
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(GraphicsLibraryFile, BadIndexFilesAreRefusedWithTheirMessage) {
    std::string good;
    {
        // A default record encodes to a well-formed index, so a case below is refused for the one
        // thing it spoils: the tag, the length or the file name.
        auto bytes = encodeGraphicsLibraryIndex(GraphicsLibrary{});
        good.assign(bytes.begin(), bytes.end());
    }
    struct Case {
        const char* file;
        std::string bytes;
        StringId message;
    } cases[] = {
        {"wrongtag.QGE", "QGE1" + good.substr(4), ids::grapheditor::graphicsLibraryIndexBad},
        {"short.QGE", good.substr(0, 21), ids::grapheditor::graphicsLibraryIndexBad},
        {"empty.QGE", "", ids::grapheditor::graphicsLibraryIndexBad},
        {"noextension", good, ids::grapheditor::graphicsLibraryIndexBad},
    };
    for (const Case& c : cases) {
        clearShownMessages();
        const fs::path path = dir / c.file;
        writeRaw(path, c.bytes);
        EXPECT_FALSE(readGraphicsLibraryIndex(path.string())) << c.file;
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message}) << c.file;
        ASSERT_FALSE(shownMessages().empty());
        EXPECT_EQ(shownMessages()[0].args.at(0), path.string());
    }
    // A file that cannot be opened gets another message than one with bad contents.
    clearShownMessages();
    EXPECT_FALSE(readGraphicsLibraryIndex((dir / "missing.QGE").string()));
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
}

TEST_F(GraphicsLibraryFile, ReadOnlyIndexIsNotOverwritten) {
    auto library = newLibraryForFolder(dir.string());
    ASSERT_TRUE(library);
    ASSERT_EQ(writeGraphicsLibraryIndex(*library), 1);
    chmod(library->indexPath.c_str(), 0444);
    // Changed in memory alone; the file still holds the default width of -100, which the last
    // check expects back.
    library->width = 777;
    clearShownMessages();
    EXPECT_EQ(writeGraphicsLibraryIndex(*library), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
    chmod(library->indexPath.c_str(), 0644);
    auto read = readGraphicsLibraryIndex(library->indexPath);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, -100);
}
