// Object-type names and flag texts of the element information, text
// attributes of elements on a graphics context and the measure of a text
// line, and the search for a table window by its file name.
#include <cstring>
#include <string>

#include "graph/editor/elementnames.h"
#include "graph/editor/graphtext.h"
#include "graphics/attributes.h"
#include "graphics/textout.h"
#include "graphwindow_fixture.h"

// Checks how stored element data is turned into readable or device form: type codes and flag bits
// become text, text attributes become a context's block, and a line set with that block is
// measured. The name, flag and attribute tests work on plain values, while the measuring test
// needs an open graph window for its view context. The table search depends on an installed
// services table that tells it each window's file name, so setGraphServiceOps has to run before a
// search can succeed.
TEST_F(GraphWindowTest, ElementTypesHaveTheirObjectNamesAndOthersAreUnknown) {
    struct Case {
        int32_t type;
        const char* name;
    };
    // Besides the named codes, the table probes both edges of the gap between 12 and 64, the first
    // code after 65, and -1 and 255, which must give "Unknown" rather than index outside a table.
    const Case cases[] = {
        {0, "Empty element"}, {1, "Element"},
        {2, "Rectangle"},     {3, "Rounded rectangle"},
        {4, "Ellipse"},       {5, "Ellipse, arc or pie"},
        {6, "Line"},          {7, "Freehand line"},
        {8, "Open polyline"}, {9, "Polyline"},
        {10, "Marker"},       {11, "Bitmap"},
        {12, "Text"},         {64, "Group"},
        {65, "Chart part"},   {13, "Unknown"},
        {14, "Unknown"},      {63, "Unknown"},
        {66, "Unknown"},      {-1, "Unknown"},
        {255, "Unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(getElementTypeName(c.type), c.name) << c.type;
}

TEST_F(GraphWindowTest, FlagTextsFollowTheirFixedOrder) {
    struct Case {
        int32_t flags;
        const char* text;
    };
    // Bits combine in a fixed order: 0x48 is 0x08 (locked) plus 0x40 (not printed). With both
    // selection bits set the word "selected" appears once, and a bit without a text, such as 0x80,
    // adds nothing.
    const Case cases[] = {
        {0x00, ""},
        {0x01, "selected, directly"},
        {0x02, "selected, through its group"},
        {0x0A, "selected, through its group, locked"},
        {0x48, "locked, not printed"},
        {0x7F, "selected, directly, through its group, being inserted, locked, hidden, never drawn, not printed"},
        {0x80, ""},
    };
    for (const Case& c : cases) {
        char text[kElementFlagsTextSize];
        // Filled without a terminator, so the empty results show that the function ends its text
        // itself even when no flag is named.
        std::memset(text, 'x', sizeof text);
        EXPECT_STREQ(describeElementFlags(c.flags, text), c.text) << c.flags;
    }
}

TEST_F(GraphWindowTest, ElementTextAttributesBecomeTheContextsTextBlock) {
    const ElementTextAttr element{{10, 20, 30, 40}, 12000, 3, 0x0009, -450, textmask::all};
    TextAttr block{};
    // Starts nonzero so that the later check for 0 proves the conversion clears the field instead
    // of leaving it alone.
    block.reserved = 77;
    block.spare = 5;
    toDeviceTextAttributes(&block, &element);
    EXPECT_EQ(block.colour.red, 10);
    EXPECT_EQ(block.colour.green, 20);
    EXPECT_EQ(block.colour.blue, 30);
    EXPECT_EQ(block.size, 12000);
    EXPECT_EQ(block.fontId, 3);
    EXPECT_EQ(block.textOptions, 0x0009);
    EXPECT_EQ(block.reserved, 0);
    EXPECT_EQ(block.angle, -450);
}

TEST_F(GraphWindowTest, ATextLineMeasuresItsWidthHeightAndThreeQuarterBaseline) {
    QplWindow* frame = openNew();
    ASSERT_NE(frame, nullptr);
    Vgc* vgc = doc(frame)->viewVgc;
    TextAttr block = vgc->text;
    const ElementTextAttr element{{0, 0, 0, 0}, 24000, 0, 0, 0, textmask::all};
    toDeviceTextAttributes(&block, &element);
    setTextAttr(vgc, block);
    int32_t one = 0, two = 0, height = 0, baseline = 0;
    measureTextLine(vgc, "W\x84", &one, nullptr, nullptr); // "Wä" in the program's code page
    // The escape \x84 ends before W because W is no hex digit; a following letter from A to F
    // would be swallowed into it.
    measureTextLine(vgc, "W\x84W\x84", &two, &height, &baseline);
    EXPECT_GT(one, 0);
    EXPECT_EQ(two, 2 * one);
    TextMetrics metrics{};
    getFontMetrics(vgc, &metrics);
    EXPECT_EQ(height, metrics.maxAscender + metrics.maxDescender + 1);
    // Integer division rounds down: ascender 10 and descender 3 would give height 14 and baseline
    // 42 / 4 = 10.
    EXPECT_EQ(baseline, height * 3 / 4);
    int32_t empty = -1;
    measureTextLine(vgc, "", &empty, nullptr, nullptr);
    EXPECT_EQ(empty, 0);
}

namespace {

const char* tableNameOf(const QplWindow* window) { return static_cast<const char*>(window->userData); }
constexpr GraphServiceOps kTableNames{.tableFileName = tableNameOf};

} // namespace

TEST_F(GraphWindowTest, TableWindowsAreFoundByTheirExactFileName) {
    // The two paths differ only in the case of one letter, so a search that ignored case could not
    // tell the windows apart.
    static char first[] = "/data/Messung.qtf";
    static char second[] = "/data/messung.qtf";
    QplWindow* a = createWindow(nullptr, 25, qpltype::document, kTableWindowKind, "a", quietMainHandler, first, 0);
    QplWindow* b = createWindow(nullptr, 25, qpltype::document, kTableWindowKind, "b", quietMainHandler, second, 0);
    ASSERT_TRUE(a && b);
    // Until the table window names its documents no table window is found.
    EXPECT_EQ(findTableWindow(first), nullptr);
    setGraphServiceOps(&kTableNames);
    EXPECT_EQ(findTableWindow("/data/Messung.qtf"), a);
    EXPECT_EQ(findTableWindow("/data/messung.qtf"), b);
    EXPECT_EQ(findTableWindow("/data/MESSUNG.QTF"), nullptr);
    // A graph window showing that name is no table window.
    QplWindow* graph = openNew();
    ASSERT_NE(graph, nullptr);
    setGraphFileName(graph, "/data/graph.qtf");
    EXPECT_EQ(findTableWindow("/data/graph.qtf"), nullptr);
    // The name is reached only through the window, so it must vanish from the search with it,
    // although the string and the services table remain.
    destroyWindow(a);
    EXPECT_EQ(findTableWindow("/data/Messung.qtf"), nullptr);
    destroyWindow(b);
}
