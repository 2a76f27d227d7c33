// Loading GEM files: the page from the header, the elements through the GEM
// import (a stand-in that adds one rectangle and answers a chosen length),
// and the chart record behind the GEM data (a stand-in record of four bytes).
#include <cstring>
#include <string>

#include "editing_fixture.h"
#include "framework/files/streamfile.h"
#include "graph/editor/gemimport.h"
#include "graph/editor/graphfileops.h"
#include "graph/model/file/graphchartops.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"

namespace {

// The stand-in chart: the four bytes it was read from.
struct StandInChart {
    char bytes[4];
};

struct GemStandIn {
    int32_t answer = 0; // the GEM data's length in words, or -1, 0, -2
    GraphDocument* document = nullptr;
    int chartsRead = 0;
    int chartsFreed = 0;
};
GemStandIn gem;

int32_t importStandIn(GraphDocument* d, StreamFile* stream) {
    // The import starts at the beginning of the file.
    int16_t first = 0;
    if (!readInt16(stream, &first) || first != -1) return -1;
    if (gem.answer > 0) {
        ElementLineAttr line{};
        ElementFillAttr fill{};
        const RectParams p{0, 0, 1000, 1000, &line, &fill, nullptr};
        createElement(elementtype::rectangle, d, &p);
    }
    return gem.answer;
}
Chart* newStandIn() { return reinterpret_cast<Chart*>(new StandInChart{}); }
int readStandIn(Chart* chart, StreamFile* stream) {
    ++gem.chartsRead;
    auto* c = reinterpret_cast<StandInChart*>(chart);
    return readBytes(stream, c->bytes, 4) && std::memcmp(c->bytes, "CHRT", 4) == 0 ? 1 : 0;
}
void freeStandIn(Chart* chart) {
    ++gem.chartsFreed;
    delete reinterpret_cast<StandInChart*>(chart);
}

constexpr GraphFileOps kGemOps{.importGemData = importStandIn};
constexpr GraphChartOps kStandInCharts{
    .newChart = newStandIn,
    .freeChart = freeStandIn,
    .readChart = readStandIn,
};

// A GEM file: 15 header words (page size in words 8 and 9), GEM data up to
// `words` words, then `tail` as it stands.
std::string gemFile(int32_t words, int16_t pageWidth, int16_t pageHeight, const std::string& tail) {
    std::string b;
    auto word = [&b](int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    for (int i = 0; i < 15; ++i) word(i == 0 ? -1 : i == 8 ? pageWidth : i == 9 ? pageHeight : 0);
    while (static_cast<int32_t>(b.size()) < 2 * words) word(0x1234);
    return b + tail;
}

} // namespace

class GemImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        gem = GemStandIn{};
        setGraphFileOps(&kGemOps);
        setGraphChartOps(&kStandInCharts);
    }
    void TearDown() override {
        for (int32_t i = 0; i < d->charts.count; ++i) freeStandIn(static_cast<Chart*>(getArrayPtr(&d->charts, i)));
        d->charts.count = 0;
        setGraphFileOps(nullptr);
        setGraphChartOps(nullptr);
        EditingTest::TearDown();
    }
    ScratchDir dir;
};

TEST_F(GemImportTest, TheChartBehindTheGemDataJoinsTheDocument) {
    const std::string chart = std::string("MVG") + '\0' + "CHRT";
    const struct {
        const char* name;
        std::string tail;
        int16_t withoutCharts;
        int charts, read;
    } cases[] = {
        {"a chart", chart, 0, 1, 1},
        {"charts not wanted", chart, 1, 0, 0},
        // Six bytes or fewer behind the data: no chart is looked for.
        {"a short tail", std::string("MVG") + '\0' + "CH", 0, 0, 0},
        {"another mark", std::string("XYZ") + '\0' + "CHRT", 0, 0, 0},
        // A chart that cannot be read is dropped again.
        {"a damaged chart", std::string("MVG") + '\0' + "JUNK", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        gem.answer = 40;
        const std::string path = dir.write("pic.gem", gemFile(40, 2000, 2870, c.tail));
        EXPECT_EQ(importGemFile(d, path.c_str(), c.withoutCharts, 0), 1);
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(d->charts.count, c.charts);
        EXPECT_EQ(gem.chartsRead, c.read);
        EXPECT_EQ(gem.chartsFreed, c.read - c.charts);
        if (c.charts) {
            EXPECT_EQ(std::memcmp(static_cast<StandInChart*>(getArrayPtr(&d->charts, 0))->bytes, "CHRT", 4), 0);
        }
        // The page is the header's plus a centimetre: A4 portrait.
        EXPECT_EQ(d->paperFormat, 1);
        EXPECT_EQ(d->orientation, 1);
        EXPECT_TRUE(shownMessageIds().empty());
    }
}

TEST_F(GemImportTest, FailuresAreReportedOnceOrNotAtAll) {
    const std::string good = gemFile(40, 2000, 2870, "");
    const struct {
        const char* name;
        std::string bytes;
        int32_t answer;
        std::vector<StringId> messages;
    } cases[] = {
        {"empty file", "", 40, {ids::graph::fileCannotOpen}},
        {"header cut short", good.substr(0, 20), 40, {ids::graph::fileDamaged}},
        {"damaged GEM data", good, -1, {ids::graph::fileDamaged}},
        {"nothing imported", good, 0, {}},
        {"cancelled", good, -2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gem.answer = c.answer;
        clearShownMessages();
        const std::string path = dir.write("pic.gem", c.bytes);
        EXPECT_EQ(importGemFile(d, path.c_str(), 0, 0), 0);
        EXPECT_EQ(shownMessageIds(), c.messages);
    }
    clearShownMessages();
    EXPECT_EQ(importGemFile(d, dir.file("missing.gem").c_str(), 0, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
}
