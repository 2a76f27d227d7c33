// The graph export as the user meets it in the started program: the export
// dialog of graph window command 32 with its resolution limits, size line,
// format entries and depth lists, the target file dialog, and the batch
// export of the graphics library's files. The renderers are recorded: each
// call writes a small file where the real renderer writes the export.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/directories.h"
#include "framework/files/streamfile.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/graphdocument.h"
#include "graph/model/graphprefs.h"
#include "graphics/styleentry.h"
#include "io/graphics/exportdialog.h"
#include "io/graphics/exportformats.h"
#include "platform/win/controls.h"
#include "platform/win/messages.h"
#include "resources/stringids.h"
#include "shell/graphexportcommand.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/table/window/formsteps.h"

namespace exportdialog_test {

namespace fs = std::filesystem;

namespace {

namespace ei = exportitem;
using Step = std::function<void(QplForm*)>;

// One renderer call: its kind, its number arguments in order (a text after
// the target counts 1 when given, else 0) and the target's file name.
struct Call {
    // Tag that the lambdas in recorder() give each renderer: "gem" and "bitmap" write to a stream,
    // while "met", "wmf", "ps", "ai" and "plt" write to a path.
    std::string kind;
    std::vector<long> values;
    // Stays empty for the stream renderers, which are handed an open stream and no target name;
    // tests check those files through written() instead.
    std::string file;
};
// Global: the calls of the running test.
std::vector<Call> calls;

// Sorts one renderer argument by its static type at compile time. An argument that is neither
// integral nor convertible to a C string adds no entry, so the positions in the result count
// recorded arguments, not parameters.
template <class T>
void collect(std::vector<long>& out, T value) {
    // Bools are integral too, so flags are recorded as 0 or 1 beside the real numbers.
    if constexpr (std::is_integral_v<std::decay_t<T>>)
        out.push_back(static_cast<long>(value));
    else if constexpr (std::is_convertible_v<T, const char*>)
        out.push_back(value ? 1 : 0);
}

// Flattens a renderer's trailing arguments into one list. The fold over the comma operator runs
// left to right, which keeps the argument order that the tests compare by position.
template <class... A>
std::vector<long> valuesOf(A... args) {
    std::vector<long> out;
    (collect(out, args), ...);
    return out;
}

// Stands in for a renderer that gets an open stream. It leaves the stream open and passes on the
// result of writeBytes as the renderer's own result.
int16_t onStream(const char* kind, StreamFile* stream, std::vector<long> values) {
    calls.push_back({kind, std::move(values), ""});
    return writeBytes(stream, "data", 4);
}
// Stands in for a renderer that gets a path and creates the file itself. It returns 1 without
// looking at the state of the stream.
int16_t onPath(const char* kind, const char* path, std::vector<long> values) {
    // The folder is dropped because it lies under a randomly named temporary directory; the file
    // name alone can be compared with a fixed text.
    calls.push_back({kind, std::move(values), fs::path(path).filename().string()});
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the exporter gets control back.
    std::ofstream(path, std::ios::binary) << "data";
    return 1;
}

// Builds the table of recording renderers. Each generic lambda takes the types of its trailing
// pack from the member it is assigned to, so a changed renderer signature changes the recorded
// values without an edit here.
GraphExportOps recorder() {
    GraphExportOps ops{};
    ops.renderGem = [](GraphDocument*, StreamFile* s, auto... a) -> int16_t {
        return onStream("gem", s, valuesOf(a...));
    };
    ops.renderMetafile = [](GraphDocument*, const char* p, auto... a) -> int16_t {
        return onPath("met", p, valuesOf(a...));
    };
    // The text after the stream is skipped, so the recorded values begin with the bitmap format,
    // followed by the resolution and the depth code, as in {tiff, 5000, 4, 0}.
    ops.renderBitmap = [](GraphDocument*, StreamFile* s, const char*, auto... a) -> int16_t {
        return onStream("bitmap", s, valuesOf(a...));
    };
    ops.renderWindowsMetafile = [](GraphDocument*, const char* p, auto... a) -> int16_t {
        return onPath("wmf", p, valuesOf(a...));
    };
    // The second text is left out here as well. The four values left are, in order, preview, plain
    // PostScript, embedded fonts and alternative driver.
    ops.renderPostScript = [](GraphDocument*, const char* p, const char*, auto... a) -> int16_t {
        return onPath("ps", p, valuesOf(a...));
    };
    // The extra text is not recorded, so a call of this renderer has an empty value list, like one
    // of the HPGL renderer.
    ops.renderIllustrator = [](GraphDocument*, const char* p, const char*) -> int16_t { return onPath("ai", p, {}); };
    ops.renderHpgl = [](GraphDocument*, const char* p) -> int16_t { return onPath("plt", p, {}); };
    return ops;
}

int16_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

// The texts of a list item's entries.
std::vector<std::string> entries(QplForm* f, int16_t item) {
    const win::Hwnd h = formItemWindow(f, item);
    std::vector<std::string> out;
    const auto n = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemCount, 0, 0));
    for (int32_t i = 0; i < n; ++i) {
        // A fresh zeroed buffer for each entry, so no text of the entry before can show through.
        // Its size travels with the index in the first message parameter.
        char text[80] = {};
        win::sendMessage(h, win::lm::queryItemText, win::makeParam(static_cast<uint16_t>(i), sizeof text),
                         reinterpret_cast<win::MsgParam>(text));
        out.push_back(text);
    }
    return out;
}
// Gives the zero-based index of the first selected entry. The tests expect -1 for a list with
// nothing selected, which is why they start their variables at -2.
int32_t selection(QplForm* f, int16_t item) {
    return static_cast<int32_t>(win::sendMessage(formItemWindow(f, item), win::lm::querySelection,
                                                 static_cast<win::MsgParam>(win::lit::first), 0));
}

// Confirms the directory dialog as it opens (no file name).
Step confirmDirectory() {
    return [](QplForm* f) {
        // The name field is emptied first, so the dialog is confirmed for its folder alone.
        setFormItemText(f, fileitem::name, "");
        win::test::queueKey(win::vk::enter);
    };
}

// Starts the whole program for each test on an empty settings folder, with recording renderers and
// one open graph window. Tests draw into doc, play steps into the dialogs through exportCommand(),
// then compare calls, written() and the stored options.
class GraphExport : public ::testing::Test {
protected:
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    fs::path settings = fs::temp_directory_path() / ("qavo-export-" + std::to_string(std::random_device{}()));
    // Initialised from settings, so it must stay declared after it. As it lies inside that folder,
    // one removal in TearDown clears both.
    fs::path out = settings / "out";
    // The program is given the address of this member, so it has to live until TearDown takes the
    // table out again.
    GraphExportOps ops = recorder();
    QplWindow* frame = nullptr;
    GraphDocument* doc = nullptr;

    // The order matters: the configuration folder is set before the program starts, so that the
    // start finds no settings of the user, and the renderers are replaced before any export can
    // run.
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        fs::create_directories(out);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        clearShownMessages();
        graphPreferences().preferenceFlags |= kHintsShown;
        setGraphExportOps(&ops);
        // Points the export folder at out, where written() looks, so a bare name typed in the file
        // dialog ends up there.
        std::snprintf(programSettings.exportDir, sizeof programSettings.exportDir, "%s", out.c_str());
        // The list is global and outlives the fixture, so calls of an earlier test in the same
        // process are dropped here.
        calls.clear();
        frame = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(frame, nullptr);
        doc = graphDocumentOf(frame);
    }
    void TearDown() override {
        // With the change mark cleared, the window can close without a question about saving,
        // which no step would answer here.
        if (frame) doc->modified = 0;
        // Must come before the fixture is destroyed, since the table installed is its member ops.
        setGraphExportOps(nullptr);
        endProgram();
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail the test.
        fs::remove_all(settings, ignored);
    }
    // A filled rectangle without outline: its box is the drawing.
    void drawRectangle(int32_t width, int32_t height) {
        ElementLineAttr line{};
        line.packed = linebits::pack(0, 0, 1, 0);
        ElementFillAttr fill{};
        fill.kind = 1;
        // Lengths are in thousandths of a millimetre: a width of 100000 is 10 cm.
        const RectParams params{0, 0, width, height, &line, &fill, nullptr};
        // A failed assertion leaves this helper but not the test that called it, which goes on
        // with an empty drawing.
        ASSERT_NE(createElement(elementtype::rectangle, doc, &params), nullptr);
    }
    // Command 32 of the graph window with the steps played into its dialogs.
    int exportCommand(const std::vector<Step>& steps) {
        QplWindow* view = doc->viewWindow;
        // Checks that the menu entry would be enabled for this document. It is an expectation, so
        // the command is still sent when it fails.
        EXPECT_EQ(sendWindowMessage(view, qplmsg::commandState, 32, 0) & cmdstate::enabled, cmdstate::enabled);
        // The steps run while the command is still being handled, so this returns after the
        // dialogs are done and the tests can check results at once.
        return runWithFileDialogs([&] { sendWindowMessage(view, qplmsg::command, 32, 0); }, steps);
    }
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(GraphExport, WithoutASettingsFileTheDialogOffersEpsWithPreviewNoFonts150DpiAnd24Bits) {
    drawRectangle(100000, 50000);
    // Neither an index nor the -1 for no selection, so a step that never ran is seen as a failure.
    int32_t vector = -2, bitmap = -2, depth = -2;
    // Each flag starts at the opposite of what is expected below, for the same reason.
    bool preview = false, fonts = true, standard = false, previewEnabled = false, bitmapGroupOff = false;
    std::string resolution, sizeLine;
    exportCommand({
        [&](QplForm* f) {
            // Read before anything is clicked, so these are the defaults of a start without
            // settings.
            vector = selection(f, ei::vectorFormats);
            bitmap = selection(f, ei::bitmapFormats);
            preview = isFormItemChecked(f, ei::preview);
            fonts = isFormItemChecked(f, ei::embedFonts);
            standard = isFormItemChecked(f, ei::standardDriver);
            previewEnabled = formsteps::enabled(f, ei::preview);
            bitmapGroupOff = !formsteps::enabled(f, ei::resolution) && !formsteps::enabled(f, ei::depths);
            resolution = formsteps::fieldText(f, ei::resolution);
            formsteps::clickEntry(f, ei::bitmapFormats, 0); // TIF
        },
        [&](QplForm* f) {
            // Read one step after the click on TIF, when the dialog has filled the depth list and
            // the size line for a bitmap format.
            depth = selection(f, ei::depths);
            sizeLine = trimmedItemText(f, ei::sizeLine);
            formsteps::clickEntry(f, ei::vectorFormats, 0); // back to EPS
        },
        [](QplForm* f) { formsteps::click(f, ei::ok); },
        typeFileName("figur"),
    });
    EXPECT_EQ(vector, 0);
    EXPECT_EQ(bitmap, -1);
    EXPECT_TRUE(preview);
    EXPECT_FALSE(fonts);
    EXPECT_TRUE(standard);
    EXPECT_TRUE(previewEnabled);
    EXPECT_TRUE(bitmapGroupOff);
    EXPECT_EQ(resolution, "150");
    EXPECT_EQ(depth, 3) << "24 bits per pixel";
    // A drawing 10 cm wide at 150 dpi: round(100000 * 150 / 25400) + 2.
    EXPECT_EQ(sizeLine, "w=593 pixels, h=297 pixels");
    // The EPS: its preview first, then the PostScript with a preview, not
    // plain, without fonts, on the standard driver.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "bitmap");
    EXPECT_EQ(calls[0].values.front(), bitmapformat::tiff);
    EXPECT_EQ(calls[1].kind, "ps");
    EXPECT_EQ(calls[1].values, (std::vector<long>{1, 0, 0, 0}));
    // Two renderers ran, but just the EPS is left: the preview bitmap must not stay behind as a
    // file of its own.
    EXPECT_EQ(written(), std::vector<std::string>{"figur.eps"});
    EXPECT_STREQ(graphExportOptions().extension, "EPS");
    EXPECT_EQ(graphExportOptions().flags, 0x10D002u);
}

// The file dialog offers the document's own name with the format's
// extension in lower case, in the document's folder: OK alone writes it
// there, beside the graph, not in the export folder.
TEST_F(GraphExport, TheFileDialogOffersTheDocumentsNameInItsFolder) {
    drawRectangle(20000, 20000);
    const fs::path folder = settings / "Messreihe Mai";
    fs::create_directories(folder);
    const std::string graph = (folder / "temperatur.QGF").string();
    setGraphFileName(frame, graph.c_str());
    // The document needs a file on disk in this folder, since both the offered name and the
    // offered folder are taken from it.
    ASSERT_EQ(saveGraphDocument(doc, graph.c_str(), 0, 0), 1);
    std::string offered, shownFolder;
    exportCommand({[](QplForm* f) { formsteps::click(f, ei::ok); },
                   [&](QplForm* f) {
                       offered = formsteps::fieldText(f, fileitem::name);
                       char here[kMaxPath] = "";
                       // The folder the dialog shows is read from the program's current directory
                       // while the dialog is open.
                       getCurrentDir(here);
                       shownFolder = here;
                       win::test::queueKey(win::vk::enter);
                   }});
    EXPECT_EQ(offered, "temperatur.eps");
    EXPECT_EQ(fs::path(shownFolder), folder);
    EXPECT_TRUE(fs::exists(folder / "temperatur.eps"));
    EXPECT_EQ(written(), std::vector<std::string>{}) << "nothing in the export folder";
}

// A name typed as an absolute path is taken as it is, not joined to the
// export folder; the extension typed for the format keeps its case.
TEST_F(GraphExport, ATypedAbsolutePathAndTheCaseOfItsExtensionAreKept) {
    drawRectangle(100000, 50000);
    const fs::path elsewhere = settings / "elsewhere";
    fs::create_directories(elsewhere);
    exportCommand({[](QplForm* f) { formsteps::click(f, ei::ok); }, typeFileName((elsewhere / "Figur.eps").string())});
    EXPECT_TRUE(fs::exists(elsewhere / "Figur.eps"));
    // On a file system that tells case apart, this catches an extension rewritten in upper case.
    EXPECT_FALSE(fs::exists(elsewhere / "Figur.EPS"));
    EXPECT_EQ(written(), std::vector<std::string>{}) << "nothing in the export folder";
    EXPECT_EQ(std::string(programSettings.exportDir), elsewhere.string()) << "the folder used last";
}

TEST_F(GraphExport, TheResolutionStaysWithin35And5000AndATooLargeBitmapIsStillExported) {
    drawRectangle(100000, 50000);
    std::string after20, after9000, sizeLine;
    std::vector<std::string> depths;
    exportCommand({
        [](QplForm* f) { formsteps::clickEntry(f, ei::bitmapFormats, 0); }, // TIF
        [](QplForm* f) { formsteps::typeInto(f, ei::resolution, "20"); },
        [](QplForm* f) { formsteps::clickEntry(f, ei::bitmapFormats, 1); }, // another item used

        [&](QplForm* f) {
            // The limit is applied when the field is left, so the text is read one step after
            // another item was used. Typing 20 gives 35, and 9000 gives 5000.
            after20 = formsteps::fieldText(f, ei::resolution);
            formsteps::typeInto(f, ei::resolution, "9000");
        },
        [](QplForm* f) { formsteps::clickEntry(f, ei::bitmapFormats, 0); }, // back to TIF
        [&](QplForm* f) {
            after9000 = formsteps::fieldText(f, ei::resolution);
            depths = entries(f, ei::depths);
            formsteps::clickEntry(f, ei::depths, 3); // 24 bits
        },
        [&](QplForm* f) {
            sizeLine = trimmedItemText(f, ei::sizeLine);
            formsteps::click(f, ei::ok);
        },
        typeFileName("gross"),
    });
    EXPECT_EQ(after20, "35");
    EXPECT_EQ(after9000, "5000");
    EXPECT_EQ(depths.size(), 4u);
    // At 5000 dpi the drawing is 19687 by 9845 pixels, about 193.8 million, and 24 bits take three
    // bytes for each. The line reports this, yet OK still exports.
    EXPECT_EQ(sizeLine, "Error: size > 65500000");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "bitmap");
    // The last list entry has index 3 but depth code 4: the code is not the position in the depth
    // list.
    EXPECT_EQ(calls[0].values, (std::vector<long>{bitmapformat::tiff, 5000, 4, 0}));
    EXPECT_EQ(written(), std::vector<std::string>{"gross.tif"});
    EXPECT_EQ(graphExportOptions().resolution, 5000);
    EXPECT_EQ(graphExportOptions().depthCode, 4);
    EXPECT_STREQ(graphExportOptions().extension, "TIF");
}

TEST_F(GraphExport, TheSecondGemAndTheOs2BmpEntriesSetTheirFlagsAndTheOthersClearThem) {
    drawRectangle(20000, 20000);
    // One row per list entry: which entry to click, the flag it governs and the state that flag
    // must have afterwards, then the renderer call and file expected.
    struct Case {
        int16_t list, index;
        uint32_t flag;
        bool set;
        const char* kind;
        long value; // GEM variant, or the bitmap format
        const char* file;
    };
    const Case cases[] = {
        {ei::vectorFormats, 7, exportflag::gemVariant3, true, "gem", 3, "g.gem"},
        {ei::vectorFormats, 6, exportflag::gemVariant3, false, "gem", 2, "g.gem"},
        {ei::bitmapFormats, 1, exportflag::os2Bmp, true, "bitmap", bitmapformat::os2Bmp, "g.bmp"},
        {ei::bitmapFormats, 2, exportflag::os2Bmp, false, "bitmap", bitmapformat::windowsBmp, "g.bmp"},
    };
    for (const Case& c : cases) {
        calls.clear();
        // Rows can share a file name, as both GEM rows do, so the folder is emptied to show that
        // this row wrote its own file.
        fs::remove_all(out);
        fs::create_directories(out);
        // Starts the flag in the state opposite to the expected one, so a dialog that leaves it
        // alone fails the row.
        graphExportOptions().flags =
            c.set ? (graphExportOptions().flags & ~c.flag) : (graphExportOptions().flags | c.flag);
        exportCommand({
            [&](QplForm* f) { formsteps::clickEntry(f, c.list, c.index); },
            [](QplForm* f) { formsteps::click(f, ei::ok); },
            typeFileName("g"),
        });
        EXPECT_EQ((graphExportOptions().flags & c.flag) != 0, c.set) << c.index;
        ASSERT_EQ(calls.size(), 1u) << c.index;
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_EQ(calls[0].values.front(), c.value) << c.index;
        EXPECT_EQ(written(), std::vector<std::string>{c.file});
    }
}

TEST_F(GraphExport, SixteenBitsAreNeverOfferedAndPcxOffersOneAndEightBitsOnly) {
    drawRectangle(20000, 20000);
    // The last export was 24 bits: PCX shows its highest depth instead and
    // exports with it.
    graphExportOptions().depthCode = 4;
    std::vector<std::vector<std::string>> lists;
    int32_t pcxSelection = -2;
    std::vector<Step> steps;
    // Each step first reads the depths of the format clicked by the step before, then clicks its
    // own. Steps 1 to 3 thus record entries 0 to 2, and the step after the loop records entry 3,
    // PCX.
    for (int16_t index = 0; index < 4; ++index)
        steps.push_back([&lists, index](QplForm* f) {
            if (index > 0) lists.push_back(entries(f, ei::depths));
            formsteps::clickEntry(f, ei::bitmapFormats, index);
        });
    steps.push_back([&](QplForm* f) {
        lists.push_back(entries(f, ei::depths));
        pcxSelection = selection(f, ei::depths);
        formsteps::click(f, ei::ok);
    });
    steps.push_back(typeFileName("p"));
    exportCommand(steps);
    const std::vector<std::string> all = {"1 bit per pixel", "4 bits per pixel", "8 bits per pixel",
                                          "24 bits per pixel"};
    ASSERT_EQ(lists.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[static_cast<size_t>(i)], all) << i;
    EXPECT_EQ(lists[3], (std::vector<std::string>{"1 bit per pixel", "8 bits per pixel"}));
    // Index 1 of the two PCX entries is 8 bits, the highest depth offered there.
    EXPECT_EQ(pcxSelection, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, (std::vector<long>{bitmapformat::pcx, 150, 2, 0}));
    // The lower depth also replaces the stored one, so the next export starts from 8 bits and not
    // from the 24 set above.
    EXPECT_EQ(graphExportOptions().depthCode, 2);
}

TEST_F(GraphExport, ABatchOfThreeWithOneMissingReportsItWritesTwoAndLeavesNoWindow) {
    const fs::path in = settings / "in";
    fs::create_directories(in);
    // "drei" stays shown in the window; "eins" is opened for the batch and
    // closed again.
    drawRectangle(20000, 10000);
    // Saved as a macro's window saves: under the name given, no questions.
    frame->ownerTag = -1;
    // The one document is saved under two names, "drei" last, so that name stays with the window.
    // "zwei" is never written and is the missing file of the batch.
    ASSERT_EQ(saveGraphDocument(doc, (in / "eins.QGF").c_str(), 1, 0), 1);
    ASSERT_EQ(saveGraphDocument(doc, (in / "drei.QGF").c_str(), 1, 0), 1);
    frame->ownerTag = 0;
    // Drops whatever the two saves reported, so the list checked below holds messages of the batch
    // alone.
    clearShownMessages();
    const int16_t framesBefore = countGraphFrames();
    const int dialogs = runWithFileDialogs(
        [&] {
            // The missing file stands in the middle, which shows that the batch goes on after a
            // failure.
            exportGraphFiles({(in / "eins.QGF").string(), (in / "zwei.QGF").string(), (in / "drei.QGF").string()});
        },
        {
            [](QplForm* f) {
                EXPECT_FALSE(formsteps::enabled(f, ei::fileList)) << "a list is being exported";
                EXPECT_EQ(trimmedItemText(f, ei::sizeLine), "");
                formsteps::clickEntry(f, ei::vectorFormats, 8); // PLT
            },
            [](QplForm* f) { formsteps::click(f, ei::ok); },
            confirmDirectory(),
        });
    EXPECT_EQ(dialogs, 3);
    // Exactly one message, for "zwei"; the two files that exist report nothing.
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileCannotOpen});
    EXPECT_EQ(ids::graph::fileCannotOpen, 0x15370004u);
    EXPECT_EQ(written(), (std::vector<std::string>{"drei.plt", "eins.plt"}));
    // The window opened for "eins" must be closed again, while the one showing "drei" was there
    // before and stays.
    EXPECT_EQ(countGraphFrames(), framesBefore);
    EXPECT_STREQ(graphExportOptions().extension, "PLT");
}

// Calls exportByExtension directly, without dialogs, with options built for each row, so the
// choice of renderer and its arguments depend on the row alone.
TEST_F(GraphExport, EachExtensionReachesItsRendererWithWhatTheOptionsSay) {
    drawRectangle(20000, 20000);
    struct Case {
        const char* extension;
        uint32_t flags;
        int16_t result;
        const char* kind; // "" none
        std::vector<long> values;
        const char* file;
    };
    // The driver flag is taken out of the defaults, so a 1 in the driver position comes from the
    // rows that set it themselves.
    const uint32_t base = exportflag::defaults & ~exportflag::alternativeDriver;
    // WMF and CLP share one renderer: its first value is 1 for CLP, its second follows the driver
    // flag. PS is plain and has no preview; the EPS row turns its preview off, so it too makes a
    // single call.
    const Case cases[] = {
        {"PS", base | exportflag::embedFonts | exportflag::alternativeDriver, 1, "ps", {0, 1, 1, 1}, "x.ps"},
        {"EPS", base | exportflag::noEpsPreview, 1, "ps", {0, 0, 0, 0}, "x.eps"},
        {"WMF", base | exportflag::alternativeDriver, 1, "wmf", {0, 1}, "x.wmf"},
        {"CLP", base, 1, "wmf", {1, 0}, "x.clp"},
        {"AI", base, 1, "ai", {}, "x.ai"},
        {"MET", base, 1, "met", {0}, "x.met"},
        {"PLT", base, 1, "plt", {}, "x.plt"},
        {"TXT", base, 0, "", {}, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        fs::remove_all(out);
        fs::create_directories(out);
        GraphExportOptions options;
        options.flags = c.flags;
        std::snprintf(options.extension, sizeof options.extension, "%s", c.extension);
        // The target is always given as x.txt; the exporter has to replace that extension by the
        // format's own in lower case, so "PS" writes x.ps.
        EXPECT_EQ(exportByExtension(frame, (out / "x.txt").c_str(), options), c.result) << c.extension;
        // For an extension without a renderer the result is 0, and neither a call nor a file may
        // appear, even though the target given ends in .txt.
        if (!*c.kind) {
            EXPECT_TRUE(calls.empty()) << c.extension;
            EXPECT_TRUE(written().empty()) << c.extension;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.extension;
        EXPECT_EQ(calls[0].kind, c.kind) << c.extension;
        EXPECT_EQ(calls[0].values, c.values) << c.extension;
        EXPECT_EQ(written(), std::vector<std::string>{c.file}) << c.extension;
    }
}

} // namespace exportdialog_test
