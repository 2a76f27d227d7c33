// The settings file QAVO.CFG: the written form (a golden file of the defaults
// and an independent Python reader of the byte orders), the reading of the
// current and older versions, the steps after reading, and saving over an
// old file.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/model/chartpreferences.h"
#include "chart/model/stylesets.h"
#include "framework/base/dynarray.h"
#include "framework/resources/reslib.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgcdriver.h"
#include "tests/support/messagebox_double.h"
#include "resources/stringids.h"
#include "shell/graphicslibraryops.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"
#include "shell/settingsfile.h"
#include "table/tableprefs.h"
#include "tests/support/filesizelimit.h"

namespace fs = std::filesystem;

namespace {

// Holds the golden file, the Python reader and the files of older versions; QAVO_FIXTURES comes
// from the build. Only the golden file is rewritten, and only under QAVO_UPDATE_GOLDEN.
const fs::path kFixtures = fs::path(QAVO_FIXTURES) / "settings";

// Reads in binary mode so that no byte is translated. The empty second iterator is the end of the
// stream. A file that cannot be opened gives an empty string, so a missing file shows up as a
// failed comparison and not as an error here.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next call reads it.
void spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The format mixes byte orders, hence two families of helpers: tags, lengths and some fields have
// the high byte first, others the low byte first. be16(14) gives 00 0E, le16(14) gives 0E 00. A
// test has to pick the order of the field it builds.
std::string be16(int v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(int64_t v) { return be16(static_cast<int>(v >> 16 & 0xFFFF)) + be16(static_cast<int>(v & 0xFFFF)); }
std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string le32(int64_t v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16 & 0xFFFF)); }
// Puts a six-byte header before the payload: two bytes of tag, then four of length, both high byte
// first. The length leaves out the header, so record(14, be16(1)) is 00 0E 00 00 00 02 00 01.
// Payloads may themselves be records, which the skipping test uses.
std::string record(int tag, const std::string& payload) {
    return be16(tag) + be32(static_cast<int64_t>(payload.size())) + payload;
}
// Text in a payload ends with a zero byte and has no length before it; str("") is that one byte.
// The terminator is added as a string of length 1 because a plain "\0" literal would append
// nothing.
std::string str(const std::string& text) { return text + std::string(1, '\0'); }

// The records of a written file by tag (the last of each tag), in file order.
struct Records {
    std::vector<int> order;
    std::map<int, std::string> payload;
    explicit Records(const std::string& file) {
        // The four bytes of the magic come before the first record.
        size_t pos = 4;
        // Goes on only while a whole header is left, so trailing bytes too few for one end the
        // loop.
        while (pos + 6 <= file.size()) {
            const int tag = static_cast<unsigned char>(file[pos]) << 8 | static_cast<unsigned char>(file[pos + 1]);
            uint32_t length = 0;
            // char may be signed: without the cast a byte from 0x80 up would be widened with ones
            // and spoil the bytes already collected.
            for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(file[pos + 2 + i]);
            order.push_back(tag);
            // substr stops at the end of the file, so a payload that is cut short is stored as far
            // as it goes.
            payload[tag] = file.substr(pos + 6, length);
            pos += 6 + length;
        }
    }
    // A tag the file does not have makes at() throw, which fails the test. The offset is not
    // checked: offset + 1 must lie inside the payload.
    int be16At(int tag, size_t offset) const {
        const std::string& p = payload.at(tag);
        return static_cast<unsigned char>(p[offset]) << 8 | static_cast<unsigned char>(p[offset + 1]);
    }
};

// Copies the global list from index 0 up, the order in which the tests compare it. An entry
// without a path gives an empty string, since a std::string cannot be built from null.
std::vector<std::string> recentPaths() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < recentFiles.count; ++i) {
        const auto* r = static_cast<const RecentFile*>(getArrayItem(&recentFiles, i));
        out.push_back(r->path ? r->path : "");
    }
    return out;
}

// What recordLibrary saw. It is global because the operation is a plain function pointer that
// carries no state of its own; SetUp resets it, so the counts are those of one test.
struct LibraryCall {
    int calls = 0;
    std::string directory;
} libraryCall;
// Stands in for the creation of a graphics library: it notes the call and answers 1 without
// touching the disk, so /opt/qavo need not exist.
int16_t recordLibrary(const char* directory, int16_t) {
    ++libraryCall.calls;
    libraryCall.directory = directory;
    return 1;
}
constexpr GraphicsLibraryOps kLibraryRecorder{.createGraphicsLibrary = recordLibrary};

// Preferences, style sets, recent files and the message recorder are global to the process, so
// SetUp brings them to a known state for each test and TearDown takes the installed parts down
// again. The tests change the globals directly, then go through write() and read() or call the
// settings functions themselves.
class SettingsFileTest : public ::testing::Test {
protected:
    // A random name keeps runs apart that share the temporary folder. It must be declared before
    // cfg, which is built from it, as members are initialised in the order of their declaration.
    fs::path dir = fs::temp_directory_path() / ("qavo-cfg-" + std::to_string(std::random_device{}()));
    fs::path cfg = dir / "QAVO.CFG";
    void SetUp() override {
        fs::create_directories(dir);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::setenv("LC_ALL", "C", 1);
        ASSERT_EQ(openResLib((fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB").c_str()), 1);
        // The directory defaults are built from this prefix, which is why the tests expect paths
        // such as /opt/qavo/GRAPHICS.
        setPreferenceDefaults("/opt/qavo");
        ASSERT_EQ(initRecentFileList(&recentFiles), 1);
        setGraphicsLibraryOps(&kLibraryRecorder);
        libraryCall = {};
        installMessageRecorder();
        // A message left from an earlier test in the process would otherwise count in this one.
        clearShownMessages();
        // Reading keeps only the bitmap modes the screen offers.
        installScreenDriver();
        initVgcDrivers();
    }
    void TearDown() override {
        shutdownVgcDrivers();
        setGraphicsLibraryOps(nullptr);
        freeRecentFileList(&recentFiles);
        closeResLib();
        ::unsetenv("LC_ALL");
        // With an error code the file functions report a failure instead of throwing, so a problem
        // while tidying up does not fail the test.
        std::error_code ignored;
        // The owner's rights are put back first, because entries can only be removed from a folder
        // that is writable.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    // Writes the current globals and returns the bytes as they are on disk. A failed write marks
    // the test as failed but lets it go on.
    std::string write() {
        EXPECT_EQ(writeSettingsFile(cfg.c_str()), 1);
        return slurp(cfg);
    }
    // Puts the bytes in place as the settings file and reads it into the globals. The result must
    // be 1 even for a cut file or an unknown magic; such cases show in the messages and the values
    // instead. It returns its argument, not what the file holds afterwards.
    std::string read(const std::string& bytes) {
        spit(cfg, bytes);
        EXPECT_EQ(readSettingsFile(cfg.c_str()), 1);
        return bytes;
    }
    // Runs the separate reader on a file and returns what it prints. Errors go to the same output,
    // so a failing script's message appears in the test's report. The quotes keep paths with
    // spaces in one piece for the shell, and the output lies in dir so that TearDown removes it.
    std::string python(const fs::path& file) {
        const fs::path out = dir / "reader.txt";
        const std::string command = "/usr/bin/python3 '" + (kFixtures / "settings_reader.py").string() + "' '" +
                                    file.string() + "' > '" + out.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << slurp(out);
        return slurp(out);
    }
};

} // namespace

// ---- the written file ----

TEST_F(SettingsFileTest, TheDefaultsAreWrittenAsTheGoldenFileAndTwiceAlike) {
    // The default bitmap modes are the best the screen offers; the golden
    // file is that of a process without a screen, whatever tests before this
    // one started in the same process.
    programSettings.clipboardBitmapMode = graphExportOptions().depthCode = 0;
    const std::string first = write();
    const std::string second = write();
    // Writing must not change what it writes: a second save of untouched settings gives the same
    // bytes.
    EXPECT_EQ(first, second);
    // The golden file is replaced before the comparison, which therefore passes in an updating
    // run.
    if (std::getenv("QAVO_UPDATE_GOLDEN")) spit(kFixtures / "defaults.cfg", first);
    EXPECT_EQ(first, slurp(kFixtures / "defaults.cfg"));
    EXPECT_EQ(first.substr(0, 4), "Q9G3");
}

TEST_F(SettingsFileTest, AnIndependentReaderFindsTheRecordsInOrderAndTheirByteOrders) {
    addRecentFile(nullptr, "/data/Grafik \x84rger.qgf"); // code page 850 text stays as it is
    setRecentFileFlags("/data/Grafik", recentflag::reopen, 1);
    // 258 is 0x0102, so its two bytes differ and a reader using the wrong order would print 513.
    // It also does not fit in one byte, which shows that the colour parts are stored wider than
    // that.
    curveStyleSets.curveLineSet[13].colour = {1, 258, 3, 4};
    write();
    const std::string out = python(cfg);
    // Each line ends with its newline, so a value must match to its end: chart.size=100000 would
    // not pass for 10000. Five recent entries are written although one was added: it stands last,
    // at 4, and the empty ones come before it.
    for (const char* line : {"dir.documents=/opt/qavo/GRAPHICS\n",
                             "dir.templates=/opt/qavo/TEMPLATES\n",
                             "dir.tables=/opt/qavo/TABLES\n",
                             "dir.macros=/opt/qavo/MACROS\n",
                             "dir72.graphicsImport=/opt/qavo/GRAPHICS\n",
                             "recent.count=5\n",
                             "recent.4=/data/Grafik \x84rger.qgf|1\n",
                             "recent.0=|0\n",
                             "graph.undoBytes=200000\n",
                             "graph.undoSteps=20\n",
                             "graph.rotation=50\n",
                             "graph.textSize=12000\n",
                             "graph.returnToPointer=1\n",
                             "chart.recalc=1\n",
                             "chart.size=10000\n",
                             "chart.colour1=155,155,155,100\n",
                             "chart.colour2=127,127,127,128\n",
                             "chart.lengths=4.5,5.5,9,6\n",
                             "style.0.line=255,0,0,0,300,0x81a\n",
                             "style.13.line=1,258,3,4,300,0x81a\n",
                             "style.31.fill=196,196,196,59,kind1,flags0x10\n",
                             "style.0.marker=2000,6\n",
                             "order=ok\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(SettingsFileTest, ChartFlagBits14And15NeverReachTheFile) {
    // The value set is 0xE63E. Without bits 14 and 15 (0xC000) it is 0x263E, which the first field
    // of record 56 must hold.
    chartPreferences.newChartOptions = 0xC000 | 0x263E;
    const Records records(write());
    EXPECT_EQ(records.be16At(56, 0), 0x263E);
    EXPECT_EQ(records.be16At(56, 2), 0x2601);
}

// ---- reading ----

TEST_F(SettingsFileTest, AFileOfTheMagicAloneKeepsEveryDefaultAndMarksTheSettingsLoaded) {
    // Taken before reading, as the reference for the comparison at the end.
    const std::string defaults = write();
    read("Q9G3");
    EXPECT_EQ(graphPreferences().preferenceFlags, 0x4D | 0x200);
    // Reading added 0x200 to the flags, which were without it when the reference was written. It
    // is taken off again so that the two files can be equal.
    graphPreferences().preferenceFlags = 0x4D;
    EXPECT_EQ(write(), defaults);
    EXPECT_TRUE(shownMessageIds().empty());
}

// New documents start in RGB, the colours the screen shows, until a model is
// chosen; the stored model is the one of the documents of the next run.
TEST_F(SettingsFileTest, NewDocumentsStartInRgbAndTakeTheStoredModel) {
    EXPECT_EQ(programSettings.newDocumentColourModel, 0);
    for (int16_t model : {3, 1, 0}) {
        SCOPED_TRACE(model);
        programSettings.newDocumentColourModel = model;
        const std::string bytes = write();
        setPreferenceDefaults("/opt/qavo");
        // 2 is none of the models in the loop, so a match after reading can only come from the
        // file. Without it the round with model 0 could pass on a value left over.
        graphPreferences().colourModel = 2;
        read(bytes);
        EXPECT_EQ(programSettings.newDocumentColourModel, model);
        EXPECT_EQ(graphPreferences().colourModel, model);
    }
}

TEST_F(SettingsFileTest, WithoutAFileTheGraphExportStartsAtEpsWithPreviewAt150DpiAnd24Bits) {
    // A run before this one changed every field and the reserved bytes.
    GraphExportOptions& e = graphExportOptions();
    e.flags = 0xFFFFFFFF;
    e.resolution = 300;
    e.depthCode = 0;
    std::strcpy(e.extension, "PCX");
    e.reserved[100] = 9;
    setPreferenceDefaults("/opt/qavo");
    // A missing file, even in a missing folder, is no error: the result is 1 and the defaults
    // hold.
    EXPECT_EQ(readSettingsFile((dir / "missing" / "QAVO.CFG").c_str()), 1);
    EXPECT_STREQ(e.extension, "EPS");
    EXPECT_EQ(e.flags, 0x10D002u);
    EXPECT_EQ(e.flags & (exportflag::noEpsPreview | exportflag::embedFonts), 0u);
    EXPECT_EQ(e.resolution, 150);
    EXPECT_EQ(e.depthCode, 4) << "24 bits: a coloured page keeps its colours";
    EXPECT_EQ(e.bitmapValues[0], 99);
    EXPECT_EQ(e.bitmapLimit, 1000000);
    EXPECT_EQ(e.reserved[100], 0);
}

// A skipped payload must be passed over by its stated length and not searched for records. Record
// 53 holds 8 bytes that look like record 14 with value 7, and record 99 holds 9, an odd length
// that also rules out padding. Records 14 and 66 at the end are only found if the position is
// still right after all of these.
TEST_F(SettingsFileTest, Tag53AndUnknownTagsAreSkippedByTheirLength) {
    // Their payloads hold what would be a record 14 setting the option to 7.
    read("Q9G3" + record(53, record(14, be16(7))) + record(99, record(14, be16(7)) + "x") + record(70, "abc") +
         record(14, be16(1)) + record(66, be16(3)));
    EXPECT_EQ(programSettings.startWithNewTable, 1);
    EXPECT_EQ(programSettings.startupOption, 3);
    EXPECT_TRUE(shownMessageIds().empty());
}

TEST_F(SettingsFileTest, SevenRecentFilesStayUntilTheEndThenFiveAndTheMarkedOnes) {
    std::string entries;
    // Entries 0 and 1 marked for reopening, 2 to 6 not.
    for (int i = 0; i < 7; ++i) entries += str("/docs/f" + std::to_string(i) + ".qgf") + le16(i < 2 ? 1 : 0);
    // Record 72 here holds three directories, the printer queue, the count with its low byte
    // first, and then for each file its path and two bytes of flags.
    read("Q9G3" + record(72, str("/a") + str("/b") + str("/c") + str("lp0") + le32(7) + entries));
    EXPECT_EQ(recentFiles.count, 7);
    EXPECT_STREQ(programSettings.printerQueue, "lp0");
    // saveSettings at the end trims: the two oldest unmarked go.
    ASSERT_EQ(saveSettings(), 1);
    // The list runs from the oldest to the newest. Seven entries are two too many, and f0 and f1
    // are marked, so f2 and f3 go although the marked ones are older.
    const std::vector<std::string> expected = {"/docs/f0.qgf", "/docs/f1.qgf", "/docs/f4.qgf", "/docs/f5.qgf",
                                               "/docs/f6.qgf"};
    EXPECT_EQ(recentPaths(), expected);
    // saveSettings finds its own path: the folder qavo under XDG_CONFIG_HOME, which SetUp pointed
    // at dir.
    const std::string out = python(dir / "qavo" / "QAVO.CFG");
    EXPECT_NE(out.find("recent.count=5\nrecent.0=/docs/f0.qgf|1\nrecent.1=/docs/f1.qgf|1\nrecent.2=/docs/f4.qgf|0\n"),
              std::string::npos)
        << out;
}

TEST_F(SettingsFileTest, Record47sFirstFieldIsOneWhateverTheFileHolds) {
    read("Q9G3" + record(47, be16(0) + be16(1) + be32(8000) + str("") + le16(1) + le16(2) + le16(3) + le16(4) +
                                 le16(5) + le16(6) + le16(7) + le16(8) + std::string(32, '\0')));
    // The eight numbers after the empty text are two colours of four parts each: 1 to 4 for the
    // plot area, 5 to 8 for the second area. So green of the first is 2 and black of the second is
    // 8.
    EXPECT_EQ(chartPreferences.textSize, 8000);
    EXPECT_EQ(chartPreferences.plotAreaColour.green, 2);
    EXPECT_EQ(chartPreferences.secondAreaColour.black, 8);
    // The file read held 0 in this field; writing puts 1 there all the same.
    EXPECT_EQ(Records(write()).be16At(47, 0), 1);
}

TEST_F(SettingsFileTest, AFileCutInsideARecordKeepsWhatWasReadAndSkipsTheStepsAfterReading) {
    // Record 48 promises 100 bytes and ends after 10.
    read("Q9G3" + record(14, be16(1)) + be16(48) + be32(100) + std::string(10, '\0'));
    // Record 14 was complete before the cut, and its value is kept; nothing is rolled back.
    EXPECT_EQ(programSettings.startWithNewTable, 1);
    // This flag is set only after a file was read to its end, so here it must be missing.
    EXPECT_EQ(graphPreferences().preferenceFlags & prefflag::settingsLoaded, 0);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::graph::settingsDamaged);
    EXPECT_EQ(ids::graph::settingsDamaged, 0x15370011u);
    EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{cfg.string()});
}

// Changes values in many records, writes them, sets other defaults and reads the file back. The
// values differ from the defaults so that a field which is lost on the way cannot pass unnoticed.
TEST_F(SettingsFileTest, WhatIsWrittenReadsBackAfterEveryRecordChanged) {
    programSettings.startWithNewTable = 1;
    programSettings.importDefaults.quote2 = '\'';
    graphExportOptions().flags = 0x12345678;
    graphExportOptions().bitmapValues[2] = 77;
    graphExportOptions().resolution = 4999;
    graphExportOptions().depthCode = 2;
    std::strcpy(graphExportOptions().extension, "TIF");
    chartPreferences.titleTexts[1] = "Untertitel \x81";
    graphPreferences().undoBytes = 999999;
    tablePreferences.fontSize = 7000;
    std::strcpy(tablePreferences.missingMarker, "n/a");
    // 12.25 has an exact binary form, so the comparison after reading needs no tolerance.
    chartPreferences.axisLength = 12.25;
    chartPreferences.titleStyles[2].size = 9500;
    curveStyleSets.markerFillSet[31].hatchD = 0xAB;
    curveStyleSets.curveMarkerSet[7].size = 123456;
    const std::string written = write();
    // A different prefix from that of SetUp: documentsDir can be /opt/qavo/GRAPHICS again below
    // only if it came from the file.
    setPreferenceDefaults("/elsewhere");
    read(written);
    EXPECT_EQ(programSettings.startWithNewTable, 1);
    EXPECT_EQ(programSettings.importDefaults.quote2, '\'');
    EXPECT_EQ(graphExportOptions().flags, 0x12345678u);
    EXPECT_EQ(graphExportOptions().bitmapValues[2], 77);
    EXPECT_EQ(graphExportOptions().resolution, 4999);
    EXPECT_EQ(graphExportOptions().depthCode, 2);
    EXPECT_STREQ(graphExportOptions().extension, "TIF");
    EXPECT_EQ(chartPreferences.titleTexts[1], "Untertitel \x81");
    EXPECT_EQ(graphPreferences().undoBytes, 999999);
    EXPECT_EQ(tablePreferences.fontSize, 7000);
    EXPECT_STREQ(tablePreferences.missingMarker, "n/a");
    EXPECT_EQ(chartPreferences.axisLength, 12.25);
    EXPECT_EQ(chartPreferences.titleStyles[2].size, 9500);
    EXPECT_EQ(curveStyleSets.markerFillSet[31].hatchD, 0xAB);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[7].size, 123456);
    EXPECT_STREQ(programSettings.documentsDir, "/opt/qavo/GRAPHICS");
    // Reading set this flag after the first file was written, so it has to go before the bytes are
    // compared.
    graphPreferences().preferenceFlags &= ~prefflag::settingsLoaded;
    // Comparing whole files also covers the fields that have no check of their own above.
    EXPECT_EQ(write(), written);
}

TEST_F(SettingsFileTest, ADirectoryWhoseRememberFlagIsSetIsWrittenAsTheOneLastUsed) {
    std::strcpy(programSettings.lastOpenDir, "/home/u/graphs");
    std::strcpy(programSettings.importDir, "/home/u/tables");
    // Only the flag of the tables is turned off; that of the documents keeps its default. So the
    // documents directory is written as the last one used, while importDir is ignored and the
    // tables keep their set directory.
    programSettings.rememberTablesDir = 0;
    write();
    const std::string out = python(cfg);
    EXPECT_NE(out.find("dir.documents=/home/u/graphs\n"), std::string::npos) << out;
    EXPECT_NE(out.find("dir.tables=/opt/qavo/TABLES\n"), std::string::npos) << out;
}

// ---- older versions ----

TEST_F(SettingsFileTest, AQ9GParenFileGivesItsPackedColourBytesToTheStyleEntries) {
    // The fixture is read where it lies and not through a copy. Its magic must be one the reader
    // knows, as a file with an unknown magic is moved aside.
    ASSERT_EQ(readSettingsFile((kFixtures / "q9g_paren_styles.cfg").c_str()), 1);
    const ColourRecord c = curveStyleSets.curveLineSet[0].colour;
    // As vectors the four parts are compared at once, and a failure prints them all.
    EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue, c.black}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(curveStyleSets.curveLineSet[0].width, 250);
    // The expected value is built with the program's own helper, so the test does not repeat the
    // layout of the packed bits.
    EXPECT_EQ(curveStyleSets.curveLineSet[0].packed, linebits::pack(0, 0, 5, 1));
    const FillStyleEntry& fill = curveStyleSets.curveFillSet[0];
    EXPECT_EQ(fill.colour.red, 50);
    EXPECT_EQ(fill.background.black, 9);
    EXPECT_EQ(fill.kind, 3);
    EXPECT_EQ(fill.style, 0x10);
    EXPECT_EQ(fill.hatchC, 1);
    EXPECT_EQ(fill.hatchD, 1);
    EXPECT_EQ(curveStyleSets.curveMarkerSet[0].size, 2500);
    EXPECT_EQ(curveStyleSets.markerLineSet[0].colour.black, 93);
    EXPECT_EQ(curveStyleSets.markerFillSet[0].colour.blue, 3);
    // An older version: the note, the library of the documents directory.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::oldSettingsRead});
    EXPECT_EQ(libraryCall.calls, 1);
}

TEST_F(SettingsFileTest, TheOlderRecordsAreReadIntoTodaysValues) {
    ASSERT_EQ(readSettingsFile((kFixtures / "q9g_paren_records.cfg").c_str()), 1);
    const ProgramSettings& s = programSettings;
    // 62: three directories, five paths newest first.
    EXPECT_STREQ(s.documentsDir, "/old/docs");
    EXPECT_STREQ(s.templatesDir, "/old/templates");
    EXPECT_STREQ(s.tablesDir, "/old/tables");
    // The file gives the newest path first but the list keeps the newest last, so the order comes
    // out reversed, with recent0 at the end.
    EXPECT_EQ(recentPaths(), (std::vector<std::string>{"/old/recent4.qgf", "/old/recent3.qgf", "/old/recent2.qgf",
                                                       "/old/recent1.qgf", "/old/recent0.qgf"}));
    // 63 and 65: 0x79 with bit 0 set, 1 cleared, 2 set, 3 cleared, 5 cleared.
    EXPECT_EQ(s.importDefaults.kind, 1);
    EXPECT_EQ(s.importDefaults.separator, ';');
    EXPECT_EQ(s.importDefaults.lineStep, 7);
    EXPECT_EQ(s.importDefaults.skipLines, 123);
    // Step by step from 0x79: bit 0 is already set and bit 1 already clear, setting bit 2 gives
    // 0x7D, clearing bit 3 gives 0x75, and clearing bit 5 gives 0x55.
    EXPECT_EQ(s.importDefaults.options, 0x55u);
    EXPECT_EQ(s.importDefaults.thousandsChar, '.');
    EXPECT_EQ(s.importDefaults.decimalChar, ',');
    // 45: record 48 from its sixth field on; the first five keep their defaults.
    const GraphPreferences& g = graphPreferences();
    EXPECT_EQ(g.undoOn, 0);
    EXPECT_EQ(g.undoBytes, 123456);
    EXPECT_EQ(g.undoSteps, 7);
    EXPECT_EQ(g.unit, 2);
    EXPECT_EQ(g.paperFormat, 3);
    EXPECT_EQ(g.orientation, 0);
    EXPECT_EQ(g.textSize, 9000);
    EXPECT_EQ(g.returnToPointer, 0);
    EXPECT_EQ(g.makeBackups, 1);
    EXPECT_EQ(g.rotationStep, 50);
    // 50 then 44: 44 has no first field, so record 50's stays.
    EXPECT_EQ(s.tableOption, 0);
    EXPECT_EQ(tablePreferences.undoOn, 1);
    EXPECT_EQ(s.tableUndoBytes, 6666);
    EXPECT_EQ(s.tableUndoSteps, 9);
    EXPECT_EQ(tablePreferences.formatLine, 0);
    EXPECT_EQ(tablePreferences.fontSize, 9000);
    EXPECT_STREQ(tablePreferences.missingMarker, "--");
    EXPECT_EQ(tablePreferences.makeBackups, 1);
    // 18: templates, then the old fields; the second line a copy of the first,
    // the second fill takes the line colour.
    for (int i : {0, 31}) {
        // The first and the last of the 32 entries. The fixture's values grow with the index, so
        // an entry read from the wrong place shows: for 31 the symbol is 3 + 1 = 4, the size 1531
        // and the width 71.
        SCOPED_TRACE(i);
        EXPECT_EQ(curveStyleSets.curveMarkerSet[i].symbol, 3 + i % 5);
        EXPECT_EQ(curveStyleSets.curveMarkerSet[i].size, 1500 + i);
        EXPECT_EQ(curveStyleSets.curveLineSet[i].width, 40 + i);
        // Only the line type comes from the old record; the other bits are those of the template.
        EXPECT_EQ(curveStyleSets.curveLineSet[i].packed, linebits::withLineType(kLineStyleTemplate.packed, 2));
        EXPECT_EQ(curveStyleSets.curveFillSet[i].kind, 4);
        EXPECT_EQ(curveStyleSets.curveLineSet[i].colour.blue, 3 + i);
        EXPECT_EQ(curveStyleSets.curveFillSet[i].colour.blue, 6 + i);
        EXPECT_EQ(curveStyleSets.markerLineSet[i].colour.blue, 3 + i);
        EXPECT_EQ(curveStyleSets.markerLineSet[i].width, 40 + i);
        EXPECT_EQ(curveStyleSets.markerFillSet[i].colour.blue, 3 + i);
        EXPECT_EQ(curveStyleSets.markerFillSet[i].colour.black, 0);
    }
    // 47 with three-byte colours.
    EXPECT_EQ(chartPreferences.textSize, 11000);
    EXPECT_EQ(chartPreferences.plotAreaColour.blue, 3);
    EXPECT_EQ(chartPreferences.secondAreaColour.red, 4);
    EXPECT_EQ(chartPreferences.otherAxisLength, 4.5);
    // 31 and 64, applied after reading.
    EXPECT_EQ(graphExportOptions().resolution, 300);
    EXPECT_EQ(s.templateOption, 0);
    EXPECT_EQ(s.tableExportOption, 1);
    EXPECT_EQ(s.newDocumentColourModel, 1);
}

TEST_F(SettingsFileTest, AQ9G1FileShowsTheNoteAndSetsTheOlderVersionBits) {
    // Set away from the expected 0, so that the check below shows that reading this file resets
    // it.
    programSettings.startWithNewTable = 1;
    ASSERT_EQ(readSettingsFile((kFixtures / "q9g1_empty.cfg").c_str()), 1);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::oldSettingsRead});
    EXPECT_EQ(ids::graph::oldSettingsRead, 0x1537007Fu);
    // 0x4D are the defaults and 0x200 marks the settings as loaded. 0x1CB shares some bits with
    // the defaults and adds 0x182, so the sum of all three is 0x3CF.
    EXPECT_EQ(graphPreferences().preferenceFlags, 0x4D | 0x1CB | 0x200);
    EXPECT_EQ(programSettings.startWithNewTable, 0);
    EXPECT_EQ(libraryCall.calls, 1);
    // The library is asked for in the documents directory, here still the default one as the file
    // names no other.
    EXPECT_EQ(libraryCall.directory, "/opt/qavo/GRAPHICS");
}

// ---- mends ----

// A newer version is not deleted: it is kept as QAVO.CF~ and the defaults stay.
TEST_F(SettingsFileTest, AFileOfAnUnknownMagicIsKeptAsideAndTheDefaultsStay) {
    const std::string newer = "Q9G4" + record(14, be16(1));
    read(newer);
    EXPECT_FALSE(fs::exists(cfg));
    EXPECT_EQ(slurp(dir / "QAVO.CF~"), newer);
    // Record 14 in the newer file says 1; it must not be applied, as nothing after an unknown
    // magic is read.
    EXPECT_EQ(programSettings.startWithNewTable, 0);
}

// The file is written beside the old one and replaces it only when complete:
// a write that fails (here: the file size limit) keeps the old file.
TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFile) {
    spit(cfg, "Q9G3");
    // The full settings file is larger than 1000 bytes, so the write starts and then fails part of
    // the way, which is the case to be tested.
    const int16_t result = writeUnderFileSizeLimit(1000, [&] { return writeSettingsFile(cfg.c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(slurp(cfg), "Q9G3");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    // No work file is left beside it.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "QAVO.CFG" || entry.is_directory()) << entry.path();
}

TEST_F(SettingsFileTest, AReadOnlyFileIsNotWritten) {
    spit(cfg, "Q9G3");
    fs::permissions(cfg, fs::perms::owner_read);
    // The save is refused with a message of its own, fileReadOnly, and not with the fileNotSaved
    // of a write that failed.
    EXPECT_EQ(writeSettingsFile(cfg.c_str()), 0);
    EXPECT_EQ(slurp(cfg), "Q9G3");
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
}

// Needs no fixture, since the filter looks at the tag alone. Tags 0 to 79 are tried, and those
// accepted are joined into one text, so a failure shows which tag was added or lost. 53 is missing
// from the list, in line with the test that skips it.
TEST(SettingsTags, TheFilterAcceptsTheTagsOfEveryVersion) {
    std::string accepted;
    for (int tag = 0; tag < 80; ++tag)
        if (acceptSettingsTag(static_cast<int16_t>(tag))) accepted += std::to_string(tag) + " ";
    EXPECT_EQ(accepted,
              "14 18 19 30 31 32 33 42 44 45 46 47 48 49 50 51 52 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68 "
              "69 70 71 72 73 74 ");
}
