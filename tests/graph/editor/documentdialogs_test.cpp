// The document information and zoom dialogs of the graph window, played by a
// script on their real forms through the window's commands 39 and 94: the
// counts, the comment stored and read back through a saved graph file, the
// chart names and data links through a stand-in of the chart modules, and
// the zoom with its limits, presets and the printer's zoom.
#include <cstdio>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "framework/base/dynarray.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/formitems.h"
#include "graph/editor/chartpartops.h"
#include "graph/editor/datalinksdialog.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphwindow.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/viewgeometry.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"
#include "tests/views/dialog_fixture.h"
#include "tests/support/messagebox_double.h"

namespace documentdialogs_test {

namespace {

namespace infoitem {
constexpr int16_t counts = 2, commentLabel = 3, comment = 5, ok = 6, cancel = 7, rename = 9, links = 10;
} // namespace infoitem
namespace renameitem {
constexpr int16_t list = 2, name = 4, take = 5, cancel = 6, ok = 7;
} // namespace renameitem
namespace linkitem {
constexpr int16_t text = 2, ok = 4;
} // namespace linkitem
namespace zoomitem {
constexpr int16_t p50 = 3, p100 = 4, p200 = 5, p400 = 6, p800 = 7, percent = 8, printer = 10, ok = 11, cancel = 12;
} // namespace zoomitem

using Steps = std::vector<std::function<void(QplForm*)>>;

void press(QplForm* form, int16_t item) { win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0); }
bool enabled(QplForm* form, int16_t item) { return win::isWindowEnabled(formItemWindow(form, item)); }
bool checked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }
// What the user sees in an item: its window's text.
std::string shown(QplForm* form, int16_t item) { return win::windowText(formItemWindow(form, item)); }
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// Types into an item as the user does: the item's window takes the text.
void type(QplForm* form, int16_t item, const std::string& text) {
    win::setWindowText(formItemWindow(form, item), text.c_str());
}

// A chart as the stand-in chart modules keep it.
struct FakeChart {
    std::string name;
    struct Link {
        std::string file; // empty: no file name
        int32_t first, last;
    };
    std::vector<Link> links;
    uint16_t linkFlags = 0;
};
FakeChart* fake(const Chart* chart) { return reinterpret_cast<FakeChart*>(const_cast<Chart*>(chart)); }

// The search for moved files: a name holding "moved" was found beside the
// document, one holding "lost" nowhere; the others are where stored.
int16_t locateStandIn(char* status, int32_t size, char* path, const char* document, const char* stored) {
    const std::string name = stored;
    std::snprintf(status, size_t(size), "%s", "");
    path[0] = 0;
    if (name.find("moved") != std::string::npos) {
        std::snprintf(status, size_t(size), "%s", "found beside the graph");
        std::snprintf(path, kMaxPath, "%s/%s", document, "moved.QTF");
        return -1;
    }
    if (name.find("lost") != std::string::npos) {
        std::snprintf(status, size_t(size), "%s", "not found");
        return 0;
    }
    return 1;
}

const ChartPartOps kChartStandIn{
    .getChartName = [](const Chart* c) { return fake(c)->name.c_str(); },
    // As the chart modules show a name: an automatic one without its '@'.
    .getShownChartName =
        [](const Chart* c) {
            const char* name = fake(c)->name.c_str();
            return name[0] == '@' ? name + 1 : name;
        },
    .setChartName = [](Chart* c, const char* name) -> int16_t {
        fake(c)->name = name;
        return 1;
    },
    .countDataLinks = [](const Chart* c) { return int16_t(fake(c)->links.size()); },
    .getDataLink = [](const Chart* c, int16_t i, ChartDataLinkInfo* out) -> int16_t {
        const FakeChart::Link& link = fake(c)->links[size_t(i)];
        *out = {link.file.empty() ? nullptr : link.file.c_str(), link.first, link.last};
        return 1;
    },
    .getChartLinkFlags = [](const Chart* c) { return fake(c)->linkFlags; },
    .locateLinkedFile = locateStandIn,
};

constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};

class DocumentDialogsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        setChartPartOps(&kChartStandIn);
        setGraphServiceOps(&kLoader);
        clearShownMessages();
    }
    void TearDown() override {
        // The stand-in charts are the test's own: the window frees none of them.
        resizeArray(&d->charts, 0);
        setChartPartOps(nullptr);
        setGraphServiceOps(nullptr);
        freeModalStack();
        EditingTest::TearDown();
    }
    void addChart(FakeChart* chart) {
        const int32_t n = d->charts.count;
        ASSERT_EQ(resizeArray(&d->charts, n + 1), 1);
        *static_cast<Chart**>(getArrayItem(&d->charts, n)) = reinterpret_cast<Chart*>(chart);
    }
    int32_t command(QplWindow* view, int16_t id, Steps steps) {
        return runScripted(std::move(steps), [&] { return runGraphCommand(view, id); });
    }
    int32_t command(int16_t id, Steps steps) { return command(v, id, std::move(steps)); }
    std::string comment(const GraphDocument* doc) const {
        return std::string(static_cast<const char*>(doc->comment.data), size_t(doc->comment.count));
    }
    // Saves the document and opens the file in a window of its own.
    GraphDocument* saveAndReopen() {
        const std::string path = dir.file("Dokument.QGF");
        EXPECT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
        reopened = openGraphWindow(path.c_str(), 0, 0, 0, 0, 0, 0);
        return reopened ? graphDocumentOf(reopened) : nullptr;
    }
    ScratchDir dir;
    QplWindow* reopened = nullptr;
};

// ---- document information ----

TEST_F(DocumentDialogsTest, TheCountsTellElementsGroupsAndChartsWithTheirNouns) {
    FakeChart one{"one"}, two{"two"};
    // Each case adds to what the one before left.
    struct Case {
        const char* what;
        int addRects;
        bool groupFirstTwo;
        FakeChart* addChart;
        const char* shown;
    } cases[] = {
        {"an empty document", 0, false, nullptr, "The document holds 0 elements, 0 groups and 0 charts."},
        {"one of each", 1, false, &one, "The document holds 1 element, 0 groups and 1 chart."},
        // Two rectangles and their group: three elements, one of them a group.
        {"a group of two", 1, true, &two, "The document holds 2 elements, 1 group and 2 charts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.addRects; ++i) addRect(count() * 3000, 0, count() * 3000 + 2000, 2000);
        if (c.groupFirstTwo) groupTwo(at(1), at(2));
        if (c.addChart) addChart(c.addChart);
        const bool charts = d->charts.count > 0;
        std::string counts, label;
        bool renameOn = true, linksOn = true;
        command(39, {[&](QplForm* f) {
                    counts = trimmed(shown(f, infoitem::counts));
                    label = trimmed(shown(f, infoitem::commentLabel));
                    renameOn = enabled(f, infoitem::rename);
                    linksOn = enabled(f, infoitem::links);
                    press(f, infoitem::cancel);
                }});
        EXPECT_EQ(counts, c.shown);
        EXPECT_EQ(label, "Comment (at most 16000 characters):");
        // Renaming and the links need charts.
        EXPECT_EQ(renameOn, charts);
        EXPECT_EQ(linksOn, charts);
    }
}

TEST_F(DocumentDialogsTest, AnEmptyCommentIsStoredAsOneZeroAndReadBackFromTheFile) {
    addRect(0, 0, 1000, 1000);
    d->modified = 0;
    EXPECT_EQ(command(39, {[&](QplForm* f) { press(f, infoitem::ok); }}), 1);
    ASSERT_EQ(d->comment.count, 1);
    EXPECT_EQ(comment(d), std::string(1, '\0'));
    EXPECT_EQ(d->modified, 1);
    GraphDocument* back = saveAndReopen();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(comment(back), std::string(1, '\0'));
    destroyWindow(reopened);
}

TEST_F(DocumentDialogsTest, ATypedCommentWithAccentsAndLinesRoundTripsThroughTheFile) {
    // The program's code page beyond ASCII (o umlaut, sharp s, pound) and a
    // line break.
    const std::string typed = "Messreihe Gr\x94\xE1"
                              "e \x9C\r\nzweite Zeile";
    command(39, {[&](QplForm* f) {
                EXPECT_EQ(shown(f, infoitem::comment), "");
                type(f, infoitem::comment, typed);
                press(f, infoitem::ok);
            }});
    EXPECT_EQ(comment(d), typed + '\0');
    GraphDocument* back = saveAndReopen();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(comment(back), typed + '\0');
    // The reopened document shows it in its own dialog, and Cancel keeps it.
    back->modified = 0;
    std::string seen;
    command(back->viewWindow, 39, {[&](QplForm* f) {
                seen = shown(f, infoitem::comment);
                type(f, infoitem::comment, "changed");
                press(f, infoitem::cancel);
            }});
    EXPECT_EQ(seen, typed);
    EXPECT_EQ(comment(back), typed + '\0');
    EXPECT_EQ(back->modified, 0);
    destroyWindow(reopened);
}

TEST_F(DocumentDialogsTest, RenamedChartsTakeTheirNamesOnlyWhenBothDialogsAreConfirmed) {
    struct Case {
        const char* what;
        int16_t renameExit;
        int16_t infoExit;
        std::vector<std::string> names;
    } cases[] = {
        {"both confirmed", renameitem::ok, infoitem::ok, {"Gamma", "Delta"}},
        {"rename cancelled", renameitem::cancel, infoitem::ok, {"Alpha", "Beta"}},
        {"information cancelled", renameitem::ok, infoitem::cancel, {"Alpha", "Beta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeChart a{"Alpha"}, b{"Beta"};
        resizeArray(&d->charts, 0);
        addChart(&a);
        addChart(&b);
        std::vector<std::string> listed, afterSwitch;
        std::string entryAfterSwitch, entryAtStart;
        command(39, {[&](QplForm* f) { press(f, infoitem::rename); },
                     [&](QplForm* f) {
                         listed = listTexts(f, renameitem::list);
                         entryAtStart = shown(f, renameitem::name);
                         // A name typed for the first chart is kept when the
                         // second is chosen.
                         type(f, renameitem::name, "Gamma");
                         win::sendMessage(formItemWindow(f, renameitem::list), win::lm::selectItem, 1, 1);
                     },
                     [&](QplForm* f) {
                         afterSwitch = listTexts(f, renameitem::list);
                         entryAfterSwitch = shown(f, renameitem::name);
                         type(f, renameitem::name, "Delta");
                         press(f, renameitem::take);
                     },
                     [&](QplForm* f) { press(f, c.renameExit); }, [&](QplForm* f) { press(f, c.infoExit); }});
        EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(entryAtStart, "Alpha");
        EXPECT_EQ(afterSwitch, (std::vector<std::string>{"Gamma", "Beta"}));
        EXPECT_EQ(entryAfterSwitch, "Beta");
        EXPECT_EQ((std::vector<std::string>{a.name, b.name}), c.names);
        resizeArray(&d->charts, 0);
    }
}

// The rename dialog shows the names as the user sees them, an automatic
// name without its '@' marker; OK keeps every name that was not edited as
// stored, byte for byte (the marker, a name longer than the entry field that
// the user only looked at), and stores an edited one as typed. The data
// links list names the charts as the user sees them too.
TEST_F(DocumentDialogsTest, ChartNamesShowWithoutTheirMarkerAndStayUnlessEdited) {
    const std::string longName = std::string(280, 'n') + "\x94";
    FakeChart automatic{"@Linien \x94l"}, own{"Eigener @Name"}, wide{longName}, edited{"@Balken"};
    for (FakeChart* c : {&automatic, &own, &wide, &edited}) addChart(c);
    std::vector<std::string> listed;
    std::string entryAtStart, entryOfWide;
    command(39, {[&](QplForm* f) { press(f, infoitem::rename); },
                 [&](QplForm* f) {
                     listed = listTexts(f, renameitem::list);
                     entryAtStart = shown(f, renameitem::name);
                     // Looked at in turn, the long name, then the last
                     // name edited and taken.
                     win::sendMessage(formItemWindow(f, renameitem::list), win::lm::selectItem, 2, 1);
                 },
                 [&](QplForm* f) {
                     entryOfWide = shown(f, renameitem::name);
                     win::sendMessage(formItemWindow(f, renameitem::list), win::lm::selectItem, 3, 1);
                 },
                 [&](QplForm* f) {
                     type(f, renameitem::name, "@S\x84ulen");
                     press(f, renameitem::take);
                 },
                 [&](QplForm* f) { press(f, renameitem::ok); }, [&](QplForm* f) { press(f, infoitem::ok); }});
    EXPECT_EQ(listed, (std::vector<std::string>{"Linien \x94l", "Eigener @Name", longName, "Balken"}));
    EXPECT_EQ(entryAtStart, "Linien \x94l");
    EXPECT_EQ(entryOfWide, longName.substr(0, 256)) << "the entry field holds 256 characters";
    EXPECT_EQ(automatic.name, "@Linien \x94l");
    EXPECT_EQ(own.name, "Eigener @Name");
    EXPECT_EQ(wide.name, longName);
    EXPECT_EQ(edited.name, "@S\x84ulen") << "a typed name is kept as typed";
    resizeArray(&d->charts, 0);
    addChart(&automatic);
    EXPECT_EQ(describeDataLinks(d, &d->charts), "'Linien \x94l'\r\n\r\n");
}

TEST_F(DocumentDialogsTest, TheDataLinksListEachChartsFilesWhereTheyAreAndTheirLines) {
    FakeChart first{"Messung 1"};
    first.links = {{"/daten/a.QTF", 1, 20}, {"", 0, 0}, {"/daten/moved.QTF", 3, 7}};
    FakeChart second{"Zweite"};
    second.links = {{"/daten/lost.QTF", 1, 5}, {findResString(ids::graph::placeholderNameA), 1, 2}};
    second.linkFlags = 0x04;
    addChart(&first);
    addChart(&second);
    std::snprintf(d->fileName, sizeof d->fileName, "%s", "/graphs/doc.QGF");
    const std::string placeholder = findResString(ids::graph::placeholderNameA);
    const std::string expected = "'Messung 1'"
                                 "\r\n/daten/a.QTF\r\n    Lines: from 1 to 20\r\n"
                                 "\r\n" // a link without a file
                                 "\r\n/daten/moved.QTF\r\n    found beside the graph: /graphs/doc.QGF/moved.QTF"
                                 "\r\n    Lines: from 3 to 7\r\n"
                                 "\r\n\r\n"
                                 "'Zweite'"
                                 "\r\n/daten/lost.QTF\r\n    not found\r\n    Lines: all"
                                 // A new table's name is not searched for.
                                 "\r\n" +
                                 placeholder + "\r\n    Lines: all\r\n\r\n";
    EXPECT_EQ(describeDataLinks(d, &d->charts), expected);
    // The same text in the dialog the information dialog opens; the
    // information dialog stays open after it.
    std::string text;
    bool stillOpen = false;
    command(39, {[&](QplForm* f) { press(f, infoitem::links); },
                 [&](QplForm* f) {
                     text = shown(f, linkitem::text);
                     press(f, linkitem::ok);
                 },
                 [&](QplForm* f) {
                     stillOpen = enabled(f, infoitem::links);
                     press(f, infoitem::cancel);
                 }});
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(stillOpen);
}

// ---- zoom ----

TEST_F(DocumentDialogsTest, TheTypedZoomIsKeptWithinItsLimitsAndThePreviousZoomReturns) {
    struct Case {
        const char* typed;
        double zoom;       // the view's zoom afterwards
        const char* shown; // the dialog's percentage opened again
    } cases[] = {
        {"3", 0.1, "10"}, // raised to 5 %, then to the view's smallest zoom
        {"20000", 100.0, "10000"},
        {"150", 1.5, "150"},
        {"0", 0.1, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        zoomGraph(v, zoomkind::actual, 1);
        ASSERT_DOUBLE_EQ(d->zoom, 1.0);
        command(94, {[&](QplForm* f) {
                    type(f, zoomitem::percent, c.typed);
                    press(f, zoomitem::ok);
                }});
        EXPECT_DOUBLE_EQ(d->zoom, c.zoom);
        std::string again;
        command(94, {[&](QplForm* f) {
                    again = trimmed(shown(f, zoomitem::percent));
                    press(f, zoomitem::cancel);
                }});
        EXPECT_EQ(again, c.shown);
        // Previous zoom goes back to where the dialog started.
        EXPECT_EQ(runGraphCommand(v, 93), 1);
        EXPECT_DOUBLE_EQ(d->zoom, 1.0);
    }
    // Cancel changes nothing.
    command(94, {[&](QplForm* f) {
                type(f, zoomitem::percent, "400");
                press(f, zoomitem::cancel);
            }});
    EXPECT_DOUBLE_EQ(d->zoom, 1.0);
}

TEST_F(DocumentDialogsTest, PresetsMarkTheCurrentZoomAndSetThePercentage) {
    zoomGraph(v, zoomkind::twice, 1);
    std::vector<bool> marks;
    std::string afterPreset;
    command(94, {[&](QplForm* f) {
                for (int16_t i = zoomitem::p50; i <= zoomitem::p800; ++i) marks.push_back(checked(f, i));
                EXPECT_EQ(trimmed(shown(f, zoomitem::percent)), "200");
                press(f, zoomitem::p800);
                afterPreset = trimmed(shown(f, zoomitem::percent));
                press(f, zoomitem::p50);
                press(f, zoomitem::ok);
            }});
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(afterPreset, "800");
    EXPECT_DOUBLE_EQ(d->zoom, 0.5);
}

TEST_F(DocumentDialogsTest, ThePrinterZoomIsOfferedOnlyWithAPrinter) {
    const auto screen = int32_t(queryVgcValue(d->viewVgc, kQueryResolutionX));
    ASSERT_GT(screen, 0);
    struct Case {
        int16_t printerResolution;
        bool offered;
    } cases[] = {{0, false}, {300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printerResolution);
        d->printerResolution = c.printerResolution;
        zoomGraph(v, zoomkind::actual, 1);
        bool on = true;
        command(94, {[&](QplForm* f) {
                    on = enabled(f, zoomitem::printer);
                    if (c.offered) press(f, zoomitem::printer);
                    press(f, zoomitem::ok);
                }});
        EXPECT_EQ(on, c.offered);
        const int32_t percent = c.offered ? c.printerResolution * 100 / screen : 100;
        EXPECT_DOUBLE_EQ(d->zoom, percent / 100.0);
    }
}

} // namespace

} // namespace documentdialogs_test
