// The title dialog of a chart played in a graph window that keeps undo: the
// angle in tenths, an emptied title, the three titles undone and redone
// together, Cancel and Esc, and the form on the default titles without
// angles and boxes.
#include "chart/dialogs/titledialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "chart/model/chartcopy.h"
#include "framework/base/ownedstring.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"
#include "text/textcontrol.h"

namespace titledialog_test {
namespace {

using Step = std::function<void(QplForm*)>;
namespace ti = titleitem;

Step typeText(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step click(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}

class TitleDialog : public ChartUndoTest {
protected:
    void SetUp() override {
        ChartUndoTest::SetUp();
        if (HasFatalFailure()) return;
        registerControlKind(kTextControlKind, textControlHandler);
        setTitles(true);
    }
    // Three titles, each drawn or not, at 0, 10 and 20 degrees.
    void setTitles(bool shown) {
        const char* texts[3] = {"First", "Second", "Third"};
        for (int i = 0; i < 3; ++i) {
            ChartTitle& t = chart->titles[i];
            freeMem(t.text);
            t.text = nullptr;
            ASSERT_EQ(cloneString(&t.text, texts[i], nullptr), 1);
            t.style.flags =
                static_cast<int16_t>(shown ? (t.style.flags | kTitleShown) : (t.style.flags & ~kTitleShown));
            t.style.angle = static_cast<int16_t>(100 * i);
        }
    }
    int16_t run(std::vector<Step> steps, int16_t partId = 20001) {
        return runScripted(std::move(steps), [&] { return editChartTitles(frame, chart, partId); });
    }
};

std::string titleText(const Chart* chart, int i) { return chart->titles[i].text ? chart->titles[i].text : "(null)"; }

TEST_F(TitleDialog, AngleIsKeptInTruncatedTenthsAndShownAgain) {
    ASSERT_EQ(run({typeText(ti::angle1, "12.37"), typeText(ti::angle3, "-45.99"), click(ti::ok)}), 1);
    EXPECT_EQ(chart->titles[0].style.angle, 123);
    EXPECT_EQ(chart->titles[1].style.angle, 100);
    EXPECT_EQ(chart->titles[2].style.angle, -459);
    std::string shown1, shown3;
    EXPECT_EQ(run({[&](QplForm* f) {
                       shown1 = formsteps::fieldText(f, ti::angle1);
                       shown3 = formsteps::fieldText(f, ti::angle3);
                   },
                   click(ti::cancel)}),
              0);
    EXPECT_EQ(shown1, "12.3");
    EXPECT_EQ(shown3, "-45.9");
}

// An emptied title is an empty text; whether it is drawn is its own switch.
TEST_F(TitleDialog, EmptiedTitleStaysEmptyWithItsShownSwitch) {
    for (bool shown : {true, false}) {
        restart();
        setTitles(shown);
        ASSERT_EQ(run({typeText(ti::text2, ""), click(ti::ok)}), 1);
        ASSERT_NE(chart->titles[1].text, nullptr);
        EXPECT_STREQ(chart->titles[1].text, "");
        EXPECT_EQ((chart->titles[1].style.flags & kTitleShown) != 0, shown);
        EXPECT_EQ(titleText(chart, 0), "First");
    }
}

// OK is one step that takes texts, styles, boxes and angles back together,
// and Cancel or Esc leave the chart and the undo list alone.
TEST_F(TitleDialog, OneUndoStepForAllThreeTitles) {
    const auto cancel = [&](Step leave) {
        return [this, leave] {
            return run({typeText(ti::text1, "Changed"), typeText(ti::angle2, "33"), click(ti::shown3), leave});
        };
    };
    const auto confirm = [&] {
        return run({typeText(ti::text1, "Changed"), typeText(ti::angle2, "33"), click(ti::shown3), click(ti::ok)});
    };
    expectDialogRule(frame, chart, cancel(click(ti::cancel)), confirm);
    expectDialogRule(frame, chart, cancel([](QplForm*) { win::test::queueKey(win::vk::esc); }), confirm);
    // Redo gives the edited titles again, byte for byte.
    const Bytes before = bytes();
    ASSERT_EQ(confirm(), 1);
    EXPECT_EQ(frontText(), ids::grapheditor::undoTitles);
    const Bytes after = bytes();
    EXPECT_EQ(titleText(chart, 0).find("Changed") != std::string::npos, true);
    EXPECT_EQ(chart->titles[1].style.angle, 330);
    EXPECT_EQ(chart->titles[2].style.flags & kTitleShown, 0);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
    EXPECT_EQ(titleText(chart, 0), "First");
    redoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), after), -1);
    undoStep(frame);
    EXPECT_EQ(firstDifference(bytes(), before), -1);
}

// OK alone leaves the chart byte for byte and the undo list as they were:
// titles of non-ASCII texts (code page 850), and a chart without titles,
// whose empty fields stay no titles.
TEST_F(TitleDialog, OkAloneRecordsNothing) {
    for (bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "no titles" : "titles");
        restart();
        setTitles(true);
        for (ChartTitle& t : chart->titles) {
            freeMem(t.text);
            t.text = nullptr;
            if (!absent) ASSERT_EQ(cloneString(&t.text, "L\x84nge \xE6m", nullptr), 1);
        }
        const Bytes before = bytes();
        const int32_t entries = undoEntries();
        ASSERT_EQ(run({click(ti::ok)}), 1);
        EXPECT_EQ(firstDifference(bytes(), before), -1);
        EXPECT_EQ(undoEntries(), entries) << "Undo offers a step that changes nothing";
        EXPECT_EQ(chart->titles[0].text == nullptr, absent);
    }
}

// Without undo the dialog writes the chart and records nothing.
TEST_F(TitleDialog, WithoutUndoTheChartTakesTheTitles) {
    d->undoEnabled = 0;
    ASSERT_EQ(run({typeText(ti::text3, "New third"), click(ti::ok)}), 1);
    EXPECT_NE(titleText(chart, 2).find("New third"), std::string::npos);
    EXPECT_EQ(undoEntries(), 0);
}

// The default titles: only the three texts can be used.
TEST_F(TitleDialog, DefaultTitlesOfferOnlyTheTexts) {
    char* texts[3] = {};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(setString(&texts[i], "Default"), 1);
    CharStyle styles[3] = {chart->titles[0].style.charStyle, chart->titles[1].style.charStyle,
                           chart->titles[2].style.charStyle};
    int16_t angles[3] = {kNoTitleAngle, kNoTitleAngle, kNoTitleAngle};
    std::vector<int16_t> enabled;
    const int16_t result = runScripted({[&](QplForm* f) {
                                            for (int16_t item = 1; item <= 31; ++item)
                                                if (formsteps::enabled(f, item)) enabled.push_back(item);
                                        },
                                        typeText(ti::text2, "Pressure"), click(ti::ok)},
                                       [&] { return runTitleForm(nullptr, texts, styles, angles, nullptr, 20001); });
    ASSERT_EQ(result, 1);
    for (int16_t item :
         {ti::angle1, ti::angle2, ti::angle3, ti::shown1, ti::shown2, ti::shown3, ti::fill1, ti::outline2, ti::size3})
        EXPECT_EQ(std::count(enabled.begin(), enabled.end(), item), 0) << item;
    for (int16_t item : {ti::text1, ti::text2, ti::text3, ti::ok, ti::cancel})
        EXPECT_EQ(std::count(enabled.begin(), enabled.end(), item), 1) << item;
    EXPECT_NE(std::string(texts[1]).find("Pressure"), std::string::npos);
    EXPECT_STREQ(texts[0], "Default");
    EXPECT_EQ(angles[1], kNoTitleAngle);
    for (char* t : texts) freeMem(t);
}

} // namespace
} // namespace titledialog_test
