/*
 * Exercises the stream functions on real files, mostly by writing through a stream and comparing
 * the raw bytes, or by preparing bytes and reading them through a stream. Each call returns
 * success or failure, and the StreamFile keeps a status that tells which kind of failure it was. A
 * test creates or opens the stream, works on it and closes it before looking at the file, because
 * written bytes may still be buffered until then. ScratchDir holds the files, and refusals that
 * show a message are caught by the message box double.
 */
#include "framework/files/streamfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "framework/base/rect.h"
#include "framework/base/stringid.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

namespace {

using Bytes = std::string;

Bytes bytes(std::initializer_list<int> values) {
    Bytes b;
    // The cast lets values above 127, such as 0xFF, be listed as plain integers.
    for (int v : values) b.push_back(static_cast<char>(v));
    return b;
}

TEST(StreamFile, EveryTypedWriterReadsBack) {
    ScratchDir dir;
    std::string path = dir.file("typed.bin");
    StreamFile s;
    ASSERT_TRUE(createStream(&s, path.c_str()));
    EXPECT_TRUE(writeBe16(&s, -2));
    EXPECT_TRUE(writeInt16(&s, 0x1234));
    EXPECT_TRUE(writeBe32(&s, 256));
    EXPECT_TRUE(writeInt32(&s, -123456789));
    EXPECT_TRUE(writeDouble(&s, 3.25));
    EXPECT_TRUE(writeCString(&s, "abc"));
    // A null pointer is written as an empty string, that is as a single NUL.
    EXPECT_TRUE(writeCString(&s, nullptr));
    EXPECT_TRUE(writeText(&s, "xy"));
    EXPECT_TRUE(closeStream(&s));

    // FF FE is -2 with the high byte first, 34 12 is 0x1234 with the low byte first, 0 0 1 0 is
    // 256 with the high byte first, and EB 32 A4 F8 is -123456789 (0xF8A432EB) with the low byte
    // first.
    Bytes expected = bytes({0xFF, 0xFE, 0x34, 0x12, 0, 0, 1, 0, 0xEB, 0x32, 0xA4, 0xF8});
    double d = 3.25;
    // The double is expected just as this machine holds it in memory.
    expected.append(reinterpret_cast<const char*>(&d), 8);
    // The length 7 is needed because the text contains NULs: "abc" and its NUL, the lone NUL of
    // the null string, then "xy", which writeText stores without a terminator.
    expected += Bytes("abc\0\0xy", 7);
    EXPECT_EQ(dir.read("typed.bin"), expected);

    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    int16_t i16 = 0;
    int32_t i32 = 0;
    double dv = 0;
    char text[16];
    // The reads follow the order of the writes exactly, as nothing in the file marks where a value
    // starts or what type it has.
    EXPECT_TRUE(readBe16(&s, &i16));
    EXPECT_EQ(i16, -2);
    EXPECT_TRUE(readInt16(&s, &i16));
    EXPECT_EQ(i16, 0x1234);
    EXPECT_TRUE(readBe32(&s, &i32));
    EXPECT_EQ(i32, 256);
    EXPECT_TRUE(readInt32(&s, &i32));
    EXPECT_EQ(i32, -123456789);
    EXPECT_TRUE(readDouble(&s, &dv));
    EXPECT_EQ(dv, 3.25);
    EXPECT_TRUE(readCString(&s, text, sizeof text));
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(readCString(&s, text, sizeof text));
    EXPECT_STREQ(text, "");
    // No terminator was stored after "xy", so it has to be read by its length.
    EXPECT_TRUE(readBytes(&s, text, 2));
    EXPECT_EQ(std::string(text, 2), "xy");
    EXPECT_EQ(s.status, kStreamOk);
    // Past the end: status 4.
    EXPECT_FALSE(readBytes(&s, text, 1));
    EXPECT_EQ(s.status, kStreamReadFailed);
    EXPECT_TRUE(closeStream(&s));
}

TEST(StreamFile, RectanglesAreBigEndian) {
    ScratchDir dir;
    std::string path = dir.file("rect.bin");
    StreamFile s;
    ASSERT_TRUE(createStream(&s, path.c_str()));
    // The values show both sign and byte order: -2 becomes FF FE, 0x0304 becomes 3 4, and 500
    // (0x01F4) becomes 1 F4.
    Rect16 r{1, -2, 0x0304, 500};
    EXPECT_TRUE(writeBeRect(&s, &r));
    EXPECT_TRUE(closeStream(&s));
    EXPECT_EQ(dir.read("rect.bin"), bytes({0, 1, 0xFF, 0xFE, 3, 4, 1, 0xF4}));
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    Rect16 back{};
    EXPECT_TRUE(readBeRect(&s, &back));
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, -2);
    EXPECT_EQ(back.w, 0x0304);
    EXPECT_EQ(back.h, 500);
    // One rectangle takes 8 bytes, which is the whole file, so a second one cannot be read.
    EXPECT_FALSE(readBeRect(&s, &back));
    EXPECT_EQ(s.status, kStreamReadFailed);
    closeStream(&s);
}

TEST(StreamFile, DoublesInBothByteOrders) {
    ScratchDir dir;
    // 1.0 has the bits 0x3FF0000000000000. The first eight bytes hold it high byte first, the next
    // eight low byte first.
    std::string path = dir.write("d.bin", bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    double v = 0;
    EXPECT_TRUE(readBeDouble(&s, &v));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(readDouble(&s, &v));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(readDoubleOrdered(&s, &v, 1));
    EXPECT_EQ(s.status, kStreamReadFailed);
    closeStream(&s);
}

TEST(StreamFile, ShortReadsFailWithStatus4) {
    ScratchDir dir;
    std::string path = dir.write("short.bin", bytes({1, 2, 3}));
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    char buf[8];
    // Asking for zero bytes counts as a failed read even though data is left. It consumes nothing,
    // as the next read still gets bytes 1 and 2.
    EXPECT_FALSE(readBytes(&s, buf, 0));
    EXPECT_EQ(s.status, kStreamReadFailed);
    int16_t v;
    EXPECT_TRUE(readBe16(&s, &v));
    EXPECT_EQ(v, 0x0102);
    int32_t w;
    EXPECT_FALSE(readBe32(&s, &w)); // one byte left
    EXPECT_EQ(s.status, kStreamReadFailed);
    closeStream(&s);
}

TEST(StreamFile, OpenFailuresAndModes) {
    ScratchDir dir;
    StreamFile s;
    std::string missing = dir.file("missing.bin");
    EXPECT_FALSE(openStream(&s, missing.c_str(), 'r'));
    EXPECT_EQ(s.status, kStreamOpenFailed);
    EXPECT_EQ(s.open, 0);
    // 'w' never creates.
    EXPECT_FALSE(openStream(&s, missing.c_str(), 'w'));
    EXPECT_EQ(s.status, kStreamOpenFailed);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A directory is not a file.
    EXPECT_FALSE(openStream(&s, dir.path.c_str(), 'r'));
    EXPECT_EQ(s.status, kStreamOpenFailed);

    // 'w' updates in place without truncating.
    std::string path = dir.write("upd.bin", "abcdef");
    ASSERT_TRUE(openStream(&s, path.c_str(), 'w'));
    // Origin 0 counts from the start, so the two characters land on "cd" and the rest of the file
    // stays.
    ASSERT_TRUE(seekStream(&s, 0, 2));
    EXPECT_TRUE(writeText(&s, "XY"));
    EXPECT_TRUE(closeStream(&s));
    EXPECT_EQ(dir.read("upd.bin"), "abXYef");
    // 'a' appends.
    ASSERT_TRUE(openStream(&s, path.c_str(), 'A'));
    // The mode was given as a capital letter here. No seek comes before the write, yet the text
    // goes to the end.
    EXPECT_TRUE(writeText(&s, "!"));
    EXPECT_TRUE(closeStream(&s));
    EXPECT_EQ(dir.read("upd.bin"), "abXYef!");
}

TEST(StreamFile, ReadOnlyFilesAreRefusedForWriting) {
    ScratchDir dir;
    std::string path = dir.write("ro.bin", "data");
    // This replaces all permission bits, leaving the owner only the right to read.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    StreamFile s;
    for (char mode : {'w', 'a'}) {
        // The list is emptied on each pass, so the single message counted below belongs to this
        // attempt.
        clearShownMessages();
        EXPECT_FALSE(openStream(&s, path.c_str(), mode)) << mode;
        EXPECT_EQ(s.status, kStreamWriteFailed);
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, ids::framework::readOnlyOrDeleteRefused);
        EXPECT_EQ(shownMessages()[0].beep, 1);
        EXPECT_EQ(shownMessages()[0].args[0], path);
    }
    clearShownMessages();
    EXPECT_FALSE(createStream(&s, path.c_str()));
    EXPECT_EQ(s.status, kStreamWriteFailed);
    EXPECT_EQ(shownMessages().size(), 1u);
    // The refused createStream must not have emptied the file either.
    EXPECT_EQ(dir.read("ro.bin"), "data");
    // Reading a read-only file is fine.
    EXPECT_TRUE(openStream(&s, path.c_str(), 'r'));
    // Writing to a stream opened for reading fails with status 3.
    EXPECT_FALSE(writeText(&s, "x"));
    EXPECT_EQ(s.status, kStreamWriteFailed);
    closeStream(&s);
}

TEST(StreamFile, SeekAndTell) {
    ScratchDir dir;
    std::string path = dir.write("seek.bin", "0123456789");
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    // The origin comes before the offset: 2 is the end, 1 the current position, 0 the start. In 10
    // bytes, 3 back from the end is 7, and 2 back from there is 5.
    EXPECT_TRUE(seekStream(&s, 2, -3));
    EXPECT_EQ(tellStream(&s), 7);
    EXPECT_TRUE(seekStream(&s, 1, -2));
    EXPECT_EQ(tellStream(&s), 5);
    EXPECT_FALSE(seekStream(&s, 0, -1));
    EXPECT_EQ(s.status, kStreamSeekFailed);
    // A refused seek leaves the position where it was.
    EXPECT_EQ(tellStream(&s), 5);
    EXPECT_TRUE(seekStream(&s, 0, 0));
    EXPECT_EQ(s.status, kStreamOk);
    closeStream(&s);
    // A closed stream refuses even a seek that would otherwise be valid.
    EXPECT_FALSE(seekStream(&s, 0, 0));
    EXPECT_EQ(s.status, kStreamSeekFailed);
}

TEST(StreamFile, CloseTwiceAndFailedFlush) {
    StreamFile s;
    // /dev/full takes the buffered bytes and refuses them on the flush.
    ASSERT_TRUE(openStream(&s, "/dev/full", 'w'));
    EXPECT_TRUE(writeText(&s, "buffered"));
    // The write succeeded, so closing is the first chance to report the loss. The stream is given
    // up all the same: open is 0 and the handle null, and closing again succeeds and resets the
    // status.
    EXPECT_FALSE(closeStream(&s));
    EXPECT_EQ(s.status, kStreamWriteFailed);
    EXPECT_EQ(s.open, 0);
    EXPECT_EQ(s.handle, nullptr);
    EXPECT_TRUE(closeStream(&s));
    EXPECT_TRUE(closeStream(&s));
    EXPECT_EQ(s.status, kStreamOk);
}

TEST(StreamFile, ReadCStringIsBoundedByItsBuffer) {
    ScratchDir dir;
    std::string path = dir.write("long.bin", Bytes("abcdefghij\0z", 12));
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    char buf[6];
    // The filler makes a missing terminator visible, which leftover zeros could hide.
    std::memset(buf, '#', sizeof buf);
    EXPECT_FALSE(readCString(&s, buf, sizeof buf));
    EXPECT_EQ(s.status, kStreamReadFailed);
    EXPECT_STREQ(buf, "abcde"); // cut and terminated, nothing written beyond
    closeStream(&s);

    // Exactly fitting (5 characters and the NUL in 6 bytes) is fine.
    path = dir.write("fit.bin", Bytes("abcde\0", 6));
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    EXPECT_TRUE(readCString(&s, buf, sizeof buf));
    EXPECT_STREQ(buf, "abcde");
    closeStream(&s);

    // A file that ends inside the string: the bytes so far, terminated.
    path = dir.write("cut.bin", "abc");
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    EXPECT_FALSE(readCString(&s, buf, sizeof buf));
    EXPECT_EQ(s.status, kStreamReadFailed);
    EXPECT_STREQ(buf, "abc");
    closeStream(&s);
}

TEST(StreamFile, ReadLineKeepsLineEndsAndLeavesStatus) {
    ScratchDir dir;
    std::string path = dir.write("lines.txt", "one\r\ntwo\nlonger line");
    StreamFile s;
    ASSERT_TRUE(openStream(&s, path.c_str(), 'r'));
    char buf[8];
    // The planted 99 must survive all the calls, including the one that fails at the end of the
    // file, so a caller has to go by the return value of readLine.
    s.status = 99;
    EXPECT_TRUE(readLine(&s, buf, sizeof buf));
    EXPECT_STREQ(buf, "one\r\n");
    EXPECT_TRUE(readLine(&s, buf, sizeof buf));
    EXPECT_STREQ(buf, "two\n");
    EXPECT_TRUE(readLine(&s, buf, sizeof buf));
    // Eight bytes hold 7 characters and the NUL, so "longer line" comes back in two pieces. Only a
    // missing line end tells the caller that a piece may go on.
    EXPECT_STREQ(buf, "longer ");
    EXPECT_TRUE(readLine(&s, buf, sizeof buf));
    EXPECT_STREQ(buf, "line");
    EXPECT_FALSE(readLine(&s, buf, sizeof buf));
    EXPECT_EQ(s.status, 99);
    closeStream(&s);
}

TEST(StreamFile, CopyStreamBytesInBlocks) {
    ScratchDir dir;
    std::string data(10000, '\0');
    // The low byte of i * 7 runs through all 256 values before it repeats, so a dropped or doubled
    // byte shifts the pattern and shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    std::string src = dir.write("src.bin", data);
    StreamFile in, out;
    ASSERT_TRUE(openStream(&in, src.c_str(), 'r'));
    ASSERT_TRUE(createStream(&out, dir.file("dst.bin").c_str()));
    // Zero and negative counts succeed and copy nothing, otherwise the result would not equal the
    // source.
    EXPECT_TRUE(copyStreamBytes(&out, &in, 0));
    EXPECT_TRUE(copyStreamBytes(&out, &in, -5));
    EXPECT_TRUE(copyStreamBytes(&out, &in, 10000));
    EXPECT_FALSE(copyStreamBytes(&out, &in, 1));
    // The failure is recorded in the stream that ran dry, the input.
    EXPECT_EQ(in.status, kStreamReadFailed);
    closeStream(&in);
    closeStream(&out);
    EXPECT_EQ(dir.read("dst.bin"), data);
}

TEST(StreamFile, WorkFilesAreNewPrivateAndUnpredictable) {
    ScratchDir dir;
    StreamFile a, b;
    char pathA[kMaxPath], pathB[kMaxPath];
    ASSERT_TRUE(createTempStream(&a, dir.path.c_str(), pathA));
    ASSERT_TRUE(createTempStream(&b, dir.path.c_str(), pathB));
    EXPECT_STRNE(pathA, pathB);
    std::string nameA = std::filesystem::path(pathA).filename().string();
    // The 17 characters are "tm", six digits and the nine of "-qavo.$$$". The first non-digit from
    // index 2 on must therefore be at 8.
    ASSERT_EQ(nameA.size(), 17u) << nameA;
    EXPECT_EQ(nameA.substr(0, 2), "tm");
    EXPECT_EQ(nameA.find_first_not_of("0123456789", 2), 8u) << nameA;
    EXPECT_EQ(nameA.substr(8), "-qavo.$$$");
    EXPECT_EQ(std::filesystem::path(pathA).parent_path(), dir.path);
    auto perms = std::filesystem::status(pathA).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(writeInt32(&a, 42));
    // The stream is open for both directions. Going back to the start lets the read meet the four
    // bytes just written.
    EXPECT_TRUE(seekStream(&a, 0, 0));
    int32_t v = 0;
    EXPECT_TRUE(readInt32(&a, &v));
    EXPECT_EQ(v, 42);
    closeStream(&a);
    closeStream(&b);

    char none[kMaxPath];
    // A directory that does not exist makes the call fail and leaves the stream marked as not
    // open.
    EXPECT_FALSE(createTempStream(&a, dir.file("no/such/dir").c_str(), none));
    EXPECT_EQ(a.open, 0);
}

} // namespace
