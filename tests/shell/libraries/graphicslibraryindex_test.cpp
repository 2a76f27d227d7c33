/*
 * Checks the parts of the library index that need no file: turning a record into bytes and back,
 * and the rules for paths. Encoding is compared with fixed byte positions as well as with
 * decoding, so a mistake made alike in both still shows. The path tests settle how name, folder
 * and index path follow from one another and where letter case counts.
 */
#include "shell/libraries/graphicslibraryindex.h"

#include <gtest/gtest.h>

TEST(GraphicsLibraryIndex, RoundTripsRectangleAndFlagsInTwentyTwoLittleEndianBytes) {
    GraphicsLibrary written;
    written.x = -7;
    // Four different bytes, so their order shows: y starts at offset 8, after the tag and x, with
    // 0x04 first and 0x01 at offset 11.
    written.y = 0x01020304;
    written.width = 640;
    written.height = -100;
    written.flags = librarySortedByDate | libraryAllSelected;
    std::vector<uint8_t> bytes = encodeGraphicsLibraryIndex(written);
    ASSERT_EQ(bytes.size(), 22u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QGE0");
    EXPECT_EQ(bytes[8], 0x04);
    EXPECT_EQ(bytes[11], 0x01);
    EXPECT_EQ(bytes[20], 0x05);
    EXPECT_EQ(bytes[21], 0x00);

    GraphicsLibrary read;
    ASSERT_TRUE(decodeGraphicsLibraryIndex(bytes, read));
    EXPECT_EQ(read.x, -7);
    EXPECT_EQ(read.y, 0x01020304);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, -100);
    EXPECT_EQ(read.flags, librarySortedByDate | libraryAllSelected);
}

TEST(GraphicsLibraryIndex, RefusesWrongTagAndShortBodyLeavingTheRecord) {
    std::vector<uint8_t> good = encodeGraphicsLibraryIndex(GraphicsLibrary{});
    std::vector<uint8_t> wrongTag = good;
    wrongTag[3] = '1';
    std::vector<uint8_t> lowerTag = good;
    lowerTag[0] = 'q';
    std::vector<uint8_t> shortBody(good.begin(), good.end() - 1);
    for (const auto& bytes : {wrongTag, lowerTag, shortBody, std::vector<uint8_t>{}}) {
        GraphicsLibrary library;
        // Differs from the width in the encoded record; it has to survive a refused decode, so a
        // failure may not leave a half-filled record.
        library.width = 333;
        EXPECT_FALSE(decodeGraphicsLibraryIndex(bytes, library));
        EXPECT_EQ(library.width, 333);
    }
}

TEST(GraphicsLibraryIndex, RecordForIndexPathCutsNameAtLastDot) {
    auto library = libraryForIndexPath("/home/u/Grafen.v2/Grafen.v2.qge");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->name, "Grafen.v2");
    EXPECT_EQ(library->folder, "/home/u/Grafen.v2");
    // The dot belongs to a folder, so the file has no extension and no record is made.
    EXPECT_FALSE(libraryForIndexPath("/home/u.d/noextension"));
}

TEST(GraphicsLibraryIndex, NewLibraryOfFolderIsSortedByNameAtDefaultRectangle) {
    auto library = newLibraryForFolder("/data/Messungen \xC3\xA4");
    ASSERT_TRUE(library);
    // The folder's name is used twice, as folder and as file. The two escaped bytes are the UTF-8
    // form of one letter and pass through unchanged.
    EXPECT_EQ(library->indexPath, "/data/Messungen \xC3\xA4/Messungen \xC3\xA4.QGE");
    EXPECT_EQ(library->name, "Messungen \xC3\xA4");
    EXPECT_EQ(library->flags, librarySortedByName);
    EXPECT_EQ(library->width, -100);
    EXPECT_EQ(library->height, -100);
    EXPECT_FALSE(newLibraryForFolder("relative"));
    // Nothing follows the last slash that could name the library.
    EXPECT_FALSE(newLibraryForFolder("/data/"));
}

TEST(GraphicsLibraryIndex, PathsCompareExactlyExceptTheExtension) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"/d/Lib/Lib.QGE", "/d/Lib/Lib.qge", true},  {"/d/Lib/Lib.QGE", "/d/lib/Lib.QGE", false},
        {"/d/Lib/Lib.QGE", "/d/Lib/LIB.QGE", false}, {"/d/Lib/Lib.QGE", "/d/Lib/Lib.QGF", false},
        {"/d/Lib/Lib.QGE", "/d/Lib/Li.QGE", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sameLibraryIndexPath(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(GraphicsLibraryIndex, GraphFilesAreRecognisedByExtensionInAnyCase) {
    EXPECT_TRUE(isGraphFileName("/d/a.QGF"));
    EXPECT_TRUE(isGraphFileName("/d/a.qgf"));
    EXPECT_FALSE(isGraphFileName("/d/a.QGE"));
    EXPECT_FALSE(isGraphFileName("/d.QGF/a"));
    EXPECT_FALSE(isGraphFileName("/d/aQGF"));
}

TEST(GraphicsLibraryIndex, OnlySavingDirectlyIntoTheFolderConcernsTheLibrary) {
    EXPECT_TRUE(isSavedIntoLibraryFolder("/d/Lib/x.QGF", "/d/Lib"));
    EXPECT_FALSE(isSavedIntoLibraryFolder("/d/Lib/sub/x.QGF", "/d/Lib"));
    EXPECT_FALSE(isSavedIntoLibraryFolder("/d/x.QGF", "/d/Lib"));
    // Folder names compare with their letter case, as in the path comparison above.
    EXPECT_FALSE(isSavedIntoLibraryFolder("/d/lib/x.QGF", "/d/Lib"));
}
