// Saving and loading graph documents through the file commands: the backup,
// failed and killed saves that leave the old file whole, the names Save As
// proposes, pipe sessions' saves, and documents and user symbols read back.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "editing_fixture.h"
#include "framework/files/streamfile.h"
#include "graph/editor/deletion.h"
#include "graph/editor/graphfileops.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/usersymbols.h"
#include "graph/model/file/usersymbol.h"
#include "graph/model/graphprefs.h"
#include "graph/model/graphstream.h"
#include "graphics/geometry.h"
#include "platform/os/savefile.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// SetUp installs this table, so the paths given to openGraphWindow in these tests are read by
// loadGraphWindowFile. The operations not named here keep their defaults.
constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};

// The stand-in picture import: a file whose name has "empty" gives no
// element, any other one rectangle.
int16_t importPicture(GraphDocument* d, const char* path, FileType, int16_t mode) {
    // Modes other than 1 are refused with 0, the same result as a rectangle that could not be
    // created.
    if (mode != 1) return 0;
    // The whole path is searched, not only the file name. The result is still 1: an import that
    // succeeds but adds nothing, which differs from a failed one.
    if (std::string(path).find("empty") != std::string::npos) return 1;
    ElementLineAttr line{};
    ElementFillAttr fill{};
    const RectParams p{100, 200, 300, 400, &line, &fill, nullptr};
    return createElement(elementtype::rectangle, d, &p) ? 1 : 0;
}
constexpr GraphFileOps kPictures{.importGraphicsFile = importPicture};

} // namespace

// Tests change and save the base fixture's document `d`, write into their own scratch folder and
// compare files byte for byte. Documents read back live in windows of their own, which this
// fixture destroys.
class GraphSaveTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setGraphServiceOps(&kLoader);
    }
    void TearDown() override {
        // The extra windows go before the base fixture is torn down. Preferences and file
        // operations are global, so they are reset here; otherwise one test's backup or numbering
        // setting would carry over into the next.
        for (QplWindow* w : opened) destroyWindow(w);
        graphPreferences() = GraphPreferences{};
        setGraphFileOps(nullptr);
        EditingTest::TearDown();
    }
    // `n` rectangles in groups of ten.
    void fill(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // A hundred rectangles to a row, 2000 apart and 1000 wide, so none overlap. Number 250
            // lies in column 50 of row 2, at x = 100000, y = 4000.
            const int32_t x = (i % 100) * 2000, y = (i / 100) * 2000;
            addRect(x, y, x + 1000, y + 1000);
        }
    }
    // Saves `d` under the name and returns the bytes now on disk, so that versions can be compared
    // later. A failed save is reported but does not stop the test.
    std::string save(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
        return dir.read(name);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted for comparison with a fixed
        // list. '~' sorts after 'F', which puts PLAN.QGF before PLAN.QG~.
        std::sort(out.begin(), out.end());
        return out;
    }
    GraphDocument* open(const std::string& path) {
        QplWindow* f = openGraphWindow(path.c_str(), 0, 0, 0, 0, 0, 0);
        // A load that fails gives null and leaves nothing in `opened`, so TearDown destroys only
        // windows that exist.
        if (!f) return nullptr;
        opened.push_back(f);
        return graphDocumentOf(f);
    }
    ScratchDir dir;
    std::vector<QplWindow*> opened;
};

TEST_F(GraphSaveTest, TheBackupHoldsThePreviousVersionAndTheNextSaveReplacesIt) {
    graphPreferences().makeBackups = 1;
    addRect(0, 0, 1000, 1000);
    const std::string first = save("PLAN.QGF");
    // The first save finds no earlier file, so there is nothing to back up even with the
    // preference on.
    EXPECT_EQ(names(), std::vector<std::string>{"PLAN.QGF"});
    addRect(2000, 0, 3000, 1000);
    const std::string second = save("PLAN.QGF");
    // If both versions had the same bytes, the backup check below could not tell the old one from
    // the new.
    ASSERT_NE(first, second);
    EXPECT_EQ(dir.read("PLAN.QG~"), first);
    addRect(4000, 0, 5000, 1000);
    const std::string third = save("PLAN.QGF");
    // Only one generation is kept: the backup now holds the second version, and the first is gone.
    EXPECT_EQ(dir.read("PLAN.QG~"), second);
    EXPECT_EQ(dir.read("PLAN.QGF"), third);
    EXPECT_EQ(names(), (std::vector<std::string>{"PLAN.QGF", "PLAN.QG~"})) << "no work file is left";
    EXPECT_EQ(d->modified, 0);
    EXPECT_EQ(d->hasFile, 1);
    // Without the preference no backup is made.
    graphPreferences().makeBackups = 0;
    // Saved twice on purpose: the first save has no predecessor, so only the second could have
    // produced a backup.
    save("OTHER.QGF");
    save("OTHER.QGF");
    EXPECT_FALSE(fs::exists(dir.file("OTHER.QG~")));
}

TEST_F(GraphSaveTest, AFailedSaveLeavesTheTargetAndItsBackupAsTheyWere) {
    graphPreferences().makeBackups = 1;
    addRect(0, 0, 1000, 1000);
    save("KEEP.QGF");
    // The second save turns the first file into the backup, so both a target and a backup exist
    // before the failure.
    const std::string target = save("KEEP.QGF");
    const std::string backup = dir.read("KEEP.QG~");
    // The added rectangles make the file far larger than the 3000 bytes allowed below, so the save
    // must break off partway.
    fill(400);
    // Set by hand so that the check after the failed save shows the document still counts as
    // unsaved.
    d->modified = 1;
    // A full disk: the file size limit stops the writer.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error to the saving code; by
    // default the signal would end the test process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards.
    small.rlim_cur = 3000;
    setrlimit(RLIMIT_FSIZE, &small);
    clearShownMessages();
    const int16_t result = saveGraphDocument(d, dir.file("KEEP.QGF").c_str(), 0, 0);
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // output of their own.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    EXPECT_EQ(dir.read("KEEP.QGF"), target);
    EXPECT_EQ(dir.read("KEEP.QG~"), backup);
    EXPECT_EQ(names(), (std::vector<std::string>{"KEEP.QGF", "KEEP.QG~"}));
    EXPECT_EQ(d->modified, 1);

    // A read-only target is refused before anything is written.
    fs::permissions(dir.file("KEEP.QGF"), fs::perms::owner_read);
    clearShownMessages();
    EXPECT_EQ(saveGraphDocument(d, dir.file("KEEP.QGF").c_str(), 0, 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
    EXPECT_EQ(dir.read("KEEP.QGF"), target);
    fs::permissions(dir.file("KEEP.QGF"), fs::perms::owner_all);
}

TEST_F(GraphSaveTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    addRect(0, 0, 1000, 1000);
    const std::string oldBytes = save("OLD.QGF");
    // About 180 KB: the kills below are spread over the time of one save,
    // which a larger file only makes longer.
    fill(3000);
    const std::string newBytes = save("NEW.QGF");
    ASSERT_GT(newBytes.size(), 100000u);
    const std::string target = dir.file("DOC.QGF");
    // A save run to its end in a child, timed: the kills below spread over
    // one and a half times that, so they fall before and after the file is
    // replaced however busy the machine is.
    auto saveInChild = [&] {
        // The child saves its own copy of the document, so nothing it changes in memory reaches
        // the parent and each child starts from the same state. `_exit` skips destructors and exit
        // handlers, which belong to the parent.
        const pid_t child = fork();
        if (child == 0) _exit(saveGraphDocument(d, target.c_str(), 0, 0) == 1 ? 0 : 1);
        return child;
    };
    dir.write("DOC.QGF", oldBytes);
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = saveInChild();
    ASSERT_GE(timed, 0);
    int timedStatus = 0;
    waitpid(timed, &timedStatus, 0);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
    // Saving the same document twice must give the same bytes, since the loop below recognises a
    // finished save by comparing with `newBytes`.
    ASSERT_EQ(dir.read("DOC.QGF"), newBytes);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    constexpr int kKills = 12;
    int sawOld = 0, sawNew = 0;
    for (int16_t backups : {0, 1}) {
        graphPreferences().makeBackups = backups;
        for (int i = 0; i < kKills; ++i) {
            dir.write("DOC.QGF", oldBytes);
            // A backup left from the round before would be taken for one made by this save.
            fs::remove(dir.file("DOC.QG~"));
            const pid_t child = saveInChild();
            ASSERT_GE(child, 0);
            // The delay grows evenly from 0 to one and a half times the measured time. With 8000
            // microseconds measured, round 0 waits 0, round 5 waits 5454 and round 11 waits 12000.
            usleep(static_cast<useconds_t>(whole.count() * 3 / 2 * i / (kKills - 1)));
            // The child may already have ended. Until waitpid collects it, its process number
            // cannot be reused, so the signal cannot hit another process.
            kill(child, SIGKILL);
            int status = 0;
            // Once the child is collected it can write no more, so the file read next is final.
            waitpid(child, &status, 0);
            const std::string now = dir.read("DOC.QGF");
            ASSERT_TRUE(now == oldBytes || now == newBytes) << "a torn file after " << i;
            (now == oldBytes ? sawOld : sawNew)++;
            // A save killed early may not have made its backup yet, so a missing one is accepted;
            // one that exists must be complete.
            if (backups && fs::exists(dir.file("DOC.QG~"))) {
                EXPECT_EQ(dir.read("DOC.QG~"), oldBytes);
            }
        }
    }
    // The kills came both before and after the file was replaced.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A session's or a macro's name is the file's: kept as given, ".qgf" added
// only to a name without extension.
TEST_F(GraphSaveTest, ASessionsWindowSavesUnderTheGivenNameAsAGraphFile) {
    frame->ownerTag = 5;
    addRect(0, 0, 1000, 1000);
    // An existing target shows that the save replaces it without asking.
    dir.write("result.QGF", "old");
    clearShownMessages();
    ASSERT_EQ(saveGraphDocument(d, dir.file("result.QGF").c_str(), 1, 0), 1);
    EXPECT_TRUE(shownMessageIds().empty()) << "no dialog and no question";
    EXPECT_NE(dir.read("result.QGF"), "old");
    EXPECT_EQ(std::string(d->fileName), dir.file("result.QGF"));
    EXPECT_EQ(d->untitledNumber, 0);
    ASSERT_EQ(saveGraphDocument(d, dir.file("Mixed Case.txt").c_str(), 1, 0), 1);
    EXPECT_TRUE(fs::exists(dir.file("Mixed Case.txt")));
    EXPECT_FALSE(fs::exists(dir.file("Mixed Case.QGF")));
    EXPECT_EQ(std::string(d->fileName), dir.file("Mixed Case.txt"));
    // The added extension also goes into the document's file name, not only onto the disk.
    ASSERT_EQ(saveGraphDocument(d, dir.file("NOEXT").c_str(), 1, 0), 1);
    EXPECT_TRUE(fs::exists(dir.file("NOEXT.qgf")));
    EXPECT_FALSE(fs::exists(dir.file("NOEXT")));
    EXPECT_EQ(std::string(d->fileName), dir.file("NOEXT.qgf"));
}

TEST_F(GraphSaveTest, SaveAsProposesTheOwnNameOrANumberedOne) {
    const struct {
        const char* file;
        int16_t hasFile, asTemplate, numbered;
        const char* proposed;
    } cases[] = {
        {"/data/PLAN.QGF", 1, 0, 0, "PLAN.QGF"},
        {"/data/Messreihe Mai.qgf", 1, 0, 0x40, "Messreihe Mai.qgf"},
        {"/data/PLAN.DXF", 1, 0, 0, "PLAN.qgf"},
        {"/data/PLAN.DXF", 1, 0, 0x40, "PLAN_00.qgf"},
        {"/data/PLAN_03.DXF", 1, 0, 0x40, "PLAN_04.qgf"},
        {"/data/PLAN.DXF", 1, 0, 0x20, "00_PLAN.qgf"},
        {"/data/Versuchsreihe.gem", 1, 0, 0x40, "Versuchsreihe_00.qgf"},
        {"", 0, 0, 0x40, "*.QGF"},
        {"/data/PLAN.QGF", 1, 1, 0, "*.MTL"},
    };
    for (const auto& c : cases) {
        std::strcpy(d->fileName, c.file);
        d->hasFile = c.hasFile;
        graphPreferences().numberedNames = c.numbered;
        char out[kMaxPath];
        proposeSaveName(d, c.asTemplate, out);
        EXPECT_STREQ(out, c.proposed) << c.file << " " << c.numbered;
    }
}

TEST_F(GraphSaveTest, ASavedDocumentOpensAgainWithItsGroupsAndColourModel) {
    RectElement* a = addRect(0, 0, 1000, 1000, true, 50);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    addRect(0, 3000, 1000, 4000);
    groupTwo(&a->header, &b->header);
    deselectAll(d);
    d->colourModel = 1;
    const auto before = snapshot();
    save("ROUND.QGF");
    GraphDocument* loaded = open(dir.file("ROUND.QGF"));
    ASSERT_NE(loaded, nullptr);
    // Three rectangles and the record of the group itself make four.
    ASSERT_EQ(countRecords(loaded->elements, 1), 4);
    for (int32_t i = 1; i <= 4; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(loaded->elements, i));
        // Records are numbered from 1, the snapshot from 0.
        EXPECT_EQ(e->type, before[i - 1].type) << i;
        EXPECT_EQ(e->groupNumber, before[i - 1].groupNumber) << i;
        EXPECT_EQ(e->bounds.x, before[i - 1].bounds.x) << i;
        EXPECT_EQ(e->bounds.w, before[i - 1].bounds.w) << i;
    }
    EXPECT_EQ(countGroups(loaded->elements), 1);
    // The file's colour model stays, on the view as well.
    EXPECT_EQ(loaded->colourModel, 1);
    EXPECT_EQ(loaded->viewVgc->colorModel, 1);
    EXPECT_EQ(loaded->formatMarker, 1);
    EXPECT_EQ(loaded->hasFile, 1);
    EXPECT_EQ(std::string(loaded->fileName), dir.file("ROUND.QGF"));
    // A file that cannot be read opens no window and says so once.
    clearShownMessages();
    EXPECT_EQ(open(dir.write("BAD.QGF", "nonsense")), nullptr);
    EXPECT_EQ(shownMessageIds().size(), 1u);
}

TEST_F(GraphSaveTest, AUserSymbolFromAFileKeepsOnlyTheMembersAllTopLevel) {
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 1000);
    RectElement* c = addRect(0, 3000, 1000, 7000);
    GroupElement* inner = groupTwo(&a->header, &b->header);
    // The groups are nested: `inner` holds a and b, the outer one holds `inner` and c. The file
    // thus has five records, of which the symbol may keep three.
    groupTwo(&inner->header, &c->header);
    save("SYMBOL.QGF");
    // The current document is another one; it stays as it is.
    d->undoEnabled = 0;
    selectAll(d, 1);
    deleteSelection(d);
    // One selected rectangle is all the document holds, so a symbol element that strayed into it
    // would change the count or the selection.
    RectElement* mine = addRect(-5000, -5000, -4000, -4000);
    select(&mine->header);
    UserSymbol* symbol = loadUserSymbol(v, dir.file("SYMBOL.QGF").c_str());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(d->selectedCount, 1);
    EXPECT_EQ(symbol->count, 3);
    Rect expected{0, 0, 0, 0};
    for (int32_t i = 1; i <= symbol->count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(symbol->elements, i));
        EXPECT_EQ(e->type, elementtype::rectangle);
        EXPECT_EQ(e->groupNumber, 0);
        // The flags are compared as a whole: members are selected and carry no other flag.
        EXPECT_EQ(e->flags, elementflag::selected);
        extendRect(&expected, e->bounds);
    }
    EXPECT_EQ(countGroups(symbol->elements), 0);
    EXPECT_EQ(symbol->bounds.x, expected.x);
    EXPECT_EQ(symbol->bounds.y, expected.y);
    EXPECT_EQ(symbol->bounds.w, expected.w);
    EXPECT_EQ(symbol->bounds.h, expected.h);
    // Placed, it gives the three rectangles without disturbing the selection.
    ASSERT_EQ(placeUserSymbol(v, symbol, Rect{10000, 10000, 2000, 2000}, 0), 1);
    // The document's own rectangle plus the three placed ones.
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(d->selectedCount, 1);
    // Placing does not use up the symbol; the caller still has to free it.
    freeUserSymbol(symbol);
}

namespace {

// A stand-in row for chart parts (type 65): the group class, whose record
// chart parts share; what it reads becomes a chart part again.
int readChartPartStandIn(GraphStream* s, const ElementFileHeader* header) {
    if (!kGroupClass.readElement(s, header)) return 0;
    RecordList* list = s->document->elements;
    // A record just read is the last in the list, and as numbering starts at 1, the count is also
    // its number.
    static_cast<GraphElement*>(getRecord(list, countRecords(list, 0)))->type = elementtype::chartPart;
    return 1;
}

} // namespace

TEST_F(GraphSaveTest, AUserSymbolDropsChartPartsAndKeepsTheirMembers) {
    // Static because the class table is given its address, and a local row would be gone once the
    // test returns.
    static ElementClass chartPartRow = kGroupClass;
    chartPartRow.readElement = readChartPartStandIn;
    installElementClass(elementtype::chartPart, &chartPartRow);
    RectElement* a = addRect(0, 0, 1000, 1000);
    RectElement* b = addRect(3000, 0, 4000, 2000);
    addRect(-2000, 5000, -1000, 6000);
    GroupElement* part = groupTwo(&a->header, &b->header);
    // The group's record is relabelled before saving, so the file holds a chart part with two
    // members, next to one loose rectangle.
    part->header.type = elementtype::chartPart;
    deselectAll(d);
    save("PART.QGF");
    UserSymbol* symbol = loadUserSymbol(v, dir.file("PART.QGF").c_str());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->count, 3);
    for (int32_t i = 1; i <= symbol->count; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(symbol->elements, i));
        EXPECT_EQ(e->type, elementtype::rectangle) << i;
        EXPECT_EQ(e->groupNumber, 0) << i;
    }
    EXPECT_EQ(symbol->bounds.x, -2000);
    EXPECT_EQ(symbol->bounds.y, 0);
    // The width includes the last coordinate: from -2000 to 4000 it is 6001, so x + w gives 4001.
    // The height works the same way, from 0 to 6000.
    EXPECT_EQ(symbol->bounds.x + symbol->bounds.w, 4001);
    EXPECT_EQ(symbol->bounds.y + symbol->bounds.h, 6001);
    freeUserSymbol(symbol);
}

TEST_F(GraphSaveTest, OtherPicturesComeThroughTheGraphicsImport) {
    setGraphFileOps(&kPictures);
    UserSymbol* one = loadUserSymbol(v, dir.write("logo.bmp", "x").c_str());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->count, 1);
    EXPECT_EQ(one->bounds.x, 100);
    freeUserSymbol(one);
    UserSymbol* none = loadUserSymbol(v, dir.write("empty.bmp", "x").c_str());
    // A picture without elements still gives a symbol, an empty one that must be freed; null is
    // kept for a failed load.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(none->bounds.w, 0);
    freeUserSymbol(none);
    // Without the import nothing is read and the document is untouched.
    setGraphFileOps(nullptr);
    addRect(0, 0, 10, 10);
    EXPECT_EQ(loadUserSymbol(v, dir.write("logo2.bmp", "x").c_str()), nullptr);
    EXPECT_EQ(count(), 1);
}
