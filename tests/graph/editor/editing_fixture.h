// A shown graph window with the editor started (element kinds, the
// editor's table, the pointer tool's marks) and helpers that place
// rectangles and groups and find their points on the desktop.
#pragma once
#include <vector>

#include "framework/windows/undolist.h"
#include "graph/editor/grouping.h"
#include "graph/editor/hittest.h"
#include "graph/editor/selection.h"
#include "graph/editor/tools/editorstart.h"
#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/rectelement.h"
#include "graph/model/grapheditorops.h"
#include "graph/model/recordlist.h"
#include "graphics/transform.h"
#include "graphics/vgcdriver.h"
#include "tests/graphics/recording_driver.h"
#include "graph/model/elementgeometry.h"
#include "graph/model/elementtransform.h"
#include "platform/win/messages.h"
#include "graphwindow_fixture.h"

class EditingTest : public GraphWindowTest {
protected:
    void SetUp() override {
        GraphWindowTest::SetUp();
        initGraphEditor();
        frame = openNew();
        ASSERT_NE(frame, nullptr);
        d = doc(frame);
        v = view(frame);
        setSelectionMarkOps(d, &kPointerSelectionMarks);
        d->undoEnabled = 1;
        enableUndo(frame, 1);
        setUndoLimits(frame, 0, 1 << 30);
    }
    void TearDown() override {
        // Closed without the question about the changes, which a test answers
        // where it asks it.
        if (frame && graphDocumentOf(frame)) doc(frame)->modified = 0;
        if (frame) destroyWindow(frame);
        win::test::processPending();
        setGraphEditorOps(nullptr);
        clearElementClasses();
        GraphWindowTest::TearDown();
    }
    // A rectangle from corner to corner, outlined (line mode 1, width
    // `width`), filled when asked.
    RectElement* addRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool filled = false, int16_t width = 0,
                         const char* name = nullptr) {
        ElementLineAttr line{};
        line.width = width;
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = filled ? 1 : 0;
        const RectParams p{x1, y1, x2, y2, &line, &fill, name};
        return reinterpret_cast<RectElement*>(createElement(elementtype::rectangle, d, &p));
    }
    // A context on the recording driver in the printer's slot; `screen`
    // makes it answer as a screen context. Close it with closeRecordingVgc.
    Vgc* openRecordingVgc(bool screen) {
        registerVgcDriver(kDevicePrinter, &kRecordingDriver);
        Vgc* vgc = openVgc(kDevicePrinter, 0, nullptr, nullptr);
        if (!vgc) return nullptr;
        setVgcMapping(vgc, 0, 0, 25400, 25400);
        if (screen) vgc->kind = kDeviceScreen;
        recorder.clear();
        return vgc;
    }
    void closeRecordingVgc(Vgc* vgc) {
        vgc->kind = kDevicePrinter;
        closeVgc(vgc);
    }
    GraphElement* at(int32_t position) { return static_cast<GraphElement*>(getRecord(d->elements, position)); }
    RectElement* rectAt(int32_t position) { return reinterpret_cast<RectElement*>(at(position)); }
    int32_t count() { return countRecords(d->elements, 1); }
    // A document point in the view's client, y from the top.
    Point toDevice(int32_t x, int32_t y) {
        Point p{};
        d->viewVgc->toLogical.point(&d->viewVgc->toLogical, x, y, &p.x, &p.y);
        return p;
    }
    win::Point onDesktop(int32_t x, int32_t y) {
        const Point p = toDevice(x, y);
        return onView(v, p.x, p.y);
    }
    // Bounds of every element in list order, with type, flags and group.
    struct Snapshot {
        Rect bounds;
        uint8_t type;
        uint8_t flags;
        int16_t groupNumber;
        bool operator==(const Snapshot& o) const {
            return bounds.x == o.bounds.x && bounds.y == o.bounds.y && bounds.w == o.bounds.w &&
                   bounds.h == o.bounds.h && type == o.type && flags == o.flags && groupNumber == o.groupNumber;
        }
    };
    std::vector<Snapshot> snapshot() {
        std::vector<Snapshot> out;
        for (int32_t i = 1; i <= count(); ++i) {
            GraphElement* e = at(i);
            out.push_back({e->bounds, e->type, e->flags, e->groupNumber});
        }
        return out;
    }
    // The visible part of the page in document units, and its centre.
    Rect visibleDoc() {
        Rect r{};
        const Rect device = v->view;
        d->viewVgc->fromLogical.rect(&d->viewVgc->fromLogical, &device, &r);
        if (r.w < 0) {
            r.x += r.w;
            r.w = -r.w;
        }
        if (r.h < 0) {
            r.y += r.h;
            r.h = -r.h;
        }
        return r;
    }
    Point centre() {
        const Rect r = visibleDoc();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void select(GraphElement* e) { setElementSelected(d, e, 1); }
    // Groups the two rectangles (selected alone); the group element.
    GroupElement* groupTwo(GraphElement* a, GraphElement* b) {
        deselectAll(d);
        select(a);
        select(b);
        EXPECT_EQ(groupSelection(d), 1);
        return reinterpret_cast<GroupElement*>(at(count()));
    }
    QplWindow* frame = nullptr;
    GraphDocument* d = nullptr;
    QplWindow* v = nullptr;
};
