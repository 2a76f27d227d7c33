// The text macros of chart texts: dates, times and cell texts of the
// chart's table file, which is opened for the expansion and closed again.
#include "chart/layout/textmacros.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "chart/model/chart.h"
#include "framework/base/date.h"
#include "framework/base/memory.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "layoutfixture.h"
#include "resources/stringids.h"
#include "table/formulalink.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablewindowops.h"
#include "tests/support/messagebox_double.h"

namespace fs = std::filesystem;

namespace {

// Checks how date, time and cell macros in a chart text are replaced. A test usually writes a
// table file into its own temporary folder, links the chart to it and calls expand(), which passes
// this fixed moment instead of the clock. The window operations are replaced by recorders that
// really open and delete documents but count both, so a test can tell whether a file was opened
// and closed again. The single-digit parts, all different, reveal a wrong order or a missing
// leading zero.
DateParts march5th1997() {
    DateParts d{};
    d.year = 1997;
    d.month = 3;
    d.day = 5;
    d.hour = 8;
    d.minute = 7;
    d.second = 6;
    return d;
}

// The table documents opened and destroyed through the window operations,
// read from their files as the program reads a table it opens hidden.
int gOpened = 0;
int gDestroyed = 0;
std::string gOpenedPath;
// The call is counted before the file is read, so an attempt that fails counts too.
TableDocument* recordOpen(const char* path, const char* options, int16_t) {
    ++gOpened;
    gOpenedPath = path;
    return openHiddenTable(path, options);
}
void recordDestroy(TableDocument* doc) {
    ++gDestroyed;
    deleteTableDocument(doc);
}
// A table window that is open already.
TableDocument* gShown = nullptr;
// A list of at most one window: null asks for the first, anything else gets the end.
TableDocument* nextShown(const TableDocument* after) { return after ? nullptr : gShown; }
constexpr TableWindowOps kRecordingOps{
    .openTableWindow = recordOpen,
    .destroyTable = recordDestroy,
    .nextOpenTable = nextShown,
};

class TextMacroTest : public ResultTableTest {
protected:
    void SetUp() override {
        ResultTableTest::SetUp();
        std::random_device rd;
        // The random name keeps tests that run at the same time out of each other's folders.
        dir = fs::temp_directory_path() / ("qavo-macros-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        // These globals outlive the fixture, so counts from the previous test would otherwise
        // carry over.
        gOpened = gDestroyed = 0;
        gOpenedPath.clear();
        gShown = nullptr;
        setTableWindowOps(&kRecordingOps);
        chart = makeChart(2, 1);
        clearShownMessages();
    }
    void TearDown() override {
        setTableWindowOps(nullptr);
        freeMem(text);
        if (chart->dataStore.links) {
            // linkTo allocated both blocks; the name goes first because its pointer lives in the
            // array.
            freeMem(chart->dataStore.links[0].fileName);
            freeMem(chart->dataStore.links);
            chart->dataStore.links = nullptr;
        }
        fs::remove_all(dir);
        ResultTableTest::TearDown();
    }
    // A table file of `lines` lines (line 0 the names) with cell (r, c)
    // holding "c<r>.<c>" unless `cells` overrides a cell of line 1.
    std::string writeTable(const char* name, int32_t lines, int32_t columns, const char* cell11 = nullptr) {
        TableDocument* t = newTableDocument();
        // EXPECT is used because gtest's ASSERT returns without a value, which does not compile in
        // a function returning a string.
        EXPECT_EQ(resizeTable(t, lines, columns), 1);
        for (int32_t r = 0; r < lines; ++r)
            for (int32_t c = 0; c < columns; ++c)
                putCellText(t, r, c, ("c" + std::to_string(r) + "." + std::to_string(c)).c_str(), 5);
        if (cell11) putCellText(t, 1, 1, cell11, static_cast<int32_t>(std::strlen(cell11)));
        const std::string path = (dir / name).string();
        EXPECT_EQ(writeTableFile(t, path.c_str()), 1);
        deleteTableDocument(t);
        return path;
    }
    // Overwrites the link pointer without freeing it, so a test that links twice must free the
    // earlier link first.
    void linkTo(const std::string& path) {
        ChartDataStore& s = chart->dataStore;
        s.links = static_cast<DataLink*>(allocMem(sizeof(DataLink)));
        s.linkCount = 1;
        // The fresh memory is filled before setString gets the address of the name, so it finds
        // null there and not a stray pointer.
        s.links[0] = DataLink{nullptr, -1, -1};
        setString(&s.links[0].fileName, path.c_str());
    }
    // The text is passed by address because expansion may replace the buffer. The result is a
    // copy, so later calls do not disturb it.
    std::string expand(const char* in, const char* nameA = "A", const char* nameB = "B") {
        setString(&text, in);
        EXPECT_EQ(expandTextMacrosAt(chart.get(), &text, march5th1997(), nameA, nameB), 1);
        return text ? text : "";
    }

    fs::path dir;
    ChartPtr chart;
    char* text = nullptr;
};

TEST_F(TextMacroTest, DatesAndTimesFollowTheLanguageNamesAndTheCase) {
    struct Case {
        const char* in;
        const char* nameA;
        const char* nameB;
        const char* out;
    };
    // Equal names give the dotted date with the day first, different names the one with the year
    // first. A macro counts in all capitals or all small letters; "#Date" stays as it is.
    const Case cases[] = {
        {"Measured #DATE", "same", "same", "Measured 05.03.1997"},
        {"Measured #DATE", "No table", "Untitled table", "Measured 1997-03-05"},
        {"Measured #date", "same", "same", "Measured 05.03.1997"},
        {"Measured #Date", "same", "same", "Measured #Date"},
        {"#TIME#TIME", "A", "B", "08:07:0608:07:06"},
        {"at #time, #DATE!", "A", "B", "at 08:07:06, 1997-03-05!"},
        {"# #DAT ##TIM #", "A", "B", "# #DAT ##TIM #"},
        {"", "A", "B", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.in, c.nameA, c.nameB), c.out) << c.in;
}

TEST_F(TextMacroTest, ANullTextIsDone) {
    // Two kinds of null are accepted: a text that is null, and no text address at all.
    EXPECT_EQ(expandTextMacrosAt(chart.get(), &text, march5th1997(), "A", "B"), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(expandTextMacros(chart.get(), nullptr), 1);
}

TEST_F(TextMacroTest, TheProgramClockGivesTodaysDate) {
    setString(&text, "#DATE");
    ASSERT_EQ(expandTextMacros(chart.get(), &text), 1);
    // The program's two names differ, so the date is written year first.
    ASSERT_STRNE(findResString(ids::graph::defaultTableName), findResString(ids::graph::placeholderNameA));
    const std::string out = text;
    // The length must be settled before single characters are read: four digits, a dash, two
    // digits, a dash and two digits make 10. The real clock decides the day, so only a lower bound
    // for the year is checked.
    ASSERT_EQ(out.size(), 10u) << out;
    EXPECT_EQ(out[4], '-');
    EXPECT_EQ(out[7], '-');
    EXPECT_GE(std::stoi(out.substr(0, 4)), 2020);
}

TEST_F(TextMacroTest, ACellTextOfAClosedTableFileIsReadAndTheFileClosedAgain) {
    linkTo(writeTable("data.qtf", 3, 3, "/p{9}Volts/p{}"));
    // The size tags around "Volts" in the cell do not reach the result.
    EXPECT_EQ(expand("U in #CELLTEXT(1,1)# and #celltext(2,2)# on #DATE"), "U in Volts and c2.2 on 1997-03-05");
    EXPECT_EQ(gOpened, 1) << "one opening for every macro of the text";
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(TextMacroTest, ACellOutsideTheTableLeavesTheMacro) {
    // One data line: line 2 does not exist, nor does column 5.
    linkTo(writeTable("one.qtf", 2, 3));
    for (const char* in : {"#CELLTEXT(2,1)#", "#CELLTEXT(1,5)#", "#CELLTEXT(1,3)#", "#CELLTEXT(,1)#", "#CELLTEXT(1)#",
                           "#CELLTEX#", "#CELLTEXT(1,1)"})
        EXPECT_EQ(expand(in), in);
    EXPECT_EQ(expand("#CELLTEXT(1,2)#"), "c1.2");
    // The number of openings is left open; what counts is that each was matched by a closing, also
    // when the cell was not found.
    EXPECT_EQ(gOpened, gDestroyed);
}

TEST_F(TextMacroTest, AnOpenTableWindowIsUsedAndStaysOpen) {
    const std::string path = writeTable("shown.qtf", 2, 2);
    // Opened directly and not through recordOpen, so the counters stay at 0 unless the expansion
    // opens the file itself.
    gShown = openHiddenTable(path.c_str(), nullptr);
    ASSERT_NE(gShown, nullptr);
    // The change is made in memory only; the file still holds "c1.1", so "edited" can come only
    // from the open document.
    putCellText(gShown, 1, 1, "edited", 6);
    linkTo(path);
    EXPECT_EQ(expand("#CELLTEXT(1,1)#"), "edited");
    EXPECT_EQ(gOpened, 0);
    EXPECT_EQ(gDestroyed, 0);
    deleteTableDocument(gShown);
    gShown = nullptr;
}

TEST_F(TextMacroTest, OnlyARegularTableFileIsOpened) {
    // A folder named like a table file, a text file, an unsaved table and a
    // missing file: none is opened and the macro stays.
    fs::create_directories(dir / "folder.qtf");
    std::FILE* f = std::fopen((dir / "cells.csv").string().c_str(), "w");
    std::fputs("a,b\n1,2\n", f);
    std::fclose(f);
    const std::string unsaved = findResString(ids::graph::placeholderNameA);
    for (const std::string& path :
         {(dir / "folder.qtf").string(), (dir / "cells.csv").string(), unsaved, (dir / "missing.qtf").string()}) {
        // Releases the link of the previous round before linkTo replaces it; in the first round
        // there is none yet.
        freeMem(chart->dataStore.links ? chart->dataStore.links[0].fileName : nullptr);
        freeMem(chart->dataStore.links);
        chart->dataStore.links = nullptr;
        linkTo(path);
        EXPECT_EQ(expand("#CELLTEXT(1,1)#"), "#CELLTEXT(1,1)#") << path;
    }
    EXPECT_EQ(gOpened, 0);
}

TEST_F(TextMacroTest, ACellThatNamesItselfStopsAfterABoundedNumberOfReplacements) {
    linkTo(writeTable("self.qtf", 2, 2, "x#CELLTEXT(1,1)#"));
    const std::string out = expand("#CELLTEXT(1,1)#");
    // Each replacement leaves one x and the same macro again, so the x's count the replacements
    // and the last macro stays unexpanded.
    EXPECT_EQ(out, std::string(kMaxCellTextReplacements, 'x') + "#CELLTEXT(1,1)#");
    EXPECT_EQ(gOpened, 1);
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(TextMacroTest, ACellTextWithMacrosOfItsOwnIsExpandedToo) {
    // Inserted text is searched again: cell (1,1) brings in a date and a reference to (1,2), and
    // both are resolved.
    linkTo(writeTable("nested.qtf", 2, 3, "on #DATE, see #CELLTEXT(1,2)#"));
    EXPECT_EQ(expand("#CELLTEXT(1,1)#"), "on 1997-03-05, see c1.2");
}

TEST_F(TextMacroTest, ManyMacrosExpandInTimeLinearInTheText) {
    // A quadratic expansion (each replacement copying the whole text) takes
    // many seconds here; the linear one a few milliseconds.
    std::string in;
    for (int i = 0; i < 200000; ++i) in += "#DATE ";
    const auto start = std::chrono::steady_clock::now();
    const std::string out = expand(in.c_str());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // "#DATE " has 6 characters and becomes a 10-character date plus the blank, 11 each.
    EXPECT_EQ(out.size(), 200000u * 11);
    EXPECT_EQ(out.find('#'), std::string::npos);
    // The cast cuts off fractions, so anything under 5 full seconds passes; the wide limit leaves
    // room for slow machines.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 5);
}

} // namespace
