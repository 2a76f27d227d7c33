// The golden graph file and graph stream: a document with groups,
// rectangles, a comment, a font, a chart with two user symbols and a
// preview is written byte for byte as the fixture, twice in a row; reading
// the fixture gives the document back. QAVO_UPDATE_GOLDEN=1 rewrites the
// fixtures (check them with check_qgf.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graph/model/file/graphclipboard.h"
#include "graph/model/file/usersymbol.h"
#include "tests/graph/model/file/graphfile_fixture.h"

using namespace graphtest;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(QAVO_FIXTURES) / "graph";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A symbol of `n` rectangles made in the document's context.
UserSymbol* makeSymbol(TestDocument& t, int32_t n) {
    auto* symbol = static_cast<UserSymbol*>(allocMem(sizeof(UserSymbol)));
    *symbol = {};
    symbol->elements = newRecordList();
    RecordList* own = t.d.elements;
    t.d.elements = symbol->elements;
    for (int32_t i = 0; i < n; ++i) t.rect(i * 100, 0, i * 100 + 50, 50 + i);
    t.d.elements = own;
    symbol->count = n;
    symbol->bounds = {0, 0, n * 100, 100};
    return symbol;
}

void buildGoldenDocument(TestDocument& t) {
    t.rect(-20000, -30000, 20000, 30000, "Rahmen \x94");
    t.rect(-10000, -10000, 0, 0);
    t.rect(1000, 1000, 9000, 9000, "innen");
    t.group({2, 3}, "Paar");
    t.label(1, 0, -40000);
    t.setComment("Golden \x81");
    Chart* chart = t.addChart(4711);
    UserSymbol* a = makeSymbol(t, 1);
    UserSymbol* b = makeSymbol(t, 2);
    appendArrayItem(&chart->symbols, &a);
    appendArrayItem(&chart->symbols, &b);
}

void compareWithFixture(const std::string& written, const std::string& name) {
    const fs::path golden = kFixtures / name;
    if (std::getenv("QAVO_UPDATE_GOLDEN")) {
        fs::create_directories(kFixtures);
        std::ofstream(golden, std::ios::binary) << written;
    }
    EXPECT_EQ(written, readFile(golden)) << "differs from " << golden;
}

TEST_F(GraphFileTest, GoldenDocumentIsWrittenByteForByteTwice) {
    TestDocument t;
    buildGoldenDocument(t);
    const std::string first = save(&t.d, "G1.QGF");
    const std::string second = save(&t.d, "G2.QGF");
    EXPECT_EQ(first, second);
    compareWithFixture(first, "golden.qgf");
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(GraphFileTest, GoldenDocumentReadsBack) {
    TestDocument t;
    ASSERT_EQ(load(&t.d, readFile(kFixtures / "golden.qgf")), 1);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(fixGroupsAfterLoad(&t.d), 5);
    ASSERT_EQ(t.d.charts.count, 1);
    auto* chart = static_cast<Chart*>(getArrayPtr(&t.d.charts, 0));
    EXPECT_EQ(chart->value, 4711);
    EXPECT_EQ(chart->key, -1); // key 2 waits as -(2 >> 1) for its parts
    ASSERT_EQ(chart->symbols.count, 2);
    auto* b = static_cast<UserSymbol*>(getArrayPtr(&chart->symbols, 1));
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->bounds.w, 200);
    auto* second = static_cast<RectElement*>(getRecord(b->elements, 2));
    EXPECT_EQ(second->xMin, 100);
    EXPECT_EQ(second->yMax, 51);
    EXPECT_TRUE(second->header.flags & elementflag::selected);
    // The symbol's elements did not enter the document.
    EXPECT_EQ(t.count(), 5);
}

TEST_F(GraphFileTest, GoldenClipboardStreamIsWrittenByteForByte) {
    TestDocument t;
    buildGoldenDocument(t);
    clipboardElements = t.d.elements;
    initArray(&clipboardCharts, sizeof(Chart*));
    appendArrayItem(&clipboardCharts, getArrayItem(&t.d.charts, 0));
    std::string written[2];
    for (std::string& bytes : written) {
        const std::string path = dir.file("CLIP.$$$");
        StreamFile f;
        ASSERT_EQ(createStream(&f, path.c_str()), 1);
        EXPECT_EQ(writeGraphStream(&f, path.c_str()), 1);
        closeStream(&f);
        bytes = dir.read("CLIP.$$$");
    }
    clipboardElements = nullptr;
    freeArray(&clipboardCharts);
    EXPECT_EQ(written[0], written[1]);
    compareWithFixture(written[0], "golden-clipboard.qgf");

    // Pasting it: elements and charts only, gathered into one new group.
    TestDocument target;
    target.rect(0, 0, 10, 10);
    ASSERT_EQ(load(&target.d, written[0], graphread::elementsOnly | graphread::withCharts), 1);
    EXPECT_EQ(target.d.charts.count, 1);
    fixGroupsAfterLoad(&target.d);
    ASSERT_EQ(target.count(), 7);
    auto* gather = reinterpret_cast<GroupElement*>(target.at(7));
    ASSERT_EQ(gather->header.type, elementtype::group);
    EXPECT_EQ(gather->header.groupNumber, 0);
    EXPECT_EQ(target.at(1)->groupNumber, 0); // the element that was there
    for (int32_t i : {2, 5, 6}) EXPECT_EQ(target.at(i)->groupNumber, gather->ownGroupNumber) << i;
}

} // namespace
