/*
 * Checks that operations on graph elements are routed by the type byte through a table of class
 * rows, which hold one function pointer per operation. The test rows are filled with functions
 * that do no work but append an entry to the shared list calls, so a test can see which row
 * answered and how often. The dispatch tests run on a fixture that sets up the table and empties
 * calls; the remaining tests use the table directly and have to leave it cleared. Empty slots,
 * types without a row and null elements must not lead to a call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graph/model/elementclass.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/graphmodule.h"
#include "resources/stringids.h"

namespace {

// Which class answered which operation.
std::vector<std::string> calls;

// Adds an entry such as "rect.draw". The tests build the same text from the kind and the
// operation's name.
void note(const char* kind, const char* op) { calls.push_back(std::string(kind) + "." + op); }

// One full row per test kind, every slot recording its call. The kind name is
// the template argument so that the two rows are distinct functions.
template <int Kind>
struct Recorder {
    // A Kind other than 2 reports itself as "group", so a third kind would need its own name here
    // before its calls could be told apart.
    static const char* name() { return Kind == 2 ? "rect" : "group"; }
    // Returns null, since no element is needed to prove the call; the create entry in operations()
    // makes up for that.
    static GraphElement* create(GraphDocument*, const void*) {
        note(name(), "create");
        return nullptr;
    }
    static int destroy(GraphDocument*, GraphElement*) {
        note(name(), "destroy");
        return 1;
    }
    // Answers with the message number, so a test can check that it arrived unchanged.
    static int32_t handleMessage(GraphDocument*, int32_t m, GraphElement*, intptr_t) {
        note(name(), "handleMessage");
        return m;
    }
    static int getProperty(GraphElement*, int32_t, void*) {
        note(name(), "getProperty");
        return 1;
    }
    // Hands back the element it was given, as the other recorders that take and return an element
    // do; operations() tests for that same pointer.
    static GraphElement* setProperty(GraphDocument*, GraphElement* e, int32_t, const void*) {
        note(name(), "setProperty");
        return e;
    }
    static int startCreation(GraphDocument*, int16_t, int32_t, int32_t, int32_t) {
        note(name(), "startCreation");
        return 1;
    }
    static GraphElement* computeBounds(GraphDocument*, GraphElement* e) {
        note(name(), "computeBounds");
        return e;
    }
    static int draw(GraphDocument*, Vgc*, GraphElement*, const Rect*) {
        note(name(), "draw");
        return 1;
    }
    static GraphElement* copyOwnedData(GraphDocument*, GraphElement* e, int16_t) {
        note(name(), "copyOwnedData");
        return e;
    }
    static GraphElement* move(GraphDocument*, GraphElement* e, int32_t, int32_t) {
        note(name(), "move");
        return e;
    }
    static int transform(GraphDocument*, GraphElement*, const ElementTransform*) {
        note(name(), "transform");
        return 1;
    }
    static int16_t drawDragOutline(GraphDocument*, GraphElement*, int16_t, const void*) {
        note(name(), "drawDragOutline");
        return 1;
    }
    static int rotate(GraphDocument*, GraphElement*, const Rotation*) {
        note(name(), "rotate");
        return 1;
    }
    static int skew(GraphDocument*, GraphElement*, DistortParams*) {
        note(name(), "skew");
        return 1;
    }
    static int mirror(GraphDocument*, GraphElement*, int32_t, int32_t, int16_t) {
        note(name(), "mirror");
        return 1;
    }
    static int toPolyline(GraphDocument*, GraphElement**) {
        note(name(), "toPolyline");
        return 1;
    }
    static int hitTestEdge(GraphDocument*, GraphElement*, int32_t, int32_t, int32_t) {
        note(name(), "hitTestEdge");
        return 1;
    }
    static int findSnapPoint(GraphDocument*, GraphElement*, int32_t, Point*, int16_t*) {
        note(name(), "findSnapPoint");
        return 1;
    }
    static int addMenuEntries(GraphDocument*, GraphElement*, ContextMenuSpec*, int16_t) {
        note(name(), "addMenuEntries");
        return 1;
    }
    static int editProperties(GraphDocument*, GraphElement*, int32_t) {
        note(name(), "editProperties");
        return 1;
    }
    static int readElement(GraphStream*, const ElementFileHeader*) {
        note(name(), "readElement");
        return 1;
    }
    static int writeElement(GraphStream*, ElementFileHeader*, GraphElement*) {
        note(name(), "writeElement");
        return 1;
    }
    static int collectFonts(FontTable*, GraphElement*) {
        note(name(), "collectFonts");
        return 1;
    }

    // The row is static, so its address stays valid while the table points to it. Each slot must
    // hold the function of the same name, because the routing test compares the recorded name with
    // the operation called.
    static constexpr ElementClass row = {
        .create = create,
        .destroy = destroy,
        .handleMessage = handleMessage,
        .getProperty = getProperty,
        .setProperty = setProperty,
        .startCreation = startCreation,
        .computeBounds = computeBounds,
        .draw = draw,
        .copyOwnedData = copyOwnedData,
        .move = move,
        .transform = transform,
        .drawDragOutline = drawDragOutline,
        .rotate = rotate,
        .skew = skew,
        .mirror = mirror,
        .toPolyline = toPolyline,
        .hitTestEdge = hitTestEdge,
        .findSnapPoint = findSnapPoint,
        .addMenuEntries = addMenuEntries,
        .editProperties = editProperties,
        .readElement = readElement,
        .writeElement = writeElement,
        .collectFonts = collectFonts,
        .nameId = Kind == 2 ? ids::grapheditor::rectangle : ids::grapheditor::group,
    };
};

// A tool row: only a message handler and a creation tool, as the ellipse tool.
const ElementClass kToolRow = {
    .handleMessage = Recorder<2>::handleMessage,
    .startCreation = Recorder<2>::startCreation,
    .nameId = ids::grapheditor::ellipse,
};
// Every slot is null and nameId is zero. Installed, it stands for a class without operations; the
// table tests also use its address as a marker.
const ElementClass kEmptyRow = {};

struct Operation {
    // Must equal the name that the matching Recorder function notes.
    const char* op;
    // Calls the wrapper on an element of the given type; the answer as an integer.
    std::function<intptr_t(GraphElement*)> call;
};

// Each lambda turns its wrapper's answer into a number that is nonzero when a recorder answered.
// Documents, contexts and parameters can be null because the recorders do not read them. A new
// operation needs a Recorder function, its slot in row, an entry here and a higher count in the
// routing test.
std::vector<Operation> operations() {
    // The create entry sets the low bit, as the recorder's null would otherwise read as an
    // unanswered call. The toPolyline entry passes the address of the lambda's own parameter, so a
    // replaced pointer would not reach the caller.
    return {
        {"create", [](GraphElement* e) { return intptr_t(createElement(e->type, nullptr, nullptr) != nullptr) | 1; }},
        {"destroy", [](GraphElement* e) { return intptr_t(destroyElement(nullptr, e)); }},
        {"handleMessage", [](GraphElement* e) { return intptr_t(sendElementMessage(e->type, nullptr, 1, e, 0)); }},
        {"getProperty", [](GraphElement* e) { return intptr_t(getElementProperty(e, 1, nullptr)); }},
        {"setProperty", [](GraphElement* e) { return intptr_t(setElementProperty(nullptr, e, 1, nullptr) == e); }},
        {"startCreation", [](GraphElement* e) { return intptr_t(startElementCreation(e->type, nullptr, 0, 0, 0, 0)); }},
        {"computeBounds", [](GraphElement* e) { return intptr_t(computeElementBounds(nullptr, e) == e); }},
        {"draw", [](GraphElement* e) { return intptr_t(drawElement(nullptr, nullptr, e, nullptr)); }},
        {"copyOwnedData", [](GraphElement* e) { return intptr_t(copyElementOwnedData(nullptr, e, 0) == e); }},
        {"move", [](GraphElement* e) { return intptr_t(moveElement(nullptr, e, 1, 1) == e); }},
        {"transform", [](GraphElement* e) { return intptr_t(transformElement(nullptr, e, nullptr)); }},
        {"drawDragOutline", [](GraphElement* e) { return intptr_t(drawElementDragOutline(nullptr, e, 1, nullptr)); }},
        {"rotate", [](GraphElement* e) { return intptr_t(rotateElement(nullptr, e, nullptr)); }},
        {"skew", [](GraphElement* e) { return intptr_t(skewElement(nullptr, e, nullptr)); }},
        {"mirror", [](GraphElement* e) { return intptr_t(mirrorElement(nullptr, e, 0, 0, 0)); }},
        {"toPolyline", [](GraphElement* e) { return intptr_t(convertToPolyline(nullptr, &e)); }},
        {"hitTestEdge", [](GraphElement* e) { return intptr_t(hitTestElementEdge(nullptr, e, 1, 0, 0)); }},
        {"findSnapPoint",
         [](GraphElement* e) { return intptr_t(findElementSnapPoint(nullptr, e, 1, nullptr, nullptr)); }},
        {"addMenuEntries", [](GraphElement* e) { return intptr_t(addElementMenuEntries(nullptr, e, nullptr, 0)); }},
        {"editProperties", [](GraphElement* e) { return intptr_t(editElementProperties(nullptr, e, 0)); }},
        {"readElement", [](GraphElement* e) { return intptr_t(readElementOfType(e->type, nullptr, nullptr)); }},
        {"writeElement", [](GraphElement* e) { return intptr_t(writeElementRecord(nullptr, nullptr, e)); }},
        {"collectFonts", [](GraphElement* e) { return intptr_t(collectElementFonts(nullptr, e)); }},
    };
}

class ElementDispatch : public ::testing::Test {
protected:
    // The table is shared by the whole test program, so it is cleared before the rows go in. Types
    // 2 and 64 get full rows, 4 the tool row and 20 the empty one.
    void SetUp() override {
        clearElementClasses();
        installElementClass(2, &Recorder<2>::row);
        installElementClass(64, &Recorder<64>::row);
        installElementClass(4, &kToolRow);
        installElementClass(20, &kEmptyRow);
        calls.clear();
    }
    // Keeps these rows from turning up in later tests that use the table without this fixture.
    void TearDown() override { clearElementClasses(); }
};

} // namespace

TEST_F(ElementDispatch, EveryOperationReachesTheRowOfTheElementsType) {
    const auto ops = operations();
    // An operation dropped from the list would otherwise go untested without notice.
    ASSERT_EQ(ops.size(), 23u);
    for (uint8_t type : {uint8_t(2), uint8_t(64)}) {
        const char* kind = type == 2 ? "rect" : "group";
        for (const Operation& op : ops) {
            GraphElement element{};
            element.type = type;
            // Emptied before each operation, so that one entry proves the wrapper called one
            // function, once.
            calls.clear();
            EXPECT_NE(op.call(&element), 0) << op.op;
            // Stops the test on a wrong count, since calls[0] does not exist in an empty list.
            ASSERT_EQ(calls.size(), 1u) << op.op;
            EXPECT_EQ(calls[0], std::string(kind) + "." + op.op);
        }
    }
    // A class name is the string id from the row's nameId: rectangle for 2, group for 64.
    EXPECT_EQ(getElementClassName(2), 0x169500A3u);
    EXPECT_EQ(getElementClassName(64), 0x169500AFu);
}

// The three ways of having nothing to call must look the same to the caller. 255 is the largest
// value the type byte can hold.
TEST_F(ElementDispatch, EmptyRowsUnknownTypesAndEmptySlotsAnswerZero) {
    const auto ops = operations();
    // 20: an installed row with no operation; 30: no row; 100 and 255: beyond the table.
    for (uint8_t type : {uint8_t(20), uint8_t(30), uint8_t(100), uint8_t(255)}) {
        for (const Operation& op : ops) {
            GraphElement element{};
            element.type = type;
            intptr_t answer = op.call(&element);
            if (std::string(op.op) == "create") answer &= ~intptr_t(1);
            // A class without owned data needs no copy: the element is its own copy.
            if (std::string(op.op) == "copyOwnedData") continue;
            EXPECT_EQ(answer, 0) << int(type) << " " << op.op;
        }
        EXPECT_EQ(getElementClassName(type), 0u);
    }
    // No recorder is installed at these types, so an entry would mean that a call went to a wrong
    // row.
    EXPECT_TRUE(calls.empty());
    GraphElement element{};
    element.type = 100;
    // Null would not do as an answer here: in transferElement a null from copyOwnedData means that
    // the copy failed.
    EXPECT_EQ(copyElementOwnedData(nullptr, &element, 0), &element);
}

TEST_F(ElementDispatch, ToolRowOffersOnlyItsMessageHandlerAndCreationTool) {
    GraphElement element{};
    element.type = 4;
    // The type is passed on its own, so a message reaches the tool without an element.
    EXPECT_EQ(sendElementMessage(4, nullptr, 19, nullptr, 0), 19);
    EXPECT_EQ(startElementCreation(4, nullptr, 0, 10, 20, 5), 1);
    // The recording create returns null as well, so it is the list of calls below that shows
    // nothing was called.
    EXPECT_EQ(createElement(4, nullptr, nullptr), nullptr);
    EXPECT_EQ(drawElement(nullptr, nullptr, &element, nullptr), 0);
    // The entries say "rect" because the tool row borrows its functions from Recorder<2>.
    EXPECT_EQ(calls, (std::vector<std::string>{"rect.handleMessage", "rect.startCreation"}));
    EXPECT_EQ(getElementClassName(4), 0x169500A5u);
}

TEST_F(ElementDispatch, NullElementsAreRefused) {
    // The wrappers have to return before they read the type, which a null element does not have.
    EXPECT_EQ(drawElement(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(getElementProperty(nullptr, 1, nullptr), 0);
    GraphElement* none = nullptr;
    // Both the address passed in and the pointer stored there can be null, and each case must be
    // refused.
    EXPECT_EQ(convertToPolyline(nullptr, &none), 0);
    EXPECT_EQ(convertToPolyline(nullptr, nullptr), 0);
    EXPECT_TRUE(calls.empty());
}

TEST(ElementClasses, RowsBeyondTheTableCannotBeInstalled) {
    // 99 is the last index inside the table and 100 the first one beyond it; installing answers 1
    // or 0 accordingly.
    EXPECT_EQ(installElementClass(100, &kEmptyRow), 0);
    EXPECT_EQ(getElementClass(100), nullptr);
    EXPECT_EQ(installElementClass(99, &kEmptyRow), 1);
    EXPECT_EQ(getElementClass(99), &kEmptyRow);
    // There is no fixture here to remove the row afterwards.
    clearElementClasses();
    EXPECT_EQ(getElementClass(99), nullptr);
}

TEST(ElementClasses, ModuleStartFillsRowsGroupBeforeChartPart) {
    EXPECT_EQ(kElementClassOrder[0], 64);
    EXPECT_EQ(kElementClassOrder[1], 65);
    // Every shape, tool and group type appears once.
    int seen[100] = {};
    // A duplicate counts 2 and a missing type 0. The types index seen directly, so they must stay
    // below its 100 entries.
    for (uint8_t type : kElementClassOrder) ++seen[type];
    for (int type : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 64, 65}) EXPECT_EQ(seen[type], 1) << type;
    // A marker at an index that module start does not fill: it must survive initGraphModule, but
    // not exitGraphModule, which also removes rows that the start did not install.
    installElementClass(99, &kEmptyRow);
    EXPECT_EQ(initGraphModule(), 1);
    EXPECT_EQ(getElementClass(99), &kEmptyRow); // rows outside the order are left alone
    EXPECT_EQ(exitGraphModule(), 1);
    EXPECT_EQ(getElementClass(99), nullptr);
}
