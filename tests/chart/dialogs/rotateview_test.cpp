// The 3-D view dialog played on the headless window system: the items and
// what they do to the view, the handles dragged with the mouse, the numbers
// dialog, refused views, the one undo step of OK, the preview pictures and
// the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "chart/dialogs/rotateviewdialog.h"
#include "chart/dialogs/viewchange.h"
#include "chart/dialogs/viewpreview.h"
#include "chart/layout/chartprimitive.h"
#include "chart/layout/scene3dview.h"
#include "chart/layout/scene3dwork.h"
#include "framework/resources/formitem.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "graph/model/recordlist.h"
#include "graphics/drivers/drivers.h"
#include "graphics/transform.h"
#include "platform/win/controls.h"
#include "platform/win/input.h"
#include "platform/win/test.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/graphics/membitmap_context.h"
#include "tests/support/allocfail.h"
#include "tests/support/screenpicture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace rotateview_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ri = rotateitem;
namespace ni = viewnumberitem;

constexpr double kCm = 10000.0;
constexpr double kDegree = std::numbers::pi / 180;
constexpr int16_t kUnitCm = 1;

Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}
Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step look(std::function<void(QplForm*)> check) { return check; }
Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}
// The spin field set to `value` by one click on an arrow, as a user ends
// there.
Step spinTo(int16_t item, int32_t value) {
    return [item, value](QplForm* f) {
        const win::Hwnd h = formItemWindow(f, item);
        const auto limits = win::sendMessage(h, win::spbm::queryLimits, 0, 0);
        const int32_t lower = win::lowShort(limits);
        const bool up = value > lower;
        setFormItemInt(f, item, up ? value - 1 : value + 1);
        win::sendMessage(h, up ? win::spbm::spinUp : win::spbm::spinDown, 1, 0);
    };
}
// Picks the list entry of a projection.
Step project(int16_t projection) {
    return [projection](QplForm* f) { formsteps::clickEntry(f, ri::projections, projection); };
}
std::string text(QplForm* f, int16_t item) { return formsteps::fieldText(f, item); }
int32_t getListControlSelectionOf(QplForm* f) {
    return static_cast<int32_t>(
        win::sendMessage(formItemWindow(f, ri::projections), win::lm::querySelection, win::lit::first, 0));
}

// A preview item's geometry as the dialog lays it out.
struct PreviewGeometry {
    int32_t x, y, w, h;
};
PreviewGeometry previewOf(QplForm* f) {
    const QplFormItem& it = f->items[ri::preview];
    return {2, 0, it.w - 4, it.h - 6};
}

class RotateView : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        d->unit = kUnitCm;
        immediateRecalculation = 1;
        keptList = chart->primitives;
        // A box 4 cm wide, 6 cm high and 3 cm deep, seen at 15 and -30
        // degrees.
        setBox(ExtentBox{10000, 20000, 0, 50000, 80000, 30000});
        ChartView& v = chart->view;
        v.angles[0] = 15 * kDegree;
        v.angles[1] = -30 * kDegree;
        v.angles[2] = 0.25;
        eyeX(v) = 5 * kCm;
        eyeY(v) = 3 * kCm;
        eyeDistance(v) = 30 * kCm;
        lightPosition(v)[0] = 20 * kCm;
        lightPosition(v)[1] = 30 * kCm;
        lightPosition(v)[2] = 100 * kCm;
        shadingPercent(v) = 40;
        viewScale(v) = 1.25;
        secondPoint(v)[0] = 1;
        secondPoint(v)[1] = 2;
        secondPoint(v)[2] = 3;
        sceneProjection(v) = 0;
        shaded(true);
    }
    // Recomputed once after the test's own changes of the kind, as the
    // chart of a window is (the computation keeps the former kind).
    void settle() {
        updateCharts(frame, chart, nullptr, nullptr, 1);
        chartUndoComputed = 0;
    }
    void TearDown() override {
        failAllocation(0);
        ChartUndoTest::TearDown();
    }
    void setBox(const ExtentBox& box) {
        SceneWork* work = getSceneWork(chart);
        ASSERT_NE(work, nullptr);
        work->savedExtent = box;
    }
    void shaded(bool on) {
        chart->kindFlags = on ? (chart->kindFlags | scenekind::view3D) : (chart->kindFlags & ~scenekind::view3D);
        settle();
    }
    void pie() {
        chart->kindFlags |= scenekind::pie | scenekind::view3D;
        settle();
    }

    int16_t run(std::vector<Step> steps) {
        const int16_t result = runScripted(std::move(steps), [&] { return rotateViewDialog(frame, chart); });
        EXPECT_EQ(chart->primitives, keptList) << "the chart's own list is back";
        return result;
    }
    // OK after the steps: one undo step that undo and redo walk exactly.
    int16_t runOk(std::vector<Step> steps) {
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        const double angleZ = chart->view.angles[2];
        steps.push_back(click(ri::ok));
        chartUndoComputed = 0;
        const int16_t result = run(std::move(steps));
        if (result != 1) return result;
        EXPECT_EQ(undoEntries(), entries + 1) << "one step";
        EXPECT_EQ(frontText(), ids::grapheditor::undoView3D) << "the step is named by what it undoes";
        EXPECT_GE(chartUndoComputed, 1) << "the chart is recomputed";
        EXPECT_EQ(chart->view.angles[2], angleZ);
        EXPECT_EQ(viewScale(chart->view), 1.25);
        EXPECT_EQ(secondPoint(chart->view)[2], 3);
        const Bytes after = bytes();
        undoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), before), -1) << "undo gives the view back";
        redoStep(frame);
        EXPECT_EQ(firstDifference(bytes(), after), -1) << "redo gives the change back";
        return result;
    }
    double angleYDegrees() const { return chart->view.angles[1] / kDegree; }

    RecordList* keptList = nullptr;
};

// --- the items ----------------------------------------------------------------

TEST_F(RotateView, OpensWithTheChartsView) {
    run({look([](QplForm* f) {
             EXPECT_EQ(f->templateIndex, 0);
             EXPECT_EQ(getFormItemInt(f, ri::angleY), 120);
             EXPECT_EQ(getFormItemInt(f, ri::angleX), 15);
             EXPECT_EQ(getFormItemInt(f, ri::lightZ), 100);
             EXPECT_EQ(getFormItemInt(f, ri::shading), 40);
             EXPECT_EQ(text(f, ri::distance), "30");
             EXPECT_EQ(trimmedItemText(f, ri::unit), "cm");
             EXPECT_EQ(listTexts(f, ri::projections),
                       (std::vector<std::string>{"No projection", "Central projection", "Cabinet projection",
                                                 "Oblique projection"}));
         }),
         click(ri::cancel)});
}

// Item 7 shows 90 - angleY: 90 is 0 degrees, 0 is 90, 180 is -90. The
// unshaded box shows its back wall alone, which no turn about y refuses.
TEST_F(RotateView, ItemSevenTurnsAboutY) {
    shaded(false);
    chart->view.angles[0] = 0;
    for (auto [shown, angle] : {std::pair{90, 0.0}, std::pair{0, 90.0}, std::pair{180, -90.0}}) {
        ASSERT_EQ(runOk({spinTo(ri::angleY, shown)}), 1) << shown;
        EXPECT_NEAR(angleYDegrees(), angle, 1e-9) << shown;
    }
}

TEST_F(RotateView, ProjectionsBringTheirEyeAndAngles) {
    ASSERT_EQ(runOk({project(1)}), 1);
    ChartView& v = chart->view;
    EXPECT_EQ(sceneProjection(v), 1);
    EXPECT_EQ(eyeX(v), 2 * 40000.0) << "two scene widths";
    EXPECT_EQ(eyeY(v), 30000.0) << "half the scene height";
    EXPECT_EQ(eyeDistance(v), 40 * kCm);
    EXPECT_EQ(v.angles[0], 0);
    EXPECT_EQ(v.angles[1], 0);
    for (int16_t projection : {2, 3}) {
        ASSERT_EQ(runOk({project(projection)}), 1);
        EXPECT_EQ(sceneProjection(v), projection);
        EXPECT_EQ(eyeX(v), 10 * kCm);
        EXPECT_EQ(eyeY(v), 10 * kCm);
        EXPECT_EQ(eyeDistance(v), 20 * kCm);
        EXPECT_EQ(v.angles[0], 0);
        EXPECT_EQ(v.angles[1], 0);
    }
    ASSERT_EQ(runOk({project(0)}), 1);
    EXPECT_EQ(sceneProjection(v), 0);
    EXPECT_NEAR(v.angles[0] / kDegree, 15, 1e-9);
    EXPECT_NEAR(v.angles[1] / kDegree, -30, 1e-9);
}

// The central projection's eye height is half the scene height by integer
// division of drawing units.
TEST_F(RotateView, CentralEyeHeightIsAnIntegerHalf) {
    setBox(ExtentBox{0, 0, 0, 40001, 60001, 30000});
    ASSERT_EQ(runOk({project(1)}), 1);
    EXPECT_EQ(eyeX(chart->view), 80002.0);
    EXPECT_EQ(eyeY(chart->view), 30000.0);
}

TEST_F(RotateView, APieKeepsNoProjection) {
    pie();
    for (int16_t projection : {1, 2, 3}) {
        run({project(projection), look([](QplForm* f) { EXPECT_EQ(getListControlSelectionOf(f), 0); }), click(ri::ok)});
        EXPECT_EQ(sceneProjection(chart->view), 0) << projection;
    }
}

// A pie turns: its drum always turns half its wall away, and only a top
// seen from below refuses the view.
TEST_F(RotateView, APieTurnsWhileItsTopFacesTheViewer) {
    pie();
    ASSERT_EQ(runOk({spinTo(ri::angleX, 45), spinTo(ri::angleY, 60)}), 1);
    EXPECT_NEAR(chart->view.angles[0] / kDegree, 45, 1e-9);
    EXPECT_NEAR(angleYDegrees(), 30, 1e-9);
    run({click(ri::numbers), type(ni::angleX, "-30"), click(ni::ok),
         look([](QplForm* f) { EXPECT_EQ(getFormItemInt(f, ri::angleX), 45) << "a top seen from below"; }),
         click(ri::cancel)});
}

// A distance outside 1..640 cm gives the previous text back once the user
// leaves the field, changes another item or confirms; one inside is taken.
TEST_F(RotateView, TheEyeDistanceKeepsItsLimits) {
    run({type(ri::distance, "0.5"), spinTo(ri::shading, 41),
         look([](QplForm* f) { EXPECT_EQ(text(f, ri::distance), "30"); }), type(ri::distance, "700"),
         spinTo(ri::shading, 42), look([](QplForm* f) { EXPECT_EQ(text(f, ri::distance), "30"); }), click(ri::cancel)});
    EXPECT_EQ(eyeDistance(chart->view), 30 * kCm);
    // Leaving the field is enough: the focus moved elsewhere, no other item
    // changed.
    const Step leave = [](QplForm* f) {
        win::setFocus(formItemWindow(f, ri::angleX));
        win::test::processPending();
    };
    run({type(ri::distance, "0.5"), leave, look([](QplForm* f) { EXPECT_EQ(text(f, ri::distance), "30"); }),
         click(ri::cancel)});
    ASSERT_EQ(runOk({type(ri::distance, "12.5")}), 1);
    EXPECT_EQ(eyeDistance(chart->view), 12.5 * kCm);
    d->unit = 0; // millimetres
    ASSERT_EQ(runOk({look([](QplForm* f) {
                         EXPECT_EQ(text(f, ri::distance), "125");
                         EXPECT_EQ(trimmedItemText(f, ri::unit), "mm");
                     }),
                     type(ri::distance, "80")}),
              1);
    EXPECT_NEAR(eyeDistance(chart->view), 8 * kCm, 1e-6);
}

TEST_F(RotateView, LightHeightAndShadingAreTaken) {
    ASSERT_EQ(runOk({spinTo(ri::lightZ, 250), spinTo(ri::shading, 75), spinTo(ri::angleX, 20)}), 1);
    EXPECT_EQ(lightPosition(chart->view)[2], 250 * kCm);
    EXPECT_EQ(shadingPercent(chart->view), 75);
    EXPECT_NEAR(chart->view.angles[0] / kDegree, 20, 1e-9);
}

// --- the handles ----------------------------------------------------------------

// The eye handle 1.5 half-widths right of the centre of a scene 4 cm wide
// (h = 2 cm) gives eyeX = h + h * h = 6 cm; the state's own routine, on a
// preview of 200 x 200 pixels, where the placement is exact.
TEST_F(RotateView, TheEyeHandleExpandsBeyondTheHalfWidth) {
    ViewDialogState s;
    initViewState(&s, chart, 204, 246); // a preview of 200 x 240 pixels
    ASSERT_EQ(s.halfWidth, 2);
    ASSERT_EQ(s.halfHeight, 3);
    ASSERT_EQ(s.extent, 6);
    s.eye.box = Rect{2 + 150 - 8, 120 - 6, 16, 12}; // p = 3 cm: (3 + 6) * 200 / 12
    eyeFromHandle(&s);
    EXPECT_NEAR(s.eyeBlock[viewfield::eyeX], 6 * kCm, 1e-6);
    EXPECT_NEAR(s.eyeBlock[viewfield::eyeY], 0, 1e-6);
    // And back: the handle goes where the eye puts it.
    int32_t light[2] = {16, 12}, eye[2] = {16, 12};
    placeViewHandles(&s, light, eye);
    EXPECT_EQ(s.eye.box.x, 2 + 150 - 8);
    EXPECT_EQ(s.eye.box.y, 120 - 6);
    // Above the half height (3 cm) the offset grows with the square: a
    // handle 4 cm up is an eye 3 + 1 * 1 cm up.
    s.eye.box = Rect{2 + 100 - 8, 40 - 6, 16, 12};
    eyeFromHandle(&s);
    EXPECT_NEAR(s.eyeBlock[viewfield::eyeY], 4 * kCm, 1e-6);
    EXPECT_NEAR(s.eyeBlock[viewfield::eyeX], 0, 1e-6);
}

// Dragged by the mouse: the eye handle from the centre to 1.5 half-widths
// right of it.
TEST_F(RotateView, DraggingTheEyeHandleMovesTheEye) {
    eyeX(chart->view) = 0;
    eyeY(chart->view) = 0;
    ASSERT_EQ(runOk({look([](QplForm* f) {
                  const PreviewGeometry p = previewOf(f);
                  const double u = 6;
                  const int32_t fromX = p.x + static_cast<int32_t>(std::lround(u * p.w / (2 * u)));
                  const int32_t fromY = p.y + static_cast<int32_t>(std::lround(u * p.h / (2 * u)));
                  const int32_t toX = p.x + static_cast<int32_t>(std::lround((3 + u) * p.w / (2 * u)));
                  win::test::queueDrag(pointOfItem(f, ri::preview, fromX, fromY),
                                       pointOfItem(f, ri::preview, toX, fromY));
              })}),
              1);
    EXPECT_NEAR(eyeX(chart->view), 6 * kCm, 0.3 * kCm);
    EXPECT_NEAR(eyeY(chart->view), 0, 0.1 * kCm);
}

// The light handle dragged out of the preview stays inside, at its edge,
// and the light follows its centre there.
TEST_F(RotateView, TheLightHandleStaysInThePreview) {
    lightPosition(chart->view)[0] = 0;
    lightPosition(chart->view)[1] = 0;
    double expectedX = 0;
    ASSERT_EQ(runOk({look([&](QplForm* f) {
                  const PreviewGeometry p = previewOf(f);
                  const int32_t cx = p.x + p.w / 2, cy = p.y + p.h / 2;
                  win::test::queueDrag(pointOfItem(f, ri::preview, cx, cy), pointOfItem(f, ri::preview, p.w + 200, cy));
                  const auto* image = static_cast<const QplImageData*>(f->items[ri::lightImage].data);
                  const int32_t w = image->widthBytes * 8;
                  expectedX = (200.0 * (p.w - w + w / 2) / p.w - 100) * kCm;
              })}),
              1);
    EXPECT_NEAR(lightPosition(chart->view)[0], expectedX, 1e-6);
    EXPECT_GT(lightPosition(chart->view)[0], 90 * kCm);
    EXPECT_NEAR(lightPosition(chart->view)[1], 0, 1 * kCm);
}

// --- the numbers dialog ---------------------------------------------------------

// Under a parallel projection the eye is at least as high as the scene;
// values beyond their limits leave the old ones.
TEST_F(RotateView, TheNumbersDialogKeepsItsLimits) {
    ASSERT_EQ(runOk({click(ri::numbers), look([](QplForm* f) {
                         EXPECT_EQ(f->templateIndex, 1);
                         EXPECT_EQ(text(f, ni::angleX), "15.00");
                         EXPECT_EQ(text(f, ni::angleY), "120.00");
                         EXPECT_EQ(text(f, ni::eyeHeight), "6") << "eyeY 3 cm + half height 3 cm";
                         EXPECT_EQ(trimmedItemText(f, ni::sceneWidth), "4");
                         EXPECT_EQ(trimmedItemText(f, ni::sceneHeight), "6");
                         EXPECT_EQ(trimmedItemText(f, ni::sceneDepth), "3");
                     }),
                     type(ni::eyeHeight, "1"), type(ni::lightZ, "0"), type(ni::eyeX, "640"), type(ni::angleX, "20"),
                     click(ni::ok)}),
              1);
    ChartView& v = chart->view;
    EXPECT_EQ(eyeY(v), 3 * kCm) << "raised to the scene height (6 cm), less the half height";
    EXPECT_EQ(lightPosition(v)[2], 100 * kCm);
    EXPECT_EQ(eyeX(v), 5 * kCm);
    EXPECT_NEAR(v.angles[0] / kDegree, 20, 1e-9);
    ASSERT_EQ(runOk({click(ri::numbers), type(ni::lightZ, "640"), type(ni::lightX, "-12"), type(ni::distance, "50"),
                     click(ni::ok)}),
              1);
    EXPECT_EQ(lightPosition(v)[2], 100 * kCm);
    EXPECT_EQ(lightPosition(v)[0], -12 * kCm);
    EXPECT_EQ(eyeDistance(v), 50 * kCm);
}

TEST_F(RotateView, CancellingTheNumbersDialogChangesNothing) {
    run({click(ri::numbers), type(ni::angleX, "60"), click(ni::cancel),
         look([](QplForm* f) { EXPECT_EQ(getFormItemInt(f, ri::angleX), 15); }), click(ri::cancel)});
}

// --- refused views ---------------------------------------------------------------

// A turn that shows the floor of the box from below is refused: the
// previous angles come back into the items, and OK keeps them.
TEST_F(RotateView, AViewThatTurnsAFaceAwayIsRefused) {
    ASSERT_EQ(runOk({spinTo(ri::angleX, 30), spinTo(ri::angleY, 0), look([](QplForm* f) {
                         EXPECT_EQ(getFormItemInt(f, ri::angleY), 120);
                         EXPECT_EQ(getFormItemInt(f, ri::angleX), 30);
                     })}),
              1);
    EXPECT_NEAR(chart->view.angles[0] / kDegree, 30, 1e-9);
    EXPECT_NEAR(angleYDegrees(), -30, 1e-9);
}

// When even the restored view is refused (a mirrored scene, whose back
// wall turns away in both views), it is built once and the dialog goes on.
TEST_F(RotateView, ARefusedRestoredViewIsBuiltOnce) {
    shaded(false);
    setBox(ExtentBox{50000, 20000, 0, 10000, 80000, 30000});
    ViewDialogState s;
    initViewState(&s, chart, 204, 206);
    s.chart->primitives = nullptr;
    std::copy(s.angles, s.angles + 3, s.savedAngles);
    s.angles[0] = 40;
    EXPECT_EQ(rebuildViewPreview(&s, ri::angleX), 0);
    EXPECT_NEAR(s.angles[0], 15, 1e-9) << "the angles before the change";
    freeRecordList(chart->primitives);
    chart->primitives = keptList;
    run({spinTo(ri::angleX, 50), look([](QplForm* f) { EXPECT_EQ(getFormItemInt(f, ri::angleX), 15); }),
         click(ri::cancel)});
}

// --- the undo rule and the failures --------------------------------------------

TEST_F(RotateView, CancelAndEscChangeNothingAndOkIsOneStep) {
    expectDialogRule(
        frame, chart,
        [&] {
            return run({spinTo(ri::angleX, 30), click(ri::cancel)});
        },
        [&] {
            return run({spinTo(ri::angleX, 30), click(ri::ok)});
        });
    const Bytes before = bytes();
    const int32_t entries = undoEntries();
    EXPECT_EQ(run({spinTo(ri::shading, 10), esc()}), 0);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(undoEntries(), entries);
}

// OK on the view the dialog opened with, untouched or turned and turned
// back, changes nothing: the chart's bytes and the undo list as they were,
// no computation. It recorded a step that undid nothing (the user's first
// undo after it seemed not to work) and computed the chart again.
TEST_F(RotateView, OkOnTheViewItOpenedWithChangesNothing) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"untouched", {}},
        {"turned and turned back", {spinTo(ri::angleX, 30), spinTo(ri::angleX, 15)}},
        {"shading changed and changed back", {spinTo(ri::shading, 90), spinTo(ri::shading, 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        chartUndoComputed = 0;
        std::vector<Step> steps = c.steps;
        steps.push_back(click(ri::ok));
        EXPECT_EQ(run(std::move(steps)), 0);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(undoEntries(), entries);
        EXPECT_EQ(chartUndoComputed, 0);
    }
    // A change is still one step.
    EXPECT_EQ(runOk({spinTo(ri::angleX, 30)}), 1);
}

// Undo gives back every field of the change record.
TEST_F(RotateView, UndoRestoresEveryFieldOfTheRecord) {
    ViewChangeRecord before;
    initViewChange(&before, chart);
    ASSERT_EQ(runOk({project(3), spinTo(ri::shading, 90), spinTo(ri::lightZ, 7)}), 1);
    ViewChangeRecord after;
    initViewChange(&after, chart);
    EXPECT_NE(after.projection, before.projection);
    undoStep(frame);
    ViewChangeRecord undone;
    initViewChange(&undone, chart);
    EXPECT_EQ(std::memcmp(&undone.angleX, &before.angleX,
                          offsetof(ViewChangeRecord, projection) - offsetof(ViewChangeRecord, angleX)),
              0);
    EXPECT_EQ(undone.projection, before.projection);
}

// A refused change (no memory for its undo step, at any allocation of the
// commit) leaves the chart as it was, is not recomputed, and leaves the
// undo list as it was: the step before it still undoes.
TEST_F(RotateView, ARefusedChangeLeavesTheChartAndTheUndoList) {
    ASSERT_EQ(runOk({spinTo(ri::angleX, 20)}), 1);
    const Bytes before = bytes();
    ASSERT_EQ(undoEntries(), 1);
    int failures = 0;
    for (int32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        ViewChangeRecord record;
        initViewChange(&record, chart);
        record.angleX = 0.5;
        chartUndoComputed = 0;
        failAllocation(n);
        const int16_t applied = applyChartChange(frame, &record.head, 0);
        const bool failed = allocationFailed();
        failAllocation(0);
        // Past the allocations of the commit the change goes through (the
        // recomputation after it copes with its own failures).
        if (applied == 1) break;
        ASSERT_TRUE(failed);
        ++failures;
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(chartUndoComputed, 0);
        EXPECT_EQ(undoEntries(), 1);
    }
    // The step record and the undo list's own entry can both fail.
    EXPECT_GE(failures, 2);
    // The change that went through is one step over the first OK's, and
    // both undo.
    ASSERT_EQ(undoEntries(), 2);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    undoStep(frame);
    EXPECT_NE(firstDifference(bytes(), before), -1);
}

// --- the preview pictures -----------------------------------------------------

// The preview painted into a memory bitmap of one unit per pixel, against
// its golden picture (at most 0.1 % of the pixels off by more than 24 in a
// channel): the box shaded and plain, the pie's drum, each also after a
// handle was dragged. QAVO_UPDATE_GOLDEN=1 writes the pictures anew.
struct PreviewCase {
    const char* name;
    bool pie;
    bool shaded;
    int drag; // 0 none, 1 the light handle, 2 the eye handle
};
constexpr PreviewCase kPreviewCases[] = {
    {"box_shaded", false, true, 0},       {"box_plain", false, false, 0},     {"drum", true, true, 0},
    {"box_shaded_light", false, true, 1}, {"box_plain_eye", false, false, 2}, {"drum_light", true, true, 1},
};
constexpr int32_t kItemWidth = 260, kItemHeight = 206;

// The preview painted into a memory bitmap of one unit per pixel, its rows
// from the top: paint() false when the bitmap could not be read.
struct PreviewPainter {
    MemoryBitmapContext context;
    bool opened = false;
    PreviewPainter() {
        opened = context.open(kItemWidth, kItemHeight);
        if (opened) setVgcMapping(context.bitmap, 0, 0, 96, 96);
    }
    ~PreviewPainter() { context.close(); }
    bool paint(const ViewDialogState& s, const QplImageData* lightImage, const QplImageData* eyeImage,
               screenpicture::Picture* picture) {
        if (!opened) return false;
        paintViewPreview(context.bitmap, &s, lightImage, eyeImage, 0, 0);
        BitmapBits bits{};
        if (sendVgcEscape(context.bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) != 1) return false;
        *picture = screenpicture::Picture{kItemWidth, kItemHeight, {}};
        picture->pixels.resize(size_t(kItemWidth) * kItemHeight);
        const int32_t stride = (kItemWidth * 3 + 3) / 4 * 4;
        uint32_t* to = picture->pixels.data();
        for (int32_t y = 0; y < kItemHeight; ++y) {
            // The bitmap's rows run from the bottom.
            const uint8_t* p = bits.bits + size_t(kItemHeight - 1 - y) * size_t(stride);
            for (int32_t x = 0; x < kItemWidth; ++x, p += 3) *to++ = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
        sendVgcEscape(context.bitmap, kEscapeFreeBits, 0);
        return true;
    }
};

TEST_F(RotateView, PreviewPicturesMatchTheirGoldens) {
    registerGpiDrivers();
    QplForm form{};
    ASSERT_TRUE(openForm(&form, "RSCROT", 0, nullptr, 5));
    struct Closed {
        QplForm* form;
        ~Closed() { closeForm(form); }
    } closed{&form};
    setFormImage(&form, ri::lightImage, ColourRecord{255, 0, 0, 0}, nullptr);
    setFormImage(&form, ri::eyeImage, ColourRecord{0, 0, 255, 0}, nullptr);
    const auto* lightImage = static_cast<const QplImageData*>(form.items[ri::lightImage].data);
    const auto* eyeImage = static_cast<const QplImageData*>(form.items[ri::eyeImage].data);
    const int32_t lightSize[2] = {lightImage->widthBytes * 8, lightImage->height};
    const int32_t eyeSize[2] = {eyeImage->widthBytes * 8, eyeImage->height};
    for (const PreviewCase& c : kPreviewCases) {
        SCOPED_TRACE(c.name);
        chart->kindFlags &= ~(scenekind::pie | scenekind::view3D);
        if (c.pie) chart->kindFlags |= scenekind::pie;
        if (c.shaded) chart->kindFlags |= scenekind::view3D;
        ViewDialogState s;
        initViewState(&s, chart, kItemWidth, kItemHeight);
        chart->primitives = nullptr;
        int32_t light[2] = {lightSize[0], lightSize[1]}, eye[2] = {eyeSize[0], eyeSize[1]};
        rebuildViewPreview(&s, ri::angleX);
        placeViewHandles(&s, light, eye);
        if (c.drag == 1) {
            s.light.box.x -= 60;
            s.light.box.y += 40;
            lightFromHandle(&s);
            rebuildViewPreview(&s, ri::lightImage);
        } else if (c.drag == 2) {
            s.eye.box.x += 50;
            s.eye.box.y -= 30;
            eyeFromHandle(&s);
            rebuildViewPreview(&s, ri::eyeImage);
        }
        placeViewHandles(&s, light, eye);
        screenpicture::Picture picture;
        const bool painted = PreviewPainter{}.paint(s, lightImage, eyeImage, &picture);
        freeRecordList(chart->primitives);
        chart->primitives = keptList;
        ASSERT_TRUE(painted);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/rotateview_" + c.name + ".png";
        screenpicture::savePicture(picture, std::string(QAVO_BINARY_DIR) + "/rotateview_" + c.name + ".png");
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(picture, golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(picture, expected, 0, 0), 0.001);
        // The handles in their colours.
        const auto has = [&](uint32_t colour) {
            return std::count(picture.pixels.begin(), picture.pixels.end(), colour) > 10;
        };
        EXPECT_TRUE(has(0xFF0000)) << "a red light handle";
        EXPECT_TRUE(has(0x0000FF)) << "a blue eye handle";
    }
}

// The first pixels inside the preview's frame that are not white, as
// "(x, y)" texts; none when the picture keeps clear of the frame.
std::string paintAtTheFrame(const screenpicture::Picture& picture, const Rect& frame) {
    std::string out;
    const auto look = [&](int32_t x, int32_t y) {
        if (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] != 0xFFFFFF && out.size() < 80)
            out += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    const int32_t left = frame.x + 1, right = frame.x + frame.w - 2, top = frame.y + 1, bottom = frame.y + frame.h - 2;
    for (int32_t x = left; x <= right; ++x) {
        look(x, top);
        look(x, bottom);
    }
    for (int32_t y = top; y <= bottom; ++y) {
        look(left, y);
        look(right, y);
    }
    return out;
}

// The pixels inside the preview's frame that are not white.
int32_t paintedInside(const screenpicture::Picture& picture, const Rect& frame) {
    int32_t n = 0;
    for (int32_t y = frame.y + 1; y < frame.y + frame.h - 1; ++y)
        for (int32_t x = frame.x + 1; x < frame.x + frame.w - 1; ++x)
            if (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] != 0xFFFFFF) ++n;
    return n;
}

// The turned scene stays inside the preview's frame at every turn (item 7,
// 0 to 180) and tilt (item 8, 0 to 90) the dialog allows, in each
// projection with the eye it brings and with a near eye: a ribbon chart's
// box as a table of three columns makes it, one of many ribbons much deeper
// than it is wide or high, a flat wide one and a pie's drum. Nothing may
// touch the frame, where the picture would be cut.
TEST_F(RotateView, TheTurnedSceneStaysInsideThePreviewsFrame) {
    registerGpiDrivers();
    struct Scene {
        const char* name;
        ExtentBox box;
        bool pie;
    };
    const Scene scenes[] = {
        {"three ribbons", ExtentBox{0, 0, 0, 38375, 62000, 45000}, false},
        {"twelve ribbons", ExtentBox{0, 0, 0, 38375, 62000, 180000}, false},
        {"flat and wide", ExtentBox{-60000, -10000, 0, 60000, 10000, 20000}, false},
        {"pie", ExtentBox{0, 0, 0, 60000, 15000, 60000}, true},
    };
    struct Eye {
        int16_t projection;
        double distance; // in the scene's greatest reach from its centre; 0: the projection's own
    };
    const Eye eyes[] = {{0, 0}, {1, 0}, {1, 1.5}, {2, 0}, {3, 0}};
    int32_t views = 0;
    PreviewPainter painter;
    for (const Scene& scene : scenes) {
        setBox(scene.box);
        chart->kindFlags = (chart->kindFlags & ~scenekind::pie) | scenekind::view3D;
        if (scene.pie) chart->kindFlags |= scenekind::pie;
        for (const Eye& eye : eyes) {
            if (scene.pie && eye.projection != 0) continue;
            SCOPED_TRACE(std::string(scene.name) + ", projection " + std::to_string(eye.projection) +
                         (eye.distance > 0 ? ", a near eye" : ""));
            ViewDialogState s;
            initViewState(&s, chart, kItemWidth, kItemHeight);
            chart->primitives = nullptr;
            chooseProjection(&s, eye.projection);
            if (eye.distance > 0) {
                const ExtentBox& b = scene.box;
                const double halfX = (double(b.maxX) - b.minX) / 2, halfY = (double(b.maxY) - b.minY) / 2;
                const double reach = std::hypot(halfX, halfY, std::max(std::abs(b.minZ), std::abs(b.maxZ)));
                s.eyeBlock[viewfield::eyeDistance] = eye.distance * reach;
            }
            for (int32_t turn = 0; turn <= 180; turn += 30)
                for (int32_t tilt : {0, 20, 45, 70, 90}) {
                    std::copy(s.angles, s.angles + 3, s.savedAngles);
                    std::copy(s.eyeBlock, s.eyeBlock + 7, s.savedEye);
                    s.angles[0] = tilt;
                    s.angles[1] = 90 - turn;
                    rebuildViewPreview(&s, ri::angleX);
                    screenpicture::Picture picture;
                    ASSERT_TRUE(painter.paint(s, nullptr, nullptr, &picture));
                    ++views;
                    EXPECT_EQ(paintAtTheFrame(picture, s.preview), "")
                        << "turn " << turn << ", tilt " << tilt << " (shown: turn " << 90 - s.angles[1] << ", tilt "
                        << s.angles[0] << ")";
                    EXPECT_GT(paintedInside(picture, s.preview), 200) << "turn " << turn << ", tilt " << tilt;
                }
            freeRecordList(chart->primitives);
            chart->primitives = keptList;
        }
    }
    EXPECT_GT(views, 500);
}

TEST_F(RotateView, WithoutAChartNothingOpens) { EXPECT_EQ(rotateViewDialog(frame, nullptr), 0); }

} // namespace
} // namespace rotateview_test
