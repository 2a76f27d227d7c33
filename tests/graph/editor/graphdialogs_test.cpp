// The small dialogs of the graph window played by a script on their real
// forms: grid, position and size, alignment, multiple copies, replace with
// template, element attributes, colour model and the table of names (through
// a recorder in the table operations). What OK stores, what cancel keeps.
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editing_fixture.h"
#include "framework/files/palette.h"
#include "views/colourdialog.h"
#include "framework/windows/formitems.h"
#include "graph/editor/aligndialog.h"
#include "graph/editor/colourmodeldialog.h"
#include "graph/editor/elementattributes.h"
#include "graph/editor/elementnames.h"
#include "graph/editor/graphhandlers.h"
#include "graph/editor/graphtableops.h"
#include "graph/editor/griddialog.h"
#include "graph/editor/multicopydialog.h"
#include "graph/editor/multiplecopies.h"
#include "graph/editor/nametable.h"
#include "graph/editor/templatereplace.h"
#include "graph/editor/selectionflags.h"
#include "graph/editor/units.h"
#include "resources/stringids.h"
#include "table_recorder.h"
#include "tests/views/dialog_fixture.h"

namespace {

namespace griditem {
// Item numbers on the grid form. The six presets lie side by side from firstPreset, so items 3 to
// 8 are presets 0 to 5.
constexpr int16_t firstPreset = 3, step = 9, unitName = 10, snap = 11, fromStart = 12, ok = 13, cancel = 14;
} // namespace griditem
namespace positem {
// Item numbers on the position and size form, only those the tests read or type into.
constexpr int16_t x = 4, width = 12, height = 15, ok = 16, cancel = 17;
} // namespace positem
namespace alignitem {
// Only the two closing buttons are named here. The choices themselves are addressed by their
// alignmode values, which are also their item numbers.
constexpr int16_t ok = 14, cancel = 15;
} // namespace alignitem
namespace copyitem {
// Item numbers on the multiple copies form. The unit label, the switches and the colour choices
// have numbers of their own beside the fields.
constexpr int16_t count = 4, dx = 6, dy = 8, dxUnit = 9, angle = 13, aboutPoint = 15, pointX = 17, pointY = 20,
                  finalScale = 24, scaleLineWidth = 26, kept = 27, blend = 30, add = 31, swatch = 33, lineColour = 35,
                  ok = 37, cancel = 38;
} // namespace copyitem
namespace fititem {
// These item numbers are not the stored fit kinds: byHeight is item 2 but is stored as 1, and
// noScaling is item 3 but is stored as 8.
constexpr int16_t note = 1, byHeight = 2, noScaling = 3, byWidth = 4, stretch = 5, tilesX = 7, tilesY = 8, step = 9,
                  partial = 10, ok = 13, cancel = 14, fitBox = 17, whole = 18, smallerLast = 19;
} // namespace fititem
namespace attritem {
// newName is the field to type into, name the display of the present name, and rename the switch
// that decides whether the typed name counts.
constexpr int16_t locked = 2, notPrinted = 3, ok = 4, cancel = 5, hidden = 7, kind = 9, newName = 13, rename = 14,
                  name = 15;
} // namespace attritem
namespace nameitem {
// Switches of the name table's form. The sorted order without repeats is what the form offers when
// neither unsorted nor keepRepeated is pressed.
constexpr int16_t ok = 3, cancel = 4, unsorted = 5, keepRepeated = 6, kindColumn = 7, attributesColumn = 8;
} // namespace nameitem
namespace modelitem {
// The item number is not the stored model: item 4 is stored as 2 and item 5 as 3.
constexpr int16_t rgb = 2, hsv = 4, cmyk = 5, ok = 6, cancel = 7;
} // namespace modelitem

using Steps = std::vector<std::function<void(QplForm*)>>;

// Clicks a button through its window, so neither the pointer nor the button's place on the screen
// matters. Items drawn by the program, like the colour swatch, are clicked with queueClick
// instead.
void press(QplForm* form, int16_t item) { win::sendMessage(formItemWindow(form, item), win::bm::click, 0, 0); }
bool enabled(QplForm* form, int16_t item) { return win::isWindowEnabled(formItemWindow(form, item)); }
bool checked(QplForm* form, int16_t item) { return isFormItemChecked(form, item) != 0; }

// A reference to the recorder that the installed table operations fill. Assigning to it empties
// that recorder in place and does not bind the name to another one.
TableRecorder& tables = recordedTables();

// Plays the dialogs on their real forms. A script of steps acts on the open form while the call
// that opened it is still waiting, and the test checks the document or the parameters after that
// call has returned.
class GraphDialogsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // The script's timer class, registered anew with every window system.
        win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        // The alignment dialog remembers its last choice beyond a single run, so without this the
        // outcome would depend on which test ran before.
        resetKeptAlignChoice();
        tables = TableRecorder{};
        setGraphTableOps(&kTableRecorder);
        // User-drawn items paint through the screen driver, as the program's start-up sets up.
        setUserItemContextOps(&kItemContextOps);
    }
    // Takes the operations away and frees the stack of modal forms while the window system is
    // still there; the base class comes last.
    void TearDown() override {
        setUserItemContextOps(nullptr);
        setGraphTableOps(nullptr);
        freeModalStack();
        EditingTest::TearDown();
    }
    // The command returns only when its dialog has closed, so the last step has to close the form
    // with OK or cancel.
    void command(int16_t id, Steps steps) {
        runScripted(std::move(steps), [&] { return runGraphCommand(v, id); });
    }
    // A named rectangle, its name in the program's code page.
    GraphElement* addNamed(int32_t x, const char* name) {
        // A square of 5000 units on the line y = 0. With nullptr the element gets no name, which
        // the name tests use for elements that must be passed over.
        return &addRect(x, 0, x + 5000, 5000, false, 0, name)->header;
    }
};

// ---- grid ----

TEST_F(GraphDialogsTest, GridStepsOutsideTheLimitsAreCorrectedWithTheMessage) {
    // The stored step is in centimetres whatever unit was typed: with unit 0 a typed 2 becomes
    // 0.2, with unit 2 a typed 1 becomes 2.54. The bounds themselves, 5 and 0.005, are accepted
    // without a message.
    struct Case {
        int16_t unit;
        const char* typed;
        double stored; // centimetres
        bool message;
    } cases[] = {
        {1, "10", 5.0, true},     // above 5 cm: 5 cm
        {1, "0.001", 0.05, true}, // below 0.005 cm: ten times the bound
        {1, "5", 5.0, false},     {1, "0.005", 0.005, false}, {0, "2", 0.2, false}, // typed in millimetres
        {2, "1", 2.54, false},    {1, "abc", 0.05, true},                           // no number reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        d->unit = c.unit;
        // No case expects 0.5, so a result that matches must have been stored by the dialog in
        // this round.
        d->gridStepX = d->gridStepY = 0.5;
        // The recorder keeps messages until it is cleared, and the check below compares the whole
        // list.
        clearShownMessages();
        command(100, {[&](QplForm* f) {
                    setFormItemText(f, griditem::step, c.typed);
                    press(f, griditem::ok);
                }});
        EXPECT_DOUBLE_EQ(d->gridStepX, c.stored);
        // The form has a single step field, and its value goes to both directions.
        EXPECT_DOUBLE_EQ(d->gridStepY, c.stored);
        const std::vector<StringId> expected =
            c.message ? std::vector<StringId>{ids::grapheditor::gridStepCorrected} : std::vector<StringId>{};
        EXPECT_EQ(shownMessageIds(), expected);
    }
}

// Reads the presets and their marks in the first step, picks the last one, and checks in the next
// step that the step field has followed.
TEST_F(GraphDialogsTest, GridPresetsOfTheUnitAreOfferedAndTheCurrentOneMarked) {
    d->unit = 1;
    // Equal to the fourth preset, so exactly the mark at index 3 is expected.
    d->gridStepX = d->gridStepY = 0.5;
    d->snapToGrid = d->snapFromStart = 0;
    std::vector<std::string> labels;
    std::vector<bool> marks;
    command(100, {[&](QplForm* f) {
                      for (int16_t i = 0; i < 6; ++i) {
                          labels.push_back(trimmedItemText(f, static_cast<int16_t>(griditem::firstPreset + i)));
                          marks.push_back(checked(f, static_cast<int16_t>(griditem::firstPreset + i)));
                      }
                      EXPECT_EQ(trimmedItemText(f, griditem::step), "0.5");
                      EXPECT_EQ(trimmedItemText(f, griditem::unitName), "cm");
                      // Item 3 + 5 = 8, the last preset.
                      press(f, griditem::firstPreset + 5); // 2 cm
                  },
                  [&](QplForm* f) {
                      // The preset has been written into the step field, so OK reads 2 from there
                      // like a typed number.
                      EXPECT_EQ(trimmedItemText(f, griditem::step), "2");
                      press(f, griditem::snap);
                      press(f, griditem::fromStart);
                      press(f, griditem::ok);
                  }});
    EXPECT_EQ(labels, (std::vector<std::string>{"0.1 cm", "0.2 cm", "0.3 cm", "0.5 cm", "1 cm", "2 cm"}));
    EXPECT_EQ(marks, (std::vector<bool>{false, false, false, true, false, false}));
    // The chosen preset lies within the limits and is stored without the correction message.
    EXPECT_DOUBLE_EQ(d->gridStepX, 2.0);
    EXPECT_EQ(d->snapToGrid, 1);
    EXPECT_EQ(d->snapFromStart, 1);
    EXPECT_TRUE(shownMessageIds().empty());
}

// The typed 100 is far above the limit of 5 cm. Cancel must leave before the limits are checked,
// or the message would appear.
TEST_F(GraphDialogsTest, GridCancelKeepsStepSwitchesAndShowsNoMessage) {
    d->gridStepX = d->gridStepY = 0.5;
    d->snapToGrid = 0;
    command(100, {[&](QplForm* f) {
                setFormItemText(f, griditem::step, "100");
                press(f, griditem::snap);
                press(f, griditem::cancel);
            }});
    EXPECT_DOUBLE_EQ(d->gridStepX, 0.5);
    EXPECT_EQ(d->snapToGrid, 0);
    EXPECT_TRUE(shownMessageIds().empty());
}

// ---- position and size ----

class PositionSizeCommandTest : public GraphDialogsTest {
protected:
    void SetUp() override {
        GraphDialogsTest::SetUp();
        d->unit = 0; // mm: 1000 units show as 1
        // The position and size command is enabled only with the pointer tool and a selection.
        d->tool = 1;
        box = &addRect(10000, 20000, 11000, 30000)->header;
        // The bounds count both end units: from 10000 to 11000 is 1001 units. The tests below rest
        // on this extra unit.
        ASSERT_EQ(box->bounds.w, 1001);
        select(box);
        before = box->bounds;
        // Drops the steps from building the rectangle, so canUndoRedo afterwards speaks only of
        // what the dialog did.
        clearUndoList(frame);
    }
    GraphElement* box = nullptr;
    // The bounds as they were before the dialog opened.
    Rect before{};
};

// The form shows one unit less than the stored width, 1001 - 1 = 1000 units or 1 mm, and OK adds
// the unit again. If only one side did this, each OK on an untouched form would change the size by
// a unit.
TEST_F(PositionSizeCommandTest, AWidthOf1001UnitsShowsAs1000AndComesBackAs1001) {
    std::string width, height;
    command(113, {[&](QplForm* f) {
                width = trimmedItemText(f, positem::width);
                height = trimmedItemText(f, positem::height);
                press(f, positem::ok);
            }});
    EXPECT_EQ(width, "1");
    // The same rule for the height: 10001 units are shown as 10.
    EXPECT_EQ(height, "10");
    EXPECT_EQ(box->bounds.w, 1001);
    EXPECT_EQ(box->bounds.x, before.x);
    EXPECT_FALSE(canUndoRedo(frame, 1)) << "an unchanged rectangle records no step";
}

// Two rounds on one rectangle: the first types only a width, the second only a corner, and each
// must leave the other value alone.
TEST_F(PositionSizeCommandTest, ATypedWidthResizesAndATypedCornerMovesInOneStep) {
    command(113, {[&](QplForm* f) {
                setFormItemText(f, positem::width, "2");
                press(f, positem::ok);
            }});
    // 2 mm are 2000 units, plus the one that counts both ends.
    EXPECT_EQ(box->bounds.w, 2001);
    // The rectangle grows from its left edge, so a new width does not shift x.
    EXPECT_EQ(box->bounds.x, before.x);
    EXPECT_EQ(box->bounds.h, before.h);
    ASSERT_TRUE(canUndoRedo(frame, 1));
    std::string x;
    command(113, {[&](QplForm* f) {
                x = trimmedItemText(f, positem::x);
                // Adds 3 mm to the value shown rather than typing a fixed one, because the shown x
                // need not be the document coordinate. The expected move is 3000 units.
                const double moved = std::stod(x) + 3;
                setFormItemText(f, positem::x, std::to_string(moved).c_str());
                press(f, positem::ok);
            }});
    EXPECT_EQ(box->bounds.x, before.x + 3000);
    EXPECT_EQ(box->bounds.w, 2001) << "a move alone keeps the size";
}

TEST_F(PositionSizeCommandTest, CancelLeavesTheSelectionWhereItWas) {
    command(113, {[&](QplForm* f) {
                setFormItemText(f, positem::width, "7");
                press(f, positem::cancel);
            }});
    EXPECT_EQ(box->bounds.x, before.x);
    EXPECT_EQ(box->bounds.w, before.w);
    // Cancel must not leave an empty step behind either.
    EXPECT_FALSE(canUndoRedo(frame, 1));
}

// ---- alignment ----

TEST_F(GraphDialogsTest, AlignmentWithOneElementOffersOnlyCentringOnThePage) {
    select(&addRect(0, 0, 1000, 1000)->header);
    // The dialog decides by the document's count what to offer, so the count is set to exactly
    // one.
    d->selectedCount = 1;
    AlignParams choice{};
    const int16_t answer = runScripted(Steps{[&](QplForm* f) {
                                           // These choices relate elements to each other and make
                                           // no sense for one alone; centring on the page needs no
                                           // second element.
                                           for (int16_t item : {3, 4, 5, 6, 9, 10, 11, 12}) {
                                               SCOPED_TRACE(item);
                                               EXPECT_FALSE(enabled(f, item));
                                           }
                                           EXPECT_TRUE(enabled(f, alignmode::pageCentreX));
                                           EXPECT_TRUE(enabled(f, alignmode::pageCentreY));
                                           // With no choice kept from an earlier run, the form
                                           // opens on no change.
                                           EXPECT_TRUE(checked(f, alignmode::noChangeX));
                                           press(f, alignmode::pageCentreX);
                                           press(f, alignmode::pageCentreY);
                                           press(f, alignitem::ok);
                                       }},
                                       [&] { return alignDialog(d, &choice); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(choice.horizontal, alignmode::pageCentreX);
    EXPECT_EQ(choice.vertical, alignmode::pageCentreY);
}

// Three runs of the dialog in a row, joined by the kept choice: the first stores it, the second
// shows it and is cancelled, the third opens with one element only.
TEST_F(GraphDialogsTest, AlignmentKeepsItsChoicesButOneElementFallsBackToNoChange) {
    // Only the count matters to the dialog, so no elements are created for it.
    d->selectedCount = 3;
    AlignParams choice{};
    runScripted(Steps{[&](QplForm* f) {
                    EXPECT_TRUE(enabled(f, alignmode::left));
                    press(f, alignmode::left);
                    press(f, alignmode::top);
                    press(f, alignitem::ok);
                }},
                [&] { return alignDialog(d, &choice); });
    EXPECT_EQ(choice.horizontal, alignmode::left);
    EXPECT_EQ(choice.vertical, alignmode::top);
    // Shown again next time; cancel keeps both the kept choice and the caller's.
    AlignParams untouched{alignmode::right, alignmode::bottom};
    runScripted(Steps{[&](QplForm* f) {
                    EXPECT_TRUE(checked(f, alignmode::left));
                    EXPECT_TRUE(checked(f, alignmode::top));
                    // A choice that cancel has to throw away: afterwards the kept one is still
                    // left, and the caller's is still right.
                    press(f, alignmode::distributeX);
                    press(f, alignitem::cancel);
                }},
                [&] { return alignDialog(d, &untouched); });
    EXPECT_EQ(untouched.horizontal, alignmode::right);
    EXPECT_EQ(getKeptAlignChoice().horizontal, alignmode::left);
    // The kept choice, left and top, is not possible for one element, so the form marks no change
    // in both directions instead.
    d->selectedCount = 1;
    runScripted(Steps{[&](QplForm* f) {
                    EXPECT_TRUE(checked(f, alignmode::noChangeX));
                    EXPECT_TRUE(checked(f, alignmode::noChangeY));
                    press(f, alignitem::cancel);
                }},
                [&] { return alignDialog(d, &untouched); });
}

// ---- multiple copies ----

TEST_F(GraphDialogsTest, MultipleCopiesShowAndReadEveryValueInTheWindowsUnit) {
    // In millimetres 1000 units are shown as 1, so dx = 1000 appears as "1" and a typed -2.5 comes
    // back as -2500.
    d->unit = 0; // mm
    MultiCopyParams p{};
    p.count = 3;
    p.dx = 1000;
    // Angles are kept in tenths of a degree, so 150 is shown as 15.
    p.angleStep = 150;
    // The scale is a factor in the parameters and a percentage on the form: 0.5 is shown as 50,
    // and a typed 25 comes back as 0.25.
    p.finalScale = 0.5;
    std::string shown[4];
    const int16_t answer = runScripted(Steps{[&](QplForm* f) {
                                                 shown[0] = trimmedItemText(f, copyitem::count);
                                                 shown[1] = trimmedItemText(f, copyitem::dx);
                                                 shown[2] = trimmedItemText(f, copyitem::angle);
                                                 shown[3] = trimmedItemText(f, copyitem::finalScale);
                                                 EXPECT_EQ(trimmedItemText(f, copyitem::dxUnit), "mm");
                                                 EXPECT_FALSE(enabled(f, copyitem::pointX)) << "about the centre";
                                                 EXPECT_TRUE(checked(f, 29)) << "colour mode none";
                                                 setFormItemText(f, copyitem::count, "5");
                                                 setFormItemText(f, copyitem::dy, "-2.5");
                                                 // In tenths this is -123.9. Cutting toward zero
                                                 // gives -123, where rounding down would give -124.
                                                 setFormItemText(f, copyitem::angle, "-12.39");
                                                 setFormItemText(f, copyitem::finalScale, "25");
                                                 press(f, copyitem::aboutPoint);
                                             },
                                             [&](QplForm* f) {
                                                 // Choosing the point instead of the centre has
                                                 // opened its coordinate fields.
                                                 EXPECT_TRUE(enabled(f, copyitem::pointX));
                                                 setFormItemText(f, copyitem::pointX, "10");
                                                 setFormItemText(f, copyitem::pointY, "20");
                                                 // This switch and the next start out on, so one
                                                 // press turns each off and 0 is expected for both.
                                                 press(f, copyitem::scaleLineWidth);
                                                 press(f, copyitem::kept);
                                                 press(f, copyitem::add);
                                                 press(f, copyitem::lineColour);
                                                 press(f, copyitem::ok);
                                             }},
                                       [&] { return editMultipleCopies(v, &p); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(shown[0], "3");
    EXPECT_EQ(shown[1], "1");
    EXPECT_EQ(shown[2], "15");
    EXPECT_EQ(shown[3], "50");
    EXPECT_EQ(p.count, 5);
    // The field was not touched, so the value has gone to text and back without loss.
    EXPECT_EQ(p.dx, 1000);
    EXPECT_EQ(p.dy, -2500);
    EXPECT_EQ(p.angleStep, -123) << "tenths, truncated toward zero";
    EXPECT_DOUBLE_EQ(p.finalScale, 0.25);
    EXPECT_EQ(p.aboutCentre, 0);
    // The point is relative to the page corner.
    int32_t x = 0, y = 0;
    // The typed 10 and 20 mm are 1.0 and 2.0 cm here, converted by the same function that the
    // window uses for page positions.
    pageCmToDocPoint(d, 1.0, 2.0, &x, &y);
    EXPECT_EQ(p.centreX, x);
    EXPECT_EQ(p.centreY, y);
    EXPECT_EQ(p.scaleLineWidth, 0);
    EXPECT_EQ(p.keptFlag, 0);
    EXPECT_EQ(p.colourMode, copycolour::add);
    EXPECT_EQ(p.lineColour, 0);
    // Only the line colour was switched off; the fill colour keeps its default.
    EXPECT_EQ(p.fillColour, 1);
}

// Goes through two forms: the copies form opens the colour editor from its swatch, and after the
// editor has closed the last step runs on the copies form again.
TEST_F(GraphDialogsTest, MultipleCopiesSwatchIsBlackUntilAColourIsChosen) {
    initDefaultPalette();
    MultiCopyParams p{};
    // Starts as neither black nor red, so a step that never ran makes the checks below fail.
    gpi::Colour first = 1, after = 1;
    const int16_t answer =
        runScripted(Steps{[&](QplForm* f) {
                              // The mask keeps the three colour bytes of the pixel and drops what
                              // lies above them.
                              first = win::test::desktopPixel(itemCentre(f, copyitem::swatch)) & 0xFFFFFF;
                              press(f, copyitem::blend);
                              // The swatch is drawn by the program and opens the editor on a real
                              // click. The click is queued, so this step can end before the editor
                              // appears.
                              win::test::queueClick(itemCentre(f, copyitem::swatch));
                          },
                          // The colour editor: the red cell of the palette, then OK.
                          [&](QplForm* f) {
                              const QplFormItem& grid = f->items[colouritem::grid];
                              // The grid has 16 cells each way with a line between them, so the
                              // cells repeat every cw + 1 pixels. A width of 161 gives cw = 160 /
                              // 16 - 1 = 9 and a repeat of 10.
                              const int32_t cw = (grid.w - 1) / 16 - 1, ch = (grid.h - 1) / 16 - 1;
                              // The pixels left over by the division by 16 set where the first
                              // cell begins. This has to follow the way the editor lays out its
                              // grid, or the click lands in a neighbouring cell.
                              const int32_t x0 = ((grid.w - 1) % 16 + 1) / 2, y0 = (grid.h - 1) % 16 - 2;
                              // Aims at the middle of the cell in column 4, row 8. With a width of
                              // 161, x0 is 0 and the x position is 0 + 4 * 10 + 4 = 44.
                              win::test::queueClick(pointOfItem(f, colouritem::grid, x0 + 4 * (cw + 1) + cw / 2,
                                                                y0 + 8 * (ch + 1) + ch / 2));
                          },
                          [&](QplForm*) { win::test::queueKey(win::vk::enter); },
                          [&](QplForm* f) {
                              after = win::test::desktopPixel(itemCentre(f, copyitem::swatch)) & 0xFFFFFF;
                              press(f, copyitem::ok);
                          }},
                    [&] { return editMultipleCopies(v, &p); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(first, 0x000000u);
    EXPECT_EQ(after, 0xFF0000u);
    // The parameters hold the same red that the swatch shows, so display and result agree.
    EXPECT_EQ(p.colour.red, 255);
    EXPECT_EQ(p.colour.green, 0);
    EXPECT_EQ(p.colourMode, copycolour::blend);
}

TEST_F(GraphDialogsTest, MultipleCopiesCancelAndBadNumbersKeepTheParameters) {
    MultiCopyParams p{};
    p.dx = 1234;
    const int16_t cancelled = runScripted(Steps{[&](QplForm* f) {
                                              setFormItemText(f, copyitem::count, "9");
                                              press(f, copyitem::cancel);
                                          }},
                                          [&] { return editMultipleCopies(v, &p); });
    EXPECT_EQ(cancelled, 0);
    // The default count is 1; the typed 9 was dropped.
    EXPECT_EQ(p.count, 1);
    // Numbers beyond every limit are held inside them.
    runScripted(Steps{[&](QplForm* f) {
                    // Far outside the range of a 32-bit integer, so the number has to be limited
                    // while it is still a floating point value.
                    setFormItemText(f, copyitem::dx, "1e300");
                    setFormItemText(f, copyitem::angle, "1e9");
                    press(f, copyitem::ok);
                }},
                [&] { return editMultipleCopies(v, &p); });
    EXPECT_EQ(p.dx, kCoordinateLimit);
    // The largest value of a 16-bit integer, in tenths of a degree.
    EXPECT_EQ(p.angleStep, 32767);
}

// ---- replace with template ----

TEST_F(GraphDialogsTest, TemplateReplaceHandsBackWhatWasShownAndChosen) {
    // The fit kind is one bit out of 1, 2, 4, 8 and 16. The direction matters only for the tiles,
    // kind 16, where 0 is along x and 1 along y.
    struct Case {
        const char* what;
        int16_t fitKind, direction;
        int16_t press; // 0: OK at once
        int16_t fitKindOut, directionOut;
    } cases[] = {
        {"by height", 1, 0, 0, 1, 0},
        {"by width", 2, 0, 0, 2, 0},
        {"stretched", 4, 0, 0, 4, 0},
        {"no scaling", 8, 0, 0, 8, 0},
        {"tiles along y", 16, 1, 0, 16, 1},
        {"tiles along x chosen", 4, 0, fititem::tilesX, 16, 0},
        {"no scaling chosen", 16, 1, fititem::noScaling, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values the script does not touch; the checks after the run see that they come back as
        // they went in.
        int16_t fitKind = c.fitKind, direction = c.direction, noRemainder = 1, fitWhole = 0, step = 40;
        runScripted(Steps{[&](QplForm* f) {
                        if (c.press) press(f, c.press);
                        press(f, fititem::ok);
                    }},
                    [&] { return editTemplateReplace(&fitKind, &direction, &noRemainder, &fitWhole, &step, 0); });
        EXPECT_EQ(fitKind, c.fitKindOut);
        // Leaving the tiles for another kind also puts the direction back: the last case goes in
        // with 1 and comes out with 0.
        EXPECT_EQ(direction, c.directionOut);
        EXPECT_EQ(step, 40);
        EXPECT_EQ(noRemainder, 1);
        EXPECT_EQ(fitWhole, 0);
    }
}

TEST_F(GraphDialogsTest, TemplateReplaceEnablesByChoiceAndClampsTheStep) {
    // The fit kind also carries bits that disable single choices. They are input only: the value
    // handed back is the bare 16. The step 0 lies below the range and is shown as 1.
    int16_t fitKind = 16 | templatefit::noScalingOff | templatefit::tilesYOff, direction = 0, noRemainder = 1,
            fitWhole = 0, step = 0;
    std::string note, stepShown;
    runScripted(Steps{[&](QplForm* f) {
                          note = trimmedItemText(f, fititem::note);
                          stepShown = trimmedItemText(f, fititem::step);
                          EXPECT_TRUE(checked(f, fititem::tilesX));
                          // Disabled by its own bit, unlike byHeight below, which is disabled
                          // because the tiles are the present choice.
                          EXPECT_FALSE(enabled(f, fititem::noScaling));
                          EXPECT_FALSE(enabled(f, fititem::tilesY));
                          EXPECT_FALSE(enabled(f, fititem::byHeight)) << "fitting is not chosen";
                          EXPECT_TRUE(enabled(f, fititem::smallerLast));
                          // Choosing whole tiles sets fitWhole and clears noRemainder, and takes
                          // away the choice that only concerns partial tiles.
                          press(f, fititem::whole);
                      },
                      [&](QplForm* f) {
                          EXPECT_FALSE(enabled(f, fititem::smallerLast)) << "only with partial tiles";
                          setFormItemText(f, fititem::step, "500");
                          press(f, fititem::ok);
                      }},
                [&] { return editTemplateReplace(&fitKind, &direction, &noRemainder, &fitWhole, &step, 1); });
    EXPECT_EQ(note, getResString(ids::grapheditor::templateChartNote));
    EXPECT_EQ(stepShown, "1");
    // The typed 500 is held at the upper end of the range.
    EXPECT_EQ(step, 100);
    EXPECT_EQ(fitKind, 16);
    EXPECT_EQ(fitWhole, 1);
    EXPECT_EQ(noRemainder, 0);
    // Cancel changes nothing.
    int16_t kept = 2;
    // The answer 0 tells the caller that nothing was handed back, and kept still holds its old
    // kind.
    EXPECT_EQ(runScripted(Steps{[&](QplForm* f) {
                              press(f, fititem::tilesY);
                              press(f, fititem::cancel);
                          }},
                          [&] { return editTemplateReplace(&kept, &direction, &noRemainder, &fitWhole, &step, 0); }),
              0);
    EXPECT_EQ(kept, 2);
}

// ---- element attributes ----

TEST_F(GraphDialogsTest, ElementAttributesShowTheSelectionAndRenameItsUnlockedElements) {
    // Names in the program's code page: "Kreis ä" and "Maß".
    GraphElement* a = addNamed(0, "Kreis \x84");
    // The same name as a, so that the form has one common name to show.
    GraphElement* b = addNamed(10000, "Kreis \x84");
    // Without a name and locked below. It does not stop the form from showing the name of the
    // other two.
    GraphElement* c = addNamed(20000, nullptr);
    b->flags |= elementflag::hidden;
    c->flags |= elementflag::locked;
    select(a);
    select(b);
    select(c);
    ElementAttributeChoices choices{};
    const int16_t answer = runScripted(Steps{[&](QplForm* f) {
                                                 // One hidden element among the three is enough for
                                                 // the mark; the same holds for the locked one.
                                                 EXPECT_TRUE(checked(f, attritem::hidden));
                                                 EXPECT_TRUE(checked(f, attritem::locked));
                                                 EXPECT_FALSE(checked(f, attritem::notPrinted));
                                                 EXPECT_TRUE(enabled(f, attritem::hidden));
                                                 // The mask 0x10 | 0x40 lacks the bit 0x08 of the
                                                 // lock. The switch still shows the state but cannot
                                                 // be changed.
                                                 EXPECT_FALSE(enabled(f, attritem::locked)) << "not in the mask";
                                                 EXPECT_EQ(trimmedItemText(f, attritem::kind), "Rectangle");
                                                 EXPECT_EQ(trimmedItemText(f, attritem::name), "Kreis \x84");
                                                 EXPECT_FALSE(checked(f, attritem::rename));
                                                 press(f, attritem::hidden);
                                                 // Typing alone is meant to turn the rename switch
                                                 // on, so the script does not press it and looks in
                                                 // the next step.
                                                 setFormItemText(f, attritem::newName, "Ma\xE1");
                                             },
                                             [&](QplForm* f) {
                                                 EXPECT_TRUE(checked(f, attritem::rename)) << "editing the name";
                                                 press(f, attritem::ok);
                                             }},
                                       [&] { return editElementAttributes(d, 0x10 | 0x40, &choices); });
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(choices.hidden, 0);
    EXPECT_EQ(choices.locked, 1);
    // The mask comes back with the choices, so the caller can tell which attributes were open to
    // change. The lock is reported as 1 above although it is not in it.
    EXPECT_EQ(choices.mask, 0x50);
    EXPECT_EQ(choices.rename, 1);
    EXPECT_STREQ(choices.name, "Ma\xE1");
    // Cleared so that the check below shows the renaming itself marking the document as changed.
    d->modified = 0;
    EXPECT_EQ(renameSelectedElements(d, choices.name), 2) << "the locked one keeps its name";
    EXPECT_EQ(d->modified, 1);
    const auto names = collectNamedElements(d, true, true);
    // The third element has no name and is not collected.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].name, "Ma\xE1");
    EXPECT_EQ(names[1].name, "Ma\xE1");
    EXPECT_EQ(renameSelectedElements(d, "Ma\xE1"), 0) << "equal names are left alone";
}

TEST_F(GraphDialogsTest, ElementAttributesOfMixedKindsShowNoNameAndCancelHandsBackNothing) {
    GraphElement* a = addNamed(0, "eins");
    GraphElement* b = addNamed(10000, "zwei");
    // Grouping makes an element of another kind, so the selection below mixes a group and a
    // rectangle.
    GroupElement* g = groupTwo(a, b);
    select(addNamed(20000, "drei"));
    select(&g->header);
    ElementAttributeChoices choices{};
    // A value the dialog would not store by itself; still finding it after cancel proves that
    // choices was not written.
    choices.rename = 7;
    const int16_t answer =
        runScripted(Steps{[&](QplForm* f) {
                        EXPECT_EQ(trimmedItemText(f, attritem::kind), getResString(ids::grapheditor::mixedElements));
                        EXPECT_EQ(trimmedItemText(f, attritem::name), "");
                        // With mixed kinds there is no common name to show, so the name item is
                        // disabled as well as empty.
                        EXPECT_FALSE(enabled(f, attritem::name));
                        press(f, attritem::cancel);
                    }},
                    [&] { return editElementAttributes(d, 0x58, &choices); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(choices.rename, 7);
}

// ---- the commands, each one undo step ----

TEST_F(GraphDialogsTest, MultipleCopiesCommandCopiesWithTheKeptSettingsAndUndoes) {
    // The settings outlive a single run of the command, so they are reset here and again at the
    // end for the tests that follow.
    multiCopySettings = MultiCopyParams{};
    d->unit = 0; // mm: 1 shown is 1000 units
    // Filled, without an outline: its box is its corners.
    ElementLineAttr line{};
    line.packed = linebits::pack(0, 0, 1, 0);
    ElementFillAttr fill{};
    fill.kind = 1;
    const RectParams params{0, 0, 1200, 600, &line, &fill, nullptr};
    // The cast relies on RectElement beginning with its GraphElement header.
    auto* r = reinterpret_cast<RectElement*>(createElement(elementtype::rectangle, d, &params));
    // Any extent from a line width would make the bounds larger than the corners and spoil the
    // exact sizes expected below.
    ASSERT_EQ(r->header.extent, 0);
    select(&r->header);
    const Rect original = r->header.bounds;
    // Three copies, each 1 mm or 1000 units further right, the last one at half size.
    command(61, {[&](QplForm* f) {
                setFormItemText(f, copyitem::count, "3");
                setFormItemText(f, copyitem::dx, "1");
                setFormItemText(f, copyitem::dy, "0");
                setFormItemText(f, copyitem::finalScale, "50");
                press(f, copyitem::ok);
            }});
    EXPECT_EQ(multiCopySettings.count, 3) << "kept for the next run";
    ASSERT_EQ(count(), 4);
    // The size falls in equal steps to the final scale: copy j has the factor 1 - j * 0.5 / 3.
    // Widths are therefore 1000, 800 and 600, heights 500, 400 and 300.
    const double factors[] = {5.0 / 6.0, 2.0 / 3.0, 0.5};
    for (int j = 1; j <= 3; ++j) {
        SCOPED_TRACE(j);
        RectElement* copy = rectAt(j + 1);
        // It is the left edge that moves on by dx each time; the shrinking does not shift it.
        EXPECT_EQ(copy->xMin, 1000 * j);
        EXPECT_EQ(copy->xMax - copy->xMin, std::lround(1200 * factors[j - 1]));
        EXPECT_EQ(copy->yMax - copy->yMin, std::lround(600 * factors[j - 1]));
    }
    undoStep(frame);
    EXPECT_EQ(count(), 1) << "one step takes every copy away";
    EXPECT_EQ(rectAt(1)->header.bounds.x, original.x);
    EXPECT_EQ(rectAt(1)->header.bounds.w, original.w);
    redoStep(frame);
    ASSERT_EQ(count(), 4);
    // Redo brings back both place and size of the last copy: 3 * 1000 and 1200 * 0.5.
    EXPECT_EQ(rectAt(4)->xMin, 3000);
    EXPECT_EQ(rectAt(4)->xMax - rectAt(4)->xMin, 600);
    // Cancel: nothing copied, the settings stay.
    command(61, {[&](QplForm* f) {
                setFormItemText(f, copyitem::count, "9");
                press(f, copyitem::cancel);
            }});
    EXPECT_EQ(count(), 4);
    // The settings are stored only on OK, so the 9 typed before cancel is not kept for the next
    // run.
    EXPECT_EQ(multiCopySettings.count, 3);
    multiCopySettings = MultiCopyParams{};
}

TEST_F(GraphDialogsTest, AlignCommandCentresOneElementOnThePage) {
    RectElement* r = addRect(3000, 7000, 5000, 8000);
    select(&r->header);
    const Rect before = r->header.bounds;
    command(112, {[&](QplForm* f) {
                // The same limits for one element as in the dialog test above, now met through the
                // menu command.
                for (int16_t item : {alignmode::left, alignmode::right, alignmode::top, alignmode::distributeY})
                    EXPECT_FALSE(enabled(f, item)) << item;
                press(f, alignmode::pageCentreX);
                press(f, alignmode::pageCentreY);
                press(f, alignitem::ok);
            }});
    const Rect& b = rectAt(1)->header.bounds;
    // Half the width is added to the left edge to get the middle, which has to lie on x = 0.
    EXPECT_EQ(b.x + b.w / 2, 0) << "the page centre is the origin";
    EXPECT_EQ(b.y + b.h / 2, 0);
    EXPECT_EQ(b.w, before.w);
    // Both directions were changed by one OK and go back in one step.
    undoStep(frame);
    EXPECT_EQ(rectAt(1)->header.bounds.x, before.x);
    EXPECT_EQ(rectAt(1)->header.bounds.y, before.y);
}

TEST_F(GraphDialogsTest, AlignCommandLeftFollowsTheSelectedLockedElement) {
    addRect(1000, 0, 2000, 500);
    RectElement* locked = addRect(5000, 3000, 7000, 4000); // not the leftmost
    addRect(9000, 8000, 9500, 9000);
    for (int32_t i = 1; i <= 3; ++i) select(at(i));
    // Locked only after it has been selected; it then serves as the fixed reference while the
    // other two move to it.
    locked->header.flags |= elementflag::locked;
    // Read before the command, so the check also shows that the locked element itself did not
    // move.
    const int32_t reference = locked->header.bounds.x;
    const int32_t firstY = at(1)->bounds.y;
    command(112, {[&](QplForm* f) {
                press(f, alignmode::left);
                // Leaves the vertical places alone, which the check on firstY confirms.
                press(f, alignmode::noChangeY);
                press(f, alignitem::ok);
            }});
    // Without the lock, the left edge of the first element at 1000 would be the natural goal; here
    // all three stand at the locked one's.
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(at(i)->bounds.x, reference) << i;
    EXPECT_EQ(at(1)->bounds.y, firstY);
    undoStep(frame);
    EXPECT_EQ(at(1)->bounds.x, 1000);
    EXPECT_EQ(at(3)->bounds.x, 9000);
    redoStep(frame);
    EXPECT_EQ(at(3)->bounds.x, reference);
}

TEST_F(GraphDialogsTest, ElementAttributesCommandHidesAndRenamesInOneUndoStep) {
    // Names in the program's code page: "Kreis ä" and "Maß".
    GraphElement* a = addNamed(0, "Kreis \x84");
    // Without a name at first, so undo has to bring back the absence of a name as well as an old
    // one.
    GraphElement* b = addNamed(10000, nullptr);
    addNamed(20000, "frei"); // not selected
    select(a);
    select(b);
    // Building the elements may have recorded steps, so the test counts the difference and not the
    // total.
    const int32_t stepsBefore = countUndoSteps(frame);
    const int16_t answer = runScripted(Steps{[&](QplForm* f) {
                                                 EXPECT_TRUE(enabled(f, attritem::locked)) << "the menu's mask";
                                                 press(f, attritem::hidden);
                                                 setFormItemText(f, attritem::newName, "Ma\xE1");
                                             },
                                             [&](QplForm* f) { press(f, attritem::ok); }},
                                       [&] { return elementAttributesCommand(d, 0x58); });
    ASSERT_EQ(answer, 1);
    // Looks the element up by its place each time and not through a and b, so the checks hold even
    // if renaming or undoing puts another record there.
    auto nameAt = [&](int32_t i) { return readElementName(at(i)); };
    auto hidden = [&](int32_t i) { return (at(i)->flags & elementflag::hidden) != 0; };
    EXPECT_TRUE(hidden(1));
    EXPECT_TRUE(hidden(2));
    EXPECT_FALSE(hidden(3));
    EXPECT_EQ(nameAt(1), "Ma\xE1");
    EXPECT_EQ(nameAt(2), "Ma\xE1");
    EXPECT_EQ(nameAt(3), "frei");
    // Hiding and renaming both elements count as one step, so a single undo below takes all of it
    // back.
    EXPECT_EQ(countUndoSteps(frame), stepsBefore + 1);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoAttributes);
    undoStep(frame);
    EXPECT_FALSE(hidden(1));
    EXPECT_FALSE(hidden(2));
    EXPECT_EQ(nameAt(1), "Kreis \x84");
    // An empty string is what an element without a name reads as.
    EXPECT_EQ(nameAt(2), "");
    redoStep(frame);
    EXPECT_TRUE(hidden(2));
    EXPECT_EQ(nameAt(1), "Ma\xE1");
    EXPECT_EQ(nameAt(2), "Ma\xE1");
    // Cancel changes nothing and records nothing.
    const int32_t stepsNow = countUndoSteps(frame);
    // The hidden switch is pressed before cancel, so there is a change that has to be dropped.
    runScripted(Steps{[&](QplForm* f) {
                    press(f, attritem::hidden);
                    press(f, attritem::cancel);
                }},
                [&] { return elementAttributesCommand(d, 0x58); });
    EXPECT_TRUE(hidden(1));
    EXPECT_EQ(countUndoSteps(frame), stepsNow);
}

// The lock is applied before the renaming within the same call, so the new name no longer reaches
// the element.
TEST_F(GraphDialogsTest, RenamingAnElementLockedInTheSameStepLeavesItsName) {
    GraphElement* a = addNamed(0, "alt");
    select(a);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t renamed = -1;
    // Arguments of -1 leave their attribute alone and 1 sets it; here only the lock is set, with
    // its bit 0x08 in the mask. The call answers 1 for the lock although no element was renamed.
    EXPECT_EQ(setSelectionAttributes(d, -1, -1, 1, 0x08, "neu", &renamed), 1);
    EXPECT_EQ(renamed, 0);
    EXPECT_EQ(readElementName(at(1)), "alt");
    // Takes the lock off again, so that the second call can rename the element.
    undoStep(frame);
    EXPECT_FALSE(at(1)->flags & elementflag::locked);
    // No attribute and an empty mask: the renaming alone is enough for the answer 1.
    EXPECT_EQ(setSelectionAttributes(d, -1, -1, -1, 0, "neu", &renamed), 1);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(readElementName(at(1)), "neu");
}

// ---- colour model ----

TEST_F(GraphDialogsTest, ColourModelCommandSetsContextDocumentAndNewDocuments) {
    // Starts from a known model, with 0 shown as RGB on the form.
    d->viewVgc->colorModel = 0;
    d->viewVgc->colorModelOn = 0;
    d->modified = 0;
    command(88, {[&](QplForm* f) {
                EXPECT_TRUE(checked(f, modelitem::rgb));
                EXPECT_FALSE(enabled(f, modelitem::cmyk)) << "CMYK is not allowed on this context";
                press(f, modelitem::hsv);
                press(f, modelitem::ok);
            }});
    // One OK writes the model to three places: the context of the open view, the document, and the
    // preferences from which new documents take it.
    EXPECT_EQ(d->viewVgc->colorModel, 2);
    EXPECT_EQ(d->colourModel, 2);
    EXPECT_EQ(graphPreferences().colourModel, 2);
    EXPECT_EQ(d->modified, 1);
    d->modified = 0;
    command(88, {[&](QplForm* f) {
                press(f, modelitem::rgb);
                press(f, modelitem::cancel);
            }});
    EXPECT_EQ(d->colourModel, 2);
    // Cancel after pressing another model neither changes the document nor marks it as changed.
    EXPECT_EQ(d->modified, 0);
}

TEST_F(GraphDialogsTest, ColourModelOffersCmykWhenAllowed) {
    int16_t model = 1;
    // The second argument of editColorModel allows CMYK. The command test above found the same
    // item disabled.
    runScripted(Steps{[&](QplForm* f) {
                    EXPECT_TRUE(enabled(f, modelitem::cmyk));
                    press(f, modelitem::cmyk);
                    press(f, modelitem::ok);
                }},
                [&] { return editColorModel(&model, 1); });
    // The choice is handed back through the pointer as 3, not as its item number 5.
    EXPECT_EQ(model, 3);
}

// ---- table of names ----

TEST_F(GraphDialogsTest, NameTableBuildsNoTableWhenNoElementHasAName) {
    // Elements exist but have no names. The dialog still opens and OK is pressed, yet no table may
    // be opened.
    addNamed(0, nullptr);
    addNamed(10000, nullptr);
    command(122, {[&](QplForm* f) { press(f, nameitem::ok); }});
    EXPECT_EQ(tables.opened, 0);
    EXPECT_TRUE(tables.cells.empty());
}

// Six elements, one of them nameless and two with the same name, listed in three ways. The
// expected columns show which rows are dropped and in what order the rest follow.
TEST_F(GraphDialogsTest, NameTableRowsAreSortedAndRepeatedNamesWrittenOnce) {
    // Code page 850: "Zürich" (0x81), "Äpfel" (0x8E), "Bär" (0x84).
    addNamed(0, "Z\x81rich");
    addNamed(10000, "B\x84r");
    addNamed(20000, "\x8E"
                    "pfel");
    GraphElement* repeated = addNamed(30000, "B\x84r");
    addNamed(40000, nullptr);
    addNamed(50000, "apple");
    // A lock protects an element from changes only; its name is still listed.
    repeated->flags |= elementflag::locked;
    struct Case {
        const char* what;
        std::vector<int16_t> presses;
        // The order is by unsigned byte value: B is 0x42, Z 0x5A, a 0x61 and the first letter of
        // the last name 0x8E. With signed characters 0x8E would be negative and come first.
        std::vector<std::string> names; // line 0 is the title
    } cases[] = {
        {"sorted by bytes, once each",
         {},
         {"Name", "B\x84r", "Z\x81rich", "apple",
          "\x8E"
          "pfel"}},
        {"repeated names kept",
         {nameitem::keepRepeated},
         {"Name", "B\x84r", "B\x84r", "Z\x81rich", "apple",
          "\x8E"
          "pfel"}},
        {"in list order",
         {nameitem::unsorted},
         {"Name", "Z\x81rich", "B\x84r",
          "\x8E"
          "pfel",
          "B\x84r", "apple"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so opened counts this run alone and no cells remain from a longer
        // table.
        tables = TableRecorder{};
        command(122, {[&](QplForm* f) {
                    for (int16_t item : c.presses) press(f, item);
                    press(f, nameitem::ok);
                }});
        EXPECT_EQ(tables.opened, 1);
        // In list order the repeated name appears twice although keepRepeated was not pressed:
        // repeats are dropped only when sorting.
        EXPECT_EQ(tables.column(0), c.names);
        EXPECT_TRUE(tables.column(1).empty()) << "no kind column asked for";
        // The title counts as a line: 5 lines for the sorted table, 6 for each of the other two.
        EXPECT_EQ(tables.sizedLines, static_cast<int32_t>(c.names.size()));
        EXPECT_EQ(tables.sizedColumns, 1);
    }
}

TEST_F(GraphDialogsTest, NameTableAddsKindAndAttributeColumnsOnRequest) {
    GraphElement* locked = addNamed(0, "b");
    addNamed(10000, "a");
    // Two attributes at once, to see them joined in one cell.
    locked->flags |= elementflag::locked | elementflag::hidden;
    command(122, {[&](QplForm* f) {
                press(f, nameitem::unsorted);
                // In list order no repeats are dropped, so the switch for keeping them has nothing
                // to decide.
                EXPECT_FALSE(enabled(f, nameitem::keepRepeated));
                press(f, nameitem::kindColumn);
                press(f, nameitem::attributesColumn);
                press(f, nameitem::ok);
            }});
    ASSERT_EQ(tables.opened, 1);
    EXPECT_EQ(tables.column(0), (std::vector<std::string>{"Name", "b", "a"}));
    EXPECT_EQ(tables.column(1), (std::vector<std::string>{"Kind", "Rectangle", "Rectangle"}));
    // The element without attributes gets an empty cell, so the column has as many lines as the
    // other two.
    EXPECT_EQ(tables.column(2), (std::vector<std::string>{"Attributes", "locked, hidden", ""}));
    EXPECT_EQ(tables.sizedColumns, 3);
}

TEST_F(GraphDialogsTest, NameTableWithoutTableWindowsOrOnCancelBuildsNothing) {
    addNamed(0, "a");
    command(122, {[&](QplForm* f) { press(f, nameitem::cancel); }});
    EXPECT_EQ(tables.opened, 0);
    // Without the operations the command can still show its dialog, and OK simply leads to no
    // table.
    setGraphTableOps(nullptr);
    command(122, {[&](QplForm* f) { press(f, nameitem::ok); }});
    EXPECT_TRUE(tables.cells.empty());
    // With no operations installed, the cell and size functions answer 0 and do nothing, even for
    // a null table.
    EXPECT_EQ(setGraphTableCell(nullptr, 0, 0, "x"), 0);
    EXPECT_EQ(sizeGraphTable(nullptr, 1, 1), 0);
}

} // namespace
