// Small picture files whose headers declare pictures of hundreds of
// megabytes (made by makebmp.py and tiff/maketiff.py): each is refused with
// a message, at once and without taking the memory of the picture it
// declares, through the import dispatcher as the program imports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "framework/base/memory.h"
#include "io/graphics/graphicsimport.h"
#include "resources/stringids.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/support/messagebox_double.h"

namespace hostilepictures_test {

std::string fixture(const std::string& name) {
    return (std::filesystem::path(QAVO_FIXTURES) / "io" / "graphics" / name).string();
}

// The largest single allocation asked for while installed; anything above
// the bound is refused, so that a reader that would take it fails here at
// once instead of filling the machine.
constexpr int64_t kMostBytes = 50 << 20;
std::atomic<int64_t> largestAsked{0};

bool recordAllocation(int64_t bytes) {
    int64_t seen = largestAsked.load();
    while (bytes > seen && !largestAsked.compare_exchange_weak(seen, bytes)) {}
    return bytes <= kMostBytes;
}

constexpr MemoryOps kRecordingOps = {.mayAllocate = recordAllocation};

class HostilePictureTest : public EditingTest {
protected:
    void TearDown() override {
        failAllocation(0); // the test program's own table again
        clearShownMessages();
        EditingTest::TearDown();
    }
};

TEST_F(HostilePictureTest, SmallFilesDeclaringHugePicturesAreRefusedAtOnceWithAMessage) {
    struct Case {
        const char* name;
        FileType type;
        StringId message;
        const char* detail; // in the message's text, or null
    };
    const StringId tiffProblem = ids::tiffimport::cannotImport;
    const Case cases[] = {
        {"hostile_huge32.bmp", 27, ids::graph::fileDamaged, nullptr},
        {"hostile_rlecut.bmp", 27, ids::graph::fileDamaged, nullptr},
        {"tiff/hostile_shortcount.tif", 28, tiffProblem, "Read error on strip 0"},
        {"tiff/hostile_lzwshort.tif", 28, tiffProblem, "Not enough data in strip 0"},
        {"tiff/hostile_packbits.tif", 28, tiffProblem, "Not enough data in strip 0"},
        {"tiff/lzwnoclear.tif", 28, tiffProblem, "Clear code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        largestAsked = 0;
        setMemoryOps(&kRecordingOps);
        const auto start = std::chrono::steady_clock::now();
        const int16_t answer = answerGraphicsImport(d, fixture(c.name).c_str(), c.type, 4);
        const auto took = std::chrono::steady_clock::now() - start;
        failAllocation(0);
        EXPECT_EQ(answer, importanswer::refused);
        EXPECT_EQ(count(), 0);
        EXPECT_LE(largestAsked.load(), kMostBytes);
        EXPECT_LT(took, std::chrono::milliseconds(500));
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].id, c.message);
        if (!c.detail) continue;
        ASSERT_FALSE(shownMessages()[0].args.empty());
        EXPECT_NE(shownMessages()[0].args[0].find(c.detail), std::string::npos) << shownMessages()[0].args[0];
    }
}

} // namespace hostilepictures_test
