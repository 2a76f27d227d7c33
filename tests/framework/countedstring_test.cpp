/*
 * Checks strings stored as a 4-byte little-endian length, which counts the terminator, followed by
 * the bytes. A null pointer is written as length 0 and an empty string as length 1, so the two
 * stay distinct when read back. Reading allocates a string that the caller releases with freeMem,
 * and refused data is told apart from running out of memory by the absence of a message box.
 */
#include "framework/files/countedstring.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/files/streamfile.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

TEST(CountedString, WriteAndReadBack) {
    ScratchDir dir;
    StreamFile f;
    ASSERT_EQ(createStream(&f, dir.file("s.bin").c_str()), 1);
    char* abc = nullptr;
    setString(&abc, "abc");
    char* none = nullptr;
    char* empty = nullptr;
    setString(&empty, "");
    EXPECT_EQ(writeCountedString(&f, &abc), 1);
    EXPECT_EQ(writeCountedString(&f, &none), 1);
    EXPECT_EQ(writeCountedString(&f, &empty), 1);
    ASSERT_EQ(closeStream(&f), 1);
    // The s suffix keeps the embedded zero bytes; a plain literal would end at the first one.
    EXPECT_EQ(dir.read("s.bin"), "\x04\0\0\0abc\0"s
                                 "\0\0\0\0"s
                                 "\x01\0\0\0\0"s);

    ASSERT_EQ(openStream(&f, dir.file("s.bin").c_str(), 'r'), 1);
    char* a = nullptr;
    char* b = reinterpret_cast<char*>(&f); // overwritten, not released
    char* c = nullptr;
    EXPECT_EQ(readCountedString(&f, &a), 1);
    EXPECT_EQ(readCountedString(&f, &b), 1);
    EXPECT_EQ(readCountedString(&f, &c), 1);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c, "");
    char* d = a;
    // When not even the length can be read the pointer is left alone, unlike the damaged strings
    // of the next test, which set it to null.
    EXPECT_EQ(readCountedString(&f, &d), 0); // end of file: length unreadable
    EXPECT_EQ(d, a);
    closeStream(&f);
    // The null results need no release, and d is the same block as a, so listing it would free
    // that block twice.
    for (char* p : {abc, empty, a, c}) freeMem(p);
}

TEST(CountedString, DamagedLengthsAreRefused) {
    ScratchDir dir;
    struct Case {
        std::string bytes;
    } cases[] = {
        {"\xff\xff\xff\x7f"
         "abc"s}, // length far past the end of the file
        {"\xfe\xff\xff\xff"
         "abc\0"s}, // negative length
        {"\x08\0\0\0"
         "abc\0"s}, // file ends inside the string
    };
    // Shown messages are shared between tests, so earlier ones must go before the check at the end
    // means anything.
    clearShownMessages();
    for (auto& c : cases) {
        std::string path = dir.write("bad.bin", c.bytes);
        StreamFile f;
        ASSERT_EQ(openStream(&f, path.c_str(), 'r'), 1);
        // A non-null start value proves that the refused read itself sets the pointer to null.
        char* s = reinterpret_cast<char*>(&f);
        EXPECT_EQ(readCountedString(&f, &s), 0);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(f.status, kStreamReadFailed);
        closeStream(&f);
    }
    EXPECT_TRUE(shownMessages().empty()); // bad data is no lack of memory
}

TEST(CountedString, MissingTerminatorIsSupplied) {
    ScratchDir dir;
    // The length counts a terminator that the data lacks, so the last of the three bytes, z, gives
    // way to one and "xy" remains.
    std::string path = dir.write("t.bin", "\x03\0\0\0xyz"s);
    StreamFile f;
    ASSERT_EQ(openStream(&f, path.c_str(), 'r'), 1);
    char* s = nullptr;
    ASSERT_EQ(readCountedString(&f, &s), 1);
    EXPECT_STREQ(s, "xy");
    freeMem(s);
    closeStream(&f);
}
