// The resource library reader: lookups, trees, private copies, scaling and
// the refusal of damaged libraries.
#include <cstring>

#include <gtest/gtest.h>

#include "framework/resources/reslib.h"
#include "tests/framework/testlibrary.h"

namespace {

// The library in its text form, which compileLibrary turns into bytes. Index 0x0001 of the first
// table is left out on purpose, to tell a gap from a missing string. A coordinate such as 3+2
// means 3 cells and 2 pixels. Adding, removing or moving an item of the first tree shifts the
// indices the enum below stands for.
const char* const kSource = R"(
strings 0x1234
0x0000 "first"
0x0002 "third"
strings 0x07B4
0x0000 "3@Out of memory!@OK@0@"
resource RSCTEST
tree
item kind=0 sub=20 x=0 y=0 w=40 h=12 value=0x21100
  item kind=17 sub=20 x=3+2 y=1 w=10 h=2
    item sub=28 x=1 y=0 w=5 h=1 text="Maß:"
  item sub=29 flags=0x0008 x=12 y=1 w=20 h=1 text="abc" tmpl="____________" valid="XXXXXXXXXXXXXXXXXXXXXXXXX"
  item kind=18 sub=26 flags=0x0007 x=30 y=10 w=8 h=1 text="OK"
  item kind=43 sub=20 x=2 y=4 w=6 h=1
  item kind=40 sub=20 x=2 y=5 w=6 h=1
  item kind=42 sub=20 x=2 y=6 w=6 h=1
  item kind=44 sub=20 x=2 y=7 w=6 h=1
  item sub=23 x=2 y=8 w=2 h=2 bits=FFFF0001 wbytes=2 height=2 bcolour=1
  item sub=21 x=2 y=9 w=6 h=1 text="\x01\x02\x03\x04\x9E" font=5
tree
item kind=0 sub=20 x=0 y=0 w=10 h=5
  item sub=28 x=1 y=1 w=8 h=1 text="second tree"
)";

// Items of tree 0 by their index in the source above.
enum { root, group, label, entry, button, spin, user, notebook, control, image, text };

// A freshly compiled library image whose fields can be overwritten before it is opened. Each
// instance compiles its own bytes, so damage done in one case cannot reach the next.
struct Patchable {
    std::vector<uint8_t> bytes = compileLibrary(kSource);
    // Walks the directory: the entry count is the 16-bit word at byte 4, and entries of 32 bytes
    // start at byte 6 with their name. The data offset at +22 counts from the end of the
    // directory, not from the start of the file, so both are added. Returns 0 when no entry has
    // the name.
    size_t resourceAt() const { // start of RSCTEST's data
        int n = bytes[4] | (bytes[5] << 8);
        for (int i = 0; i < n; ++i) {
            size_t at = 6 + 32 * static_cast<size_t>(i);
            if (std::memcmp(&bytes[at], "RSCTEST", 7) == 0) return 6 + 32 * static_cast<size_t>(n) + read32(at + 22);
        }
        return 0;
    }
    uint32_t read32(size_t at) const {
        // The top byte is widened to unsigned before the shift, because a value of 0x80 or more
        // would not fit in a signed int.
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    }
    uint16_t word(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
    // Takes an int so that negative values can be planted: -1 is stored as FF FF.
    void put16(size_t at, int v) {
        bytes[at] = static_cast<uint8_t>(v & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void put32(size_t at, int64_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
    }
    // Gives the position of header word k, not its value; wrap it in word() to read the field, or
    // pass it to put16 to damage it.
    size_t headerWord(int k) const { return resourceAt() + 2 * static_cast<size_t>(k); }
    // Header word 1 holds the offset of the item table from the start of the resource, and items
    // are 24 bytes each. In an item the sibling link is at +0, the child link at +2 and the data
    // offset at +12.
    size_t itemAt(int index) const { return resourceAt() + word(headerWord(1)) + 24 * static_cast<size_t>(index); }
};

class ResLib : public ::testing::Test {
protected:
    void SetUp() override { setResLibCharHeight(16); }
    // The height is state outside the fixture, so it is put back to 0 for tests that run later,
    // including after a test that changed it itself.
    void TearDown() override { setResLibCharHeight(0); }
};

} // namespace

TEST_F(ResLib, FindsTextsByStringId) {
    TestLibrary lib(kSource);
    ASSERT_EQ(lib.opened, 1);
    EXPECT_STREQ(getResString(0x12340000), "first");
    // The upper 16 bits of an id choose the table and the lower 16 the text. A gap inside a table
    // reads as an empty string, unlike an index past its end, which is an error.
    EXPECT_STREQ(getResString(0x12340001), "");
    EXPECT_STREQ(getResString(0x12340002), "third");
    EXPECT_STREQ(getResString(0x07B40000), "3@Out of memory!@OK@0@");
    char buffer[4];
    // The size includes the terminator: 4 bytes hold three characters, and 1 byte holds just the
    // terminator.
    copyResString(0x12340000, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "fir");
    copyResString(0x12340000, buffer, 1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ResLib, MissingTextsGiveInternalErrorAfterTheBox) {
    TestLibrary lib(kSource);
    // Three ways to miss: an index just past the last text, an index with its top bit set, which
    // would be negative as a signed 16-bit number, and a table that does not exist. getResString
    // still returns a printable text, while findResString returns null.
    for (StringId id : {0x12340003u, 0x12348000u, 0x43210000u}) {
        testing::internal::CaptureStderr();
        EXPECT_STREQ(getResString(id), "Internal Error");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal error: String not found"), std::string::npos);
        EXPECT_EQ(findResString(id), nullptr);
    }
}

TEST_F(ResLib, TreesAreSharedAndCounted) {
    TestLibrary lib(kSource);
    QplFormItem* a = getResource("RSCTEST", 0);
    QplFormItem* b = getResource("RSCTEST", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    releaseResource("RSCTEST");
    // The count belongs to the resource, not to one tree: fetching tree 1 below raises it to 3. It
    // reads 2 after two fetches and one release, so do not take it for fetches minus releases.
    EXPECT_EQ(findResLibEntry("RSCTEST")->useCount, 2);
    EXPECT_EQ(findResLibEntry("RSCTEST")->count, 2);

    QplFormItem* second = getResource("RSCTEST", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(static_cast<const char*>(second[1].data), "second tree");
    // Links are indices within their own tree, so numbering starts again at 0 here. The last
    // sibling's next points back to its parent, and the root, having none, holds -1.
    EXPECT_EQ(second[0].next, -1);
    EXPECT_EQ(second[1].next, 0);

    // A tree the resource lacks, or a name the library lacks, gives null and
    // leaves the count alone.
    EXPECT_EQ(getResource("RSCTEST", 2), nullptr);
    EXPECT_EQ(getResource("RSCTEST", -1), nullptr);
    // One capture spans both the fetch and the release, so the check shows that the message
    // appeared, not which of the two calls wrote it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(getResource("NOSUCH", 0), nullptr);
    releaseResource("NOSUCH");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The lib file is either missing or defective."),
              std::string::npos);
    EXPECT_EQ(findResLibEntry("RSCTEST")->useCount, 3);
}

TEST_F(ResLib, LinksDataAndRunTimeRecords) {
    TestLibrary lib(kSource);
    QplFormItem* t = getResource("RSCTEST", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[root].head, group);
    EXPECT_EQ(t[root].tail, text);
    EXPECT_EQ(t[group].head, label);
    EXPECT_EQ(t[label].next, group);
    EXPECT_EQ(t[group].next, entry);
    EXPECT_EQ(t[text].next, root);
    // For this item the data pointer carries the plain number from the source and must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t[root].data), 0x21100u);

    EXPECT_STREQ(static_cast<const char*>(t[label].data), "Ma\xE1:"); // code page 850
    EXPECT_STREQ(static_cast<const char*>(t[button].data), "OK");
    auto* e = static_cast<QplEntryData*>(t[entry].data);
    EXPECT_EQ(e->one, 1);
    EXPECT_STREQ(e->text, "abc");
    // The buffer is larger than the 4 bytes "abc" needs, so longer text can be stored in place.
    EXPECT_EQ(e->bufferSize, 26);
    // The source gives no data for the spin, user, notebook and control items; their records are
    // created with starting values, here the range 0 to 100.
    auto* s = static_cast<QplSpinData*>(t[spin].data);
    EXPECT_EQ(s->value, 0);
    EXPECT_EQ(s->minimum, 0);
    EXPECT_EQ(s->maximum, 100);
    auto* u = static_cast<QplUserItemData*>(t[user].data);
    EXPECT_EQ(u->paint, nullptr);
    auto* n = static_cast<QplNotebookData*>(t[notebook].data);
    EXPECT_EQ(n->pages.count, 0);
    EXPECT_EQ(n->pages.elementSize, static_cast<int32_t>(sizeof(QplNotebookPage)));
    auto* c = static_cast<QplControlData*>(t[control].data);
    EXPECT_EQ(c->window, nullptr);
    auto* img = static_cast<QplImageData*>(t[image].data);
    // The hex digits FFFF0001 read as two rows of one 16-bit word each: 2 bytes wide times 2 rows
    // makes 4 bytes.
    EXPECT_EQ(img->bits[0], 0xFFFF);
    EXPECT_EQ(img->bits[1], 0x0001);
    EXPECT_EQ(img->widthBytes, 2);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->foreground.black, 255);
    EXPECT_EQ(img->foreground.red, 0);
    EXPECT_EQ(img->background.red, 255);
    EXPECT_EQ(img->background.green, 255);
    EXPECT_EQ(img->background.blue, 255);
    EXPECT_EQ(img->background.black, 0);
    // The bytes 1 to 4 become the arrows 24 to 27, 0x9E becomes 0xE1.
    auto* ted = static_cast<QplTextRecord*>(t[text].data);
    EXPECT_STREQ(ted->text, "\x18\x19\x1A\x1B\xE1");
    EXPECT_EQ(ted->font, 5);
}

TEST_F(ResLib, ScalesCoordinatesToTheDialogFont) {
    {
        TestLibrary lib(kSource);
        QplFormItem* t = getResource("RSCTEST", 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[group].x, 26); // 3 cells and 2 pixels at 16 pixels a row
        EXPECT_EQ(t[group].w, 80);
        EXPECT_EQ(t[group].y, 16);
        EXPECT_EQ(t[group].h, 32);
    }
    // The block above ends the first library's lifetime, and the height changes before the next
    // one is opened, so the tree is loaded afresh. Half the height halves the result: 3 cells and
    // 2 pixels give 26 at 16, and 13 at 8.
    setResLibCharHeight(8);
    TestLibrary lib(kSource);
    QplFormItem* t = getResource("RSCTEST", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[group].x, 13);
}

// Calls scaleFormItem directly, without a library. Unadjusted, the item gives x = 2 * 8 = 16, y =
// 3 * 16 = 48, w = 10 * 8 = 80 and h = 16, since a cell is half as wide as it is high. Each row's
// difference from these numbers is the adjustment for its kind: 42/20, for example, moves 8 left
// and 20 up and grows by 16 and 36.
TEST(ScaleFormItem, FollowsTheKindAndSubkindRules) {
    QplTextRecord small{};
    small.font = 5;
    QplTextRecord plain{};
    struct Case {
        int kind, sub;
        uint16_t state;
        void* data;
        int16_t x, y, w, h;
    } cases[] = {
        // (x, y, w, h) for an item at 2, 3 cells of size 10 x 1 cells and c = 16.
        {17, 20, 0, nullptr, 16, 48, 80, 16},
        {19, 28, 0, nullptr, 16, 48, 80, 16},  // caption: no adjustment
        {0, 28, 0, nullptr, 16, 44, 80, 16},   // string: y - 2
        {35, 20, 0, nullptr, 16, 42, 80, 112}, // combo box: h + 48, y - 3
        {37, 20, 0, nullptr, 16, 48, 80, 18},
        {42, 20, 0, nullptr, 8, 28, 96, 52},
        {43, 20, 0, nullptr, 16, 44, 80, 24},
        {18, 26, 0, nullptr, 16, 40, 80, 24}, // button in kind 18: h 12, y - 4
        {0, 26, 0, nullptr, 16, 44, 80, 24},
        {0, 29, 0, nullptr, 18, 44, 76, 16},
        {0, 21, 0, &plain, 16, 44, 80, 16},
        {0, 21, 0, &small, 16, 48, 80, 16},
        {44, 20, 0, nullptr, 16, 48, 82, 16},
        {41, 20, 0, nullptr, 16, 48, 88, 24},
        {17, 20, kItemStateFixedScale, nullptr, 16, 48, 80, 16},
    };
    for (const Case& c : cases) {
        QplFormItem item{};
        item.type = static_cast<uint16_t>((c.kind << 8) | c.sub);
        item.state = c.state;
        item.data = c.data;
        item.x = 2;
        item.y = 3;
        item.w = 10;
        item.h = 1;
        // The row with the fixed-scale flag passes 8 yet expects the numbers for 16, which proves
        // that the flag overrides the height; without it x would be 8 and y 24.
        scaleFormItem(&item, c.state ? 8 : 16);
        EXPECT_EQ(item.x, c.x) << c.kind << "/" << c.sub;
        EXPECT_EQ(item.y, c.y) << c.kind << "/" << c.sub;
        EXPECT_EQ(item.w, c.w) << c.kind << "/" << c.sub;
        EXPECT_EQ(item.h, c.h) << c.kind << "/" << c.sub;
    }
    QplFormItem negative{};
    // Kind 17 has no adjustment in the table, so x shows the bare conversion. Division truncates
    // toward zero, which is why -3 pixels end as -2.
    negative.type = 17 << 8;
    negative.x = static_cast<int16_t>(0xFD00); // 0 cells, -3 pixels
    scaleFormItem(&negative, 16);
    EXPECT_EQ(negative.x, -2); // (0 - 3) / 2 = -1, then 16 * -1 / 8
}

TEST_F(ResLib, PrivateCopiesAreIndependent) {
    TestLibrary lib(kSource);
    QplFormItem* shared = getResource("RSCTEST", 0);
    ResLibEntry copy{};
    // The caller owns the entry: load it, take trees from it with getResourceTree, then free it.
    ASSERT_EQ(loadResourceCopy(copy, "RSCTEST"), 1);
    QplFormItem* mine = getResourceTree(copy, 0);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, shared);
    EXPECT_EQ(mine[group].x, shared[group].x);
    mine[group].x = 999;
    // Writing through the data pointer shows that the records are copied too, not just the items
    // that point to them.
    std::strcpy(static_cast<QplEntryData*>(mine[entry].data)->text, "xyz");
    EXPECT_EQ(shared[group].x, 26);
    EXPECT_STREQ(static_cast<QplEntryData*>(shared[entry].data)->text, "abc");
    EXPECT_NE(getResourceTree(copy, 1), nullptr);
    EXPECT_EQ(getResourceTree(copy, 2), nullptr);
    freeResourceCopy(copy);
    // Freeing leaves the entry in a state that can still be asked for trees, giving null, and be
    // loaded again.
    EXPECT_EQ(getResourceTree(copy, 0), nullptr);
    EXPECT_EQ(loadResourceCopy(copy, "NOSUCH"), 0);
}

TEST_F(ResLib, AMissingFileIsReported) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(openResLib("/nonexistent/QAVO.LIB"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("The lib file is either missing or defective."),
              std::string::npos);
    EXPECT_EQ(findResString(0x12340000), nullptr);
}

// Each case breaks one field of a valid image, and the whole library must be refused: even when
// the damage is inside RSCTEST, the strings must not be found. The fixed positions rely on the
// layout: the directory of three entries ends at 6 + 32 * 3 = 102, and an entry keeps its data
// offset at +22 and its count at +30. Changing the entries in kSource moves these targets.
TEST_F(ResLib, DamagedLibrariesAreRefusedWhole) {
    struct Case {
        const char* what;
        void (*damage)(Patchable&);
    } cases[] = {
        {"negative entry count", [](Patchable& p) { p.put16(4, -1); }},
        {"entry count past the file", [](Patchable& p) { p.put16(4, 200); }},
        {"entry data past the end", [](Patchable& p) { p.put32(6 + 22, 100000); }},
        {"negative entry offset", [](Patchable& p) { p.put32(6 + 22, -8); }},
        {"string count past the data", [](Patchable& p) { p.put16(6 + 30, 1000); }},
        {"string offset past the data", [](Patchable& p) { p.put32(6 + 32 * 3 + 4, 5000); }},
        {"item count past the resource", [](Patchable& p) { p.put16(p.headerWord(10), 5000); }},
        {"negative item count", [](Patchable& p) { p.put16(p.headerWord(10), -3); }},
        {"tree count past the index", [](Patchable& p) { p.put16(p.headerWord(11), 900); }},
        {"total beyond the entry", [](Patchable& p) { p.put16(p.headerWord(17), 0xFFF0); }},
        {"tree root past the items",
         [](Patchable& p) { p.put32(p.resourceAt() + p.word(p.headerWord(9)), 24 * 1000); }},
        {"tree root between items",
         [](Patchable& p) { p.put32(p.resourceAt() + p.word(p.headerWord(9)), p.word(p.headerWord(1)) + 5); }},
        {"child link past the items", [](Patchable& p) { p.put16(p.itemAt(root) + 2, 500); }},
        {"sibling link past the items", [](Patchable& p) { p.put16(p.itemAt(group) + 0, 500); }},
        {"sibling links in a loop", [](Patchable& p) { p.put16(p.itemAt(entry) + 0, entry); }},
        {"child that is its own parent", [](Patchable& p) { p.put16(p.itemAt(group) + 2, group); }},
        {"string offset past the resource", [](Patchable& p) { p.put32(p.itemAt(button) + 12, 60000); }},
        {"text record offset past the table", [](Patchable& p) { p.put32(p.itemAt(entry) + 12, 60000); }},
        {"text record offset between records",
         [](Patchable& p) { p.put32(p.itemAt(entry) + 12, p.word(p.headerWord(2)) + 2); }},
        {"bitmap offset past the table", [](Patchable& p) { p.put32(p.itemAt(image) + 12, 9); }},
        {"image areas out of order", [](Patchable& p) { p.put16(p.headerWord(7), p.word(p.headerWord(8)) + 2); }},
    };
    for (const Case& c : cases) {
        Patchable p;
        c.damage(p);
        // Capturing must begin before the library is constructed, because opening it is what
        // writes the message.
        testing::internal::CaptureStderr();
        TestLibrary lib(p.bytes);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lib.opened, 0) << c.what;
        EXPECT_NE(log.find("The lib file is either missing or defective."), std::string::npos) << c.what;
        EXPECT_EQ(findResString(0x12340000), nullptr) << c.what;
        EXPECT_EQ(findResLibEntry("RSCTEST"), nullptr) << c.what;
    }
}

// Every truncation and every single damaged byte is either refused or loaded;
// never read out of bounds (the sanitizers watch).
TEST_F(ResLib, SurvivesEveryTruncationAndEveryDamagedByte) {
    Patchable intact;
    // Starts at the empty file and stops one byte short of the full length, so every prefix tried
    // is incomplete and must be refused.
    for (size_t n = 0; n < intact.bytes.size(); ++n) {
        std::vector<uint8_t> cut(intact.bytes.begin(), intact.bytes.begin() + static_cast<long>(n));
        testing::internal::CaptureStderr();
        TestLibrary lib(cut);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(lib.opened, 0) << "truncated to " << n;
    }
    for (size_t at = 0; at < intact.bytes.size(); ++at) {
        // These values are zero, the largest positive signed byte, the sign bit alone and all bits
        // set, which push counts, offsets and links toward their limits. Some bytes already hold
        // the value, and others may be harmless, so either outcome of opening is accepted.
        for (uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) {
            Patchable p;
            p.bytes[at] = v;
            testing::internal::CaptureStderr();
            {
                TestLibrary lib(p.bytes);
                // An accepted image is also used, so that bad data let through by the opening
                // checks is actually read. The tree may be null, for instance when the damaged
                // byte lies in the resource's name.
                if (lib.opened) {
                    QplFormItem* t = getResource("RSCTEST", 0);
                    if (t) releaseResource("RSCTEST");
                    getResString(0x12340000);
                }
            }
            testing::internal::GetCapturedStderr();
        }
    }
}

TEST_F(ResLib, ReopeningReplacesTheLibrary) {
    TestLibrary first(kSource);
    ASSERT_EQ(first.opened, 1);
    // The first object is still alive here. Lookups go to one library shared by the whole process,
    // so the second opening replaces it completely: RSCTEST is gone rather than merged with the
    // new contents.
    TestLibrary second("strings 0x1234\n0x0000 \"other\"\n");
    ASSERT_EQ(second.opened, 1);
    EXPECT_STREQ(getResString(0x12340000), "other");
    EXPECT_EQ(findResLibEntry("RSCTEST"), nullptr);
}
