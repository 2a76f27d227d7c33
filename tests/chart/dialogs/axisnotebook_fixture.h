// The axis notebook played as the user meets it on the headless window
// system: a graph window with undo and a chart whose axes the steps edit,
// and the steps a script plays into the running notebook.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/notebookpages.h"
#include "platform/win/window.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/support/allocfail.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "text/textcontrol.h"

namespace axisnotebook_test {

using Step = std::function<void(QplForm*)>;

constexpr int16_t kXAxis = 1, kYAxis = 4, kRightAxis = 5;

inline QplForm* page(int16_t order) { return getAxisNotebookPage(order); }
inline void turnTo(int16_t order) { turnNotebookPage(getAxisNotebookForm(), axisbookitem::notebook, order); }

inline Step type(int16_t order, int16_t item, const std::string& text) {
    return [=](QplForm*) {
        turnTo(order);
        formsteps::typeInto(page(order), item, text);
    };
}
inline Step press(int16_t order, int16_t item) {
    return [=](QplForm*) {
        turnTo(order);
        formsteps::click(page(order), item);
    };
}
inline Step pick(int16_t order, int16_t list, int32_t entry) {
    return [=](QplForm*) {
        turnTo(order);
        formsteps::clickEntry(page(order), list, entry);
    };
}
inline Step look(std::function<void()> check) {
    return [check](QplForm*) { check(); };
}
inline Step ok() {
    return [](QplForm*) { formsteps::click(getAxisNotebookForm(), axisbookitem::ok); };
}
inline Step cancel() {
    return [](QplForm*) { formsteps::click(getAxisNotebookForm(), axisbookitem::cancel); };
}
// Esc pressed where the focus is: in a page's entry field after typing.
inline Step esc() {
    return [](QplForm*) { win::test::queueKey(win::vk::esc); };
}
inline std::string text(int16_t order, int16_t item) { return trimmedItemText(page(order), item); }
inline bool enabled(int16_t order, int16_t item) { return formsteps::enabled(page(order), item); }
inline bool checkedItem(int16_t order, int16_t item) { return isFormItemChecked(page(order), item) != 0; }

inline void setTokens(uint16_t* tokens, const char* pattern) { parseDateFormat(tokens, pattern); }

// What a page's code takes an item of its template for.
enum class ItemKind { check, radio, entry, list, button, text, rich };
struct TemplatePage {
    int templateIndex;
    int16_t lastItem;
    std::vector<std::pair<int16_t, ItemKind>> items;
};
// The template of "RSCAXIS" holds each item as the page's code takes it.
inline void expectTemplateItems(const TemplatePage& p) {
    SCOPED_TRACE(p.templateIndex);
    QplForm form{};
    ASSERT_EQ(openForm(&form, "RSCAXIS", p.templateIndex, nullptr, 0), 1);
    EXPECT_EQ(form.lastItem, p.lastItem);
    for (const auto& [id, kind] : p.items) {
        SCOPED_TRACE(id);
        const QplFormItem& it = form.items[id];
        const bool touch = (it.flags & itemflag::touchExit) != 0;
        switch (kind) {
            case ItemKind::check:
                EXPECT_EQ(itemKind(it), 18);
                EXPECT_EQ(it.flags & itemflag::radio, 0);
                EXPECT_TRUE(touch) << "the page hears every click";
                break;
            case ItemKind::radio:
                EXPECT_EQ(itemKind(it), 18);
                EXPECT_NE(it.flags & itemflag::radio, 0);
                EXPECT_TRUE(touch);
                break;
            case ItemKind::entry:
                EXPECT_EQ(itemSubkind(it), itemEntry);
                EXPECT_NE(it.flags & itemflag::editable, 0);
                break;
            case ItemKind::list: EXPECT_EQ(itemKind(it), 36); break;
            case ItemKind::button:
                EXPECT_EQ(itemSubkind(it), itemButton);
                EXPECT_NE(itemKind(it), 18);
                EXPECT_TRUE(touch || (it.flags & itemflag::exit));
                break;
            case ItemKind::text: EXPECT_EQ(itemSubkind(it), itemString); break;
            case ItemKind::rich: EXPECT_EQ(itemKind(it), kTextControlKind); break;
        }
    }
    EXPECT_EQ(itemKind(form.items[axisbookitem::notebook]) == itemKindNotebook, p.templateIndex == 7);
    closeForm(&form);
}

class AxisNotebook : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        registerControlKind(kTextControlKind, textControlHandler);
        d->unit = 1; // cm
        resetAxisDialogMemory();
        lastLinearStep() = 0;
        for (int16_t n : {kXAxis, kYAxis}) plain(axis(n));
    }
    void TearDown() override {
        resetAxisDialogMemory();
        failAllocation(0);
        ChartUndoTest::TearDown();
    }
    ChartAxis* axis(int16_t n) { return &chart->axes[n - 1]; }
    // A linear axis of numbers from 0 to 10 in 5 cm, its own step 1.
    static void plain(ChartAxis* a) {
        a->placement = a->placement ? a->placement : 1;
        a->minimum = 0;
        a->maximum = 10;
        a->majorStep = 1;
        a->length = 5;
        a->scaleTransform = 0;
        a->dateFlags = 0;
        a->flags &= ~(axisopt::automaticStep | axisopt::tickLists | axisopt::tickModes | axisopt::reversed);
        a->chainPrevious = a->chainNext = -1;
    }
    // Runs the notebook on axis n with the steps played into it; a notebook
    // still open after the last step fails the test and is cancelled.
    int16_t run(int16_t n, std::vector<Step> steps) {
        const size_t count = steps.size();
        steps.push_back([](QplForm*) {
            ADD_FAILURE() << "the notebook stayed open";
            formsteps::click(getAxisNotebookForm(), axisbookitem::cancel);
        });
        if (!win::classProc("qavo-test-script")) win::registerClass("qavo-test-script", scriptTickProc, 0, 0);
        DialogScript script;
        script.steps = std::move(steps);
        script.ticker = win::createWindow({.className = "qavo-test-script"});
        currentScript() = &script;
        win::startTimer(script.ticker, 1, 2);
        const int16_t result = editAxisProperties(frame, chart, n);
        win::stopTimer(script.ticker, 1);
        win::destroyWindow(script.ticker);
        currentScript() = nullptr;
        EXPECT_GE(script.next, count) << "steps left when the notebook ended";
        return result;
    }
};

} // namespace axisnotebook_test
