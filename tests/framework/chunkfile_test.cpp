/*
 * Checks the reading and writing of files built from a magic number followed by chunks, where a
 * chunk is a 16-bit tag, a 32-bit big-endian length and that many payload bytes. The writer's
 * output is compared with a stored golden file, and the reader tests walk that same file or small
 * ones made on the spot. In reading, writeChunkMagic comes first and checks the magic; nextChunk
 * then offers tags to a handler until one is accepted or the walk ends. The handlers log the tags
 * in a shared vector that is emptied whenever a Reader is built, so one Reader should be in use at
 * a time.
 */
#include "framework/files/chunkfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/framework/scratch_dir.h"

namespace {

std::vector<int16_t> offered;
// Looked up when the handler runs, not when it is installed, so a test may set it after building
// the Reader but must do so before nextChunk.
int16_t acceptedTag = 0;

int16_t acceptAll(int16_t tag) {
    offered.push_back(tag);
    return 1;
}
int16_t declineAll(int16_t tag) {
    offered.push_back(tag);
    return 0;
}
int16_t acceptOne(int16_t tag) {
    offered.push_back(tag);
    return tag == acceptedTag;
}

// A file that cannot be opened yields an empty string here, which is why the caller checks the
// size before comparing contents.
std::string fixture(const char* name) {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/framework/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The braces build the string from single chars, so zero bytes are kept; a C string would stop at
// the first one.
std::string be16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }
// Shifting and masking turn negative lengths into their two's complement bytes: -6 becomes FF FF
// FF FA.
std::string be32(int64_t v) {
    return {char((v >> 24) & 0xFF), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}
const std::string kMagic = be32(kGraphFileMagic);

// The ChunkFile holds a pointer to the stream member next to it, so a Reader must stay where it
// was built; a copy would still point into the original and would close the stream a second time.
struct Reader {
    StreamFile stream;
    ChunkFile file;
    Reader(const std::string& path, ChunkHandler handler) {
        offered.clear();
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failed open is recorded and the test runs on.
        EXPECT_TRUE(openStream(&stream, path.c_str(), 'r'));
        file = ChunkFile{&stream, handler, 1, -1, 0};
    }
    ~Reader() { closeStream(&stream); }
};

TEST(ChunkFile, WriterMatchesGoldenFile) {
    ScratchDir dir;
    std::string path = dir.file("out.bin");
    StreamFile s;
    ASSERT_TRUE(createStream(&s, path.c_str()));
    ChunkFile f{&s, nullptr, 0, -1, 0};
    ASSERT_TRUE(writeChunkMagic(&f, kGraphFileMagic));
    ASSERT_TRUE(beginChunk(&f, 7));
    ASSERT_TRUE(writeBytes(&s, "\xAA\xBB\xCC", 3));
    // beginChunk was given only the tag, so the length in the header can be filled in no earlier
    // than here, once the payload is written.
    ASSERT_TRUE(endChunk(&f));
    ASSERT_TRUE(beginChunk(&f, 2));
    ASSERT_TRUE(writeInt32(&s, 0x01020304));
    ASSERT_TRUE(writeInt16(&s, -2));
    ASSERT_TRUE(writeDouble(&s, 1.5));
    ASSERT_TRUE(writeCString(&s, "name"));
    ASSERT_TRUE(endChunk(&f));
    ASSERT_TRUE(endChunk(&f)); // no open chunk: nothing happens
    ASSERT_TRUE(beginChunk(&f, 300));
    ASSERT_TRUE(endChunk(&f));
    // Closing comes before the comparison so that buffered bytes have reached the file.
    ASSERT_TRUE(closeStream(&s));
    std::string golden = fixture("chunks.bin");
    // 4 bytes of magic, then 6 + 3 for chunk 7, 6 + 19 for chunk 2 and 6 + 0 for chunk 300 make
    // 44.
    ASSERT_EQ(golden.size(), 44u);
    EXPECT_EQ(dir.read("out.bin"), golden);
}

TEST(ChunkFile, ReaderSkipsUnknownTagsByLength) {
    Reader r(std::string(QAVO_FIXTURES) + "/framework/chunks.bin", acceptOne);
    acceptedTag = 2;
    ASSERT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic));
    int16_t tag = 0;
    ASSERT_TRUE(nextChunk(&r.file, &tag));
    EXPECT_EQ(tag, 2);
    // The payload is 4 bytes of int32, 2 of int16, 8 of double and 5 for "name" with its
    // terminator.
    EXPECT_EQ(r.file.length, 19);
    int32_t i32;
    int16_t i16;
    double d;
    char name[8];
    EXPECT_TRUE(readInt32(&r.stream, &i32));
    EXPECT_TRUE(readInt16(&r.stream, &i16));
    EXPECT_TRUE(readDouble(&r.stream, &d));
    EXPECT_TRUE(readCString(&r.stream, name, sizeof name));
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(d, 1.5);
    EXPECT_STREQ(name, "name");
    // This call meets chunk 300, which the handler declines, and goes on to the end of the file;
    // the tag still shows up in the log below.
    EXPECT_FALSE(nextChunk(&r.file, &tag));
    EXPECT_EQ(offered, (std::vector<int16_t>{7, 2, 300}));
}

TEST(ChunkFile, UnreadRestOfAcceptedChunkIsSkipped) {
    Reader r(std::string(QAVO_FIXTURES) + "/framework/chunks.bin", acceptAll);
    ASSERT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic));
    int16_t tag;
    ASSERT_TRUE(nextChunk(&r.file, &tag));
    EXPECT_EQ(tag, 7);
    char b;
    // One of three payload bytes is taken, so nextChunk has to step over the other two itself to
    // find the next header.
    EXPECT_TRUE(readBytes(&r.stream, &b, 1));
    ASSERT_TRUE(nextChunk(&r.file, &tag));
    EXPECT_EQ(tag, 2);
    ASSERT_TRUE(nextChunk(&r.file, &tag)); // nothing of chunk 2 read
    EXPECT_EQ(tag, 300);
    // A chunk without payload is still delivered, not passed over.
    EXPECT_EQ(r.file.length, 0);
    EXPECT_FALSE(nextChunk(&r.file, &tag));
}

TEST(ChunkFile, MagicChecks) {
    ScratchDir dir;
    {
        Reader r(dir.write("only.bin", kMagic), acceptAll);
        EXPECT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic));
        int16_t tag;
        EXPECT_FALSE(nextChunk(&r.file, &tag));
        EXPECT_TRUE(offered.empty());
    }
    {
        Reader r(dir.write("wrong.bin", be32(0x74513674)), acceptAll);
        EXPECT_FALSE(writeChunkMagic(&r.file, kGraphFileMagic));
        // A wrong magic shows in the return value alone and leaves the stream usable, while the
        // two-byte file below also sets a read error.
        EXPECT_EQ(r.stream.status, kStreamOk);
    }
    {
        Reader r(dir.write("short.bin", "\x21\x15"), acceptAll);
        EXPECT_FALSE(writeChunkMagic(&r.file, kGraphFileMagic));
        EXPECT_EQ(r.stream.status, kStreamReadFailed);
    }
}

// Damaged files: each must end the walk with 0, never loop or crash.
TEST(ChunkFile, DamagedFilesEndTheWalk) {
    struct Case {
        const char* name;
        std::string body; // behind the magic
        ChunkHandler handler;
        // Tells at which stage the damage is noticed: 0 means the length was refused before the
        // handler was asked.
        int offeredCount;
        StreamStatus status;
    };
    // The first header ends at offset 10, so length -6 leads back to offset 4, where that header
    // starts, and following it would loop forever. At the upper end, 10 + 0x7FFFFFF0 still fits a
    // signed 32-bit offset, so the tag is offered and the skip fails later; 10 + 0x7FFFFFFF does
    // not fit and is refused at once.
    const Case cases[] = {
        {"length -6 points back at its own header", be16(1) + be32(-6), declineAll, 0, kStreamSeekFailed},
        {"length -6 after a good chunk", be16(1) + be32(1) + "x" + be16(2) + be32(-6), declineAll, 1,
         kStreamSeekFailed},
        {"length -100 points before the file", be16(1) + be32(-100), acceptAll, 0, kStreamSeekFailed},
        {"unpatched length -1", be16(1) + be32(-1) + "abc", acceptAll, 0, kStreamSeekFailed},
        {"length just below 2^31", be16(1) + be32(0x7FFFFFF0), declineAll, 1, kStreamReadFailed},
        {"end beyond 2^31", be16(1) + be32(0x7FFFFFFF), declineAll, 0, kStreamSeekFailed},
        {"declined chunk runs past the end", be16(1) + be32(1000) + "ab", declineAll, 1, kStreamReadFailed},
        {"truncated header", be16(1) + "\x00", acceptAll, 0, kStreamReadFailed},
        {"lone tag byte", "\x01", acceptAll, 0, kStreamReadFailed},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        Reader r(dir.write("damaged.bin", kMagic + c.body), c.handler);
        ASSERT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic)) << c.name;
        int16_t tag;
        int calls = 0;
        // The cap of ten calls turns an endless walk into a failed check instead of a hanging test
        // run.
        while (nextChunk(&r.file, &tag) && ++calls < 10) {}
        EXPECT_LT(calls, 10) << c.name;
        EXPECT_EQ(static_cast<int>(offered.size()), c.offeredCount) << c.name;
        EXPECT_EQ(r.stream.status, c.status) << c.name;
        // Asking again after the failure gives 0 again.
        EXPECT_FALSE(nextChunk(&r.file, &tag)) << c.name;
    }
}

// Random bytes behind a good magic: every walk ends, each chunk moving the
// reader forward by at least its 6-byte header.
TEST(ChunkFile, RandomFilesNeverHang) {
    ScratchDir dir;
    // The fixed seed produces the same files on every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string body(random() % 64, '\0');
        // About one byte in eight is FF and the others are 0 to 3, a mix that yields zero, huge
        // and negative lengths far more often than even noise would.
        for (char& c : body) c = static_cast<char>(random() % 8 == 0 ? 0xFF : random() % 4);
        Reader r(dir.write("random.bin", kMagic + body), round % 2 ? acceptAll : declineAll);
        ASSERT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic));
        int16_t tag;
        size_t calls = 0;
        while (nextChunk(&r.file, &tag) && calls <= body.size()) {
            ++calls;
            char b;
            readBytes(&r.stream, &b, 1); // the caller reads a little of each chunk
        }
        // A body of 63 bytes has room for ten 6-byte headers, so more than ten delivered chunks
        // would mean that the reader went backwards.
        EXPECT_LE(calls, body.size() / 6) << "round " << round;
        EXPECT_LE(offered.size(), body.size() / 6 + 1) << "round " << round;
    }
}

// Accepting a chunk does not check its length against the file size. The shortage appears when
// readInt32 wants four bytes and finds two, and the failed status then ends the walk as well.
TEST(ChunkFile, AcceptedChunkPastTheEndFailsOnRead) {
    ScratchDir dir;
    Reader r(dir.write("past.bin", kMagic + be16(5) + be32(100) + "ab"), acceptAll);
    ASSERT_TRUE(writeChunkMagic(&r.file, kGraphFileMagic));
    int16_t tag;
    ASSERT_TRUE(nextChunk(&r.file, &tag));
    EXPECT_EQ(tag, 5);
    int32_t v;
    EXPECT_FALSE(readInt32(&r.stream, &v));
    EXPECT_EQ(r.stream.status, kStreamReadFailed);
    EXPECT_FALSE(nextChunk(&r.file, &tag));
}

} // namespace
