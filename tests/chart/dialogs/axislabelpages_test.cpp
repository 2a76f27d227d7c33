// The reference line, tick label and title pages of the axis notebook,
// played as the user meets them: what each stores into the axis, the box
// buttons that change only the working copy, the one undo step of all
// pages, and a write-back that runs out of memory.
#include <cstring>
#include <string>
#include <vector>

#include "chart/dialogs/axisnotebook.h"
#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/numberforms.h"
#include "chart/layout/dateunits.h"
#include "chart/model/chartcopy.h"
#include "framework/base/memory.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/axisnotebook_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "text/textformat.h"

namespace axisnotebook_test {
namespace {

namespace rl = reflineitem;
namespace tl = ticklabelitem;
namespace tt = axistitleitem;
constexpr int16_t kLines = axispage::referenceLines, kLabels = axispage::tickLabels, kTitle = axispage::title;

// Items of the box size dialog the box buttons open.
constexpr int16_t kBoxWidth = 6, kBoxOk = 9;

// The control's text, as markup in the default style.
std::string controlText(int16_t order, int16_t item) {
    TextFormat format{};
    char* text = nullptr;
    if (!getControlTextAlloc(page(order), item, &text, reinterpret_cast<intptr_t>(&format))) return "(none)";
    std::string s = text;
    freeMem(text);
    return s;
}
// Markup put into a text control in the style the page gave it.
void putControlText(int16_t order, int16_t item, const char* text, const CharStyle& style) {
    TextFormat format{};
    charStyleToFormat(&format, &style);
    setControlText(page(order), item, text, &format);
}

class AxisLabelPages : public AxisNotebook {
protected:
    void SetUp() override {
        AxisNotebook::SetUp();
        if (HasFatalFailure()) return;
        prepare();
    }
    // A fresh chart prepared as at the start.
    void fresh() {
        restart();
        plain(axis(kXAxis));
        plain(axis(kYAxis));
        prepare();
    }
    void prepare() {
        // Line 1 of the Y axis drawn at 2 with the label "Old", line 2 at 7
        // without a label; line 3 off.
        ChartAxis* y = axis(kYAxis);
        for (AxisMark& m : y->marks) {
            freeMem(m.text);
            m.text = nullptr;
            m.kind = 0;
        }
        y->marks[0].kind = 1;
        y->marks[0].position = 2;
        ASSERT_EQ(cloneString(&y->marks[0].text, "Old", nullptr), 1);
        y->marks[0].size1 = 2000;
        y->marks[1].kind = 1;
        y->marks[1].position = 7;
        y->marks[1].size1 = 5000;
        y->titleOption = 0;
        y->labelDivisor = 1;
        y->labels.style.charStyle.alignment = 2;
        y->labels2.style.charStyle.alignment = 2;
        y->labels.style.flags = y->labels2.style.flags = 0;
        y->flags &= ~(axisopt::titleFromColumns | axisopt::secondary | axisopt::mirroredAlignment);
    }
    void makeDateAxis(ChartAxis* a) {
        a->dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
        setTokens(a->dateTokens, "DD.MM.YYYY");
        DateValue low = 0, high = 0;
        parseDateText(a->dateTokens, "01.01.1997", low, 0);
        parseDateText(a->dateTokens, "01.01.1998", high, 0);
        a->minimum = low;
        a->maximum = high;
        a->majorStep = 30;
    }
};

// The label angle is typed in degrees and kept in tenths, truncated; more
// than a full turn either way is 0.
TEST_F(AxisLabelPages, TheReferenceLabelAngleIsKeptInTenths) {
    struct Case {
        const char* typed;
        int16_t stored;
    };
    for (const Case c : {Case{"400", 0}, Case{"-360", -3600}, Case{"12.37", 123}, Case{"-360.1", 0}}) {
        SCOPED_TRACE(c.typed);
        fresh();
        bool angleOffered = true;
        EXPECT_NE(run(kYAxis, {look([&] { angleOffered = enabled(kLines, rl::angle); }), press(kLines, rl::turned),
                               type(kLines, rl::angle, c.typed), ok()}),
                  0);
        EXPECT_FALSE(angleOffered) << "the angle of a label that is not turned";
        EXPECT_EQ(axis(kYAxis)->marks[0].style.angle, c.stored);
        EXPECT_EQ(axis(kYAxis)->marks[0].option, 1);
    }
}

// The page stores into the line it shows on every event: line 1 edited,
// line 2 shown and edited, line 1 shown again is line 1 as it was left.
TEST_F(AxisLabelPages, EachReferenceLineKeepsWhatWasTypedIntoIt) {
    std::string second, firstAgain, labelAgain;
    EXPECT_NE(run(kYAxis, {type(kLines, rl::value, "3.5"), type(kLines, rl::labelText, "Grenzwert \x84"),
                           press(kLines, rl::line2), look([&] { second = text(kLines, rl::value); }),
                           type(kLines, rl::value, "8"), press(kLines, rl::line1), look([&] {
                               firstAgain = text(kLines, rl::value);
                               labelAgain = controlText(kLines, rl::labelText);
                           }),
                           ok()}),
              0);
    EXPECT_EQ(second, "7");
    EXPECT_EQ(firstAgain, "3.5");
    EXPECT_NE(labelAgain.find("Grenzwert \x84"), std::string::npos) << labelAgain;
    const ChartAxis* y = axis(kYAxis);
    EXPECT_EQ(y->marks[0].position, 3.5);
    ASSERT_NE(y->marks[0].text, nullptr);
    EXPECT_NE(std::string(y->marks[0].text).find("Grenzwert \x84"), std::string::npos);
    EXPECT_EQ(y->marks[1].position, 8.0);
    EXPECT_EQ(y->marks[1].size1, 5000) << "line 2's own gap";
    EXPECT_EQ(y->marks[2].kind, 0);
}

// A line that is switched off keeps its old label: the text control is not
// read while the line is off, and it shows no text.
TEST_F(AxisLabelPages, ALineSwitchedOffKeepsItsOldLabel) {
    std::string shownWhileOff = "?";
    const CharStyle style = axis(kYAxis)->marks[0].style.charStyle;
    EXPECT_NE(run(kYAxis, {press(kLines, rl::shown), press(kLines, rl::line2), press(kLines, rl::line1), look([&] {
                               shownWhileOff = controlText(kLines, rl::labelText);
                               putControlText(kLines, rl::labelText, "New", style);
                               storeReferenceLine(notebookOf(page(kLines)), 0, false);
                           }),
                           ok()}),
              0);
    EXPECT_EQ(shownWhileOff, "");
    EXPECT_EQ(axis(kYAxis)->marks[0].kind, 0);
    ASSERT_NE(axis(kYAxis)->marks[0].text, nullptr);
    EXPECT_STREQ(axis(kYAxis)->marks[0].text, "Old");
    // Switched on, the same store takes the text.
    EXPECT_NE(run(kYAxis, {press(kLines, rl::shown), look([&] {
                               putControlText(kLines, rl::labelText, "New", style);
                               storeReferenceLine(notebookOf(page(kLines)), 0, false);
                           }),
                           ok()}),
              0);
    ASSERT_NE(axis(kYAxis)->marks[0].text, nullptr);
    EXPECT_NE(std::string(axis(kYAxis)->marks[0].text).find("New"), std::string::npos);
}

// On a date axis the value is a date in the axis's value format, and shows
// as that date, as typed, when the notebook opens again.
TEST_F(AxisLabelPages, AReferenceValueOnADateAxisIsADate) {
    for (const char* format : {"DD.MM.YYYY", "YYYY-MM-DD", "MM/DD/YYYY"}) {
        SCOPED_TRACE(format);
        fresh();
        makeDateAxis(axis(kYAxis));
        setTokens(axis(kYAxis)->dateTokens, format);
        DateValue expected = 0, march = 0;
        std::string typed;
        DateToken german[16];
        parseDateFormat(german, "DD.MM.YYYY");
        ASSERT_EQ(parseDateText(german, "01.03.1997", march, 0), 1);
        formatCalendarValue(axis(kYAxis)->dateTokens, march, typed, 1);
        ASSERT_EQ(parseDateText(axis(kYAxis)->dateTokens, typed.c_str(), expected, 0), 1);
        ASSERT_EQ(expected, march);
        EXPECT_NE(run(kYAxis, {type(kLines, rl::value, typed), ok()}), 0);
        EXPECT_EQ(axis(kYAxis)->marks[0].position, expected);
        std::string again;
        run(kYAxis, {press(kLines, rl::line1), look([&] { again = text(kLines, rl::value); }), cancel()});
        EXPECT_EQ(again, typed);
    }
}

// The second set like the first: a copy of the first set's style, its own
// angle and every-n switches its own.
TEST_F(AxisLabelPages, TheSecondSetTakesTheFirstSetsStyleButKeepsItsOwnSwitches) {
    axisDialogMemory().secondSetLikeFirst = 0;
    ChartAxis* y = axis(kYAxis);
    y->labels.decimals = 3;
    y->labels.style.charStyle.size = 14000;
    y->labels.style.flags = 0x4 | 0x2;
    y->labels.style.angle = 450;
    y->labels2.decimals = 1;
    y->labels2.style.charStyle.size = 8000;
    y->labels2.style.flags = 0x4;
    bool offeredForFirst = true;
    EXPECT_NE(run(kYAxis, {look([&] { offeredForFirst = enabled(kLabels, tl::likeFirst); }),
                           press(kLabels, tl::secondSet), press(kLabels, tl::likeFirst), ok()}),
              0);
    EXPECT_FALSE(offeredForFirst);
    y = axis(kYAxis);
    EXPECT_EQ(y->labels2.decimals, 3);
    EXPECT_EQ(y->labels2.style.charStyle.size, 14000);
    EXPECT_EQ(y->labels2.style.angle, 450);
    EXPECT_EQ(y->labels2.style.flags & 0x6, 0x4) << "the second set's own angle and every-n bits";
    EXPECT_EQ(y->labels.style.flags & 0x6, 0x6);
    EXPECT_EQ(axisDialogMemory().secondSetLikeFirst, 1);
    EXPECT_EQ(axisDialogMemory().labelSetShown, 0) << "the second set opens next";
}

// On a secondary axis the first character of the prefix sets both sets
// upright at their own angle and centred and unchecks the automatic
// placement; deleting the text checks it again.
TEST_F(AxisLabelPages, AFirstPrefixCharacterOnASecondaryAxisSetsTheLabelsUpright) {
    ChartAxis* y = axis(kYAxis);
    y->flags |= axisopt::secondary;
    y->labels.style.angle = 300;
    y->labels2.style.angle = 600;
    y->labels.style.charStyle.alignment = 1;
    bool autoAfterTyping = true, autoAfterDeleting = false, farSide = false;
    std::string angleShown;
    EXPECT_NE(run(kYAxis, {type(kLabels, tl::prefix, "a"), look([&] {
                               autoAfterTyping = checkedItem(kLabels, tl::automatic);
                               angleShown = text(kLabels, tl::angle);
                               farSide = checkedItem(axispage::majorTicks, majortickitem::farSide);
                           }),
                           type(kLabels, tl::prefix, "x"), ok()}),
              0);
    EXPECT_FALSE(autoAfterTyping);
    EXPECT_EQ(angleShown, "0.0");
    EXPECT_TRUE(farSide);
    y = axis(kYAxis);
    for (const NumberLabelFormat* set : {&y->labels, &y->labels2}) {
        EXPECT_EQ(set->style.angle, 0);
        EXPECT_EQ(set->style.charStyle.alignment, 2);
        EXPECT_EQ(set->style.flags & 0x4, 0x4);
    }
    EXPECT_EQ(y->labels2.style.flags & 0x2, 0x2) << "every n-th minor label";
    EXPECT_STREQ(y->unitText, "x");
    EXPECT_TRUE(y->flags & axisopt::prefixSet);

    // Deleting the prefix gives the automatic placement back.
    EXPECT_NE(run(kYAxis, {type(kLabels, tl::prefix, ""),
                           look([&] { autoAfterDeleting = checkedItem(kLabels, tl::automatic); }), ok()}),
              0);
    EXPECT_TRUE(autoAfterDeleting);
    y = axis(kYAxis);
    EXPECT_EQ(y->labels.style.flags & 0x4, 0);
    EXPECT_EQ(y->labels2.style.flags & 0x4, 0);
    EXPECT_EQ(y->unitText[0], '\0');
    EXPECT_FALSE(y->flags & axisopt::prefixSet);
}

// A prefix keeps its first five characters; only date and secondary axes
// offer one.
TEST_F(AxisLabelPages, APrefixKeepsFiveCharacters) {
    makeDateAxis(axis(kYAxis));
    bool offered = false;
    EXPECT_NE(run(kYAxis,
                  {look([&] { offered = enabled(kLabels, tl::prefix); }), type(kLabels, tl::prefix, "abcdefgh"), ok()}),
              0);
    EXPECT_TRUE(offered);
    EXPECT_EQ(std::string(axis(kYAxis)->unitText, strnlen(axis(kYAxis)->unitText, 6)), "abcde");
    plain(axis(kXAxis));
    run(kXAxis, {look([&] { offered = enabled(kLabels, tl::prefix); }), cancel()});
    EXPECT_FALSE(offered) << "a linear axis of numbers";
}

// An axis whose alignments are shown mirrored: a set aligned 1 shows entry
// 2 and is stored as 1 again when nothing changed.
TEST_F(AxisLabelPages, MirroredAlignmentsAreShownMirroredAndStoredBack) {
    axisDialogMemory().secondSetLikeFirst = 0;
    ChartAxis* y = axis(kYAxis);
    y->flags |= axisopt::mirroredAlignment;
    y->labels.style.charStyle.alignment = 1;
    y->labels2.style.charStyle.alignment = 4;
    int32_t shown = -1;
    // Nothing changed: no step.
    EXPECT_EQ(run(kYAxis, {look([&] { shown = getListBoxSelection(&notebookOf(page(kLabels))->alignList); }), ok()}),
              0);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(axis(kYAxis)->labels.style.charStyle.alignment, 1);
    EXPECT_EQ(axis(kYAxis)->labels2.style.charStyle.alignment, 4);
    // Picking the first entry (shown as left) stores the mirrored code 4.
    EXPECT_NE(run(kYAxis, {pick(kLabels, tl::alignList, 0), ok()}), 0);
    EXPECT_EQ(axis(kYAxis)->labels.style.charStyle.alignment, 4);
}

// A label factor of 0 is 1; the factor, distance, every-n and placement
// reach the axis.
TEST_F(AxisLabelPages, TheLabelFactorAndTheSetsValuesReachTheAxis) {
    EXPECT_NE(
        run(kYAxis, {type(kLabels, tl::factor, "0"), type(kLabels, tl::distance, "0.25"), press(kLabels, tl::everyOn),
                     type(kLabels, tl::every, "3"), pick(kLabels, tl::placementList, 2), ok()}),
        0);
    const ChartAxis* y = axis(kYAxis);
    EXPECT_EQ(y->labelDivisor, 1.0);
    EXPECT_EQ(y->labelDistance, 2500);
    EXPECT_EQ(y->labelOption, 2);
    EXPECT_EQ(y->labels.style.flags & 0x2, 0x2);
    for (const NumberLabelFormat* set : {&y->labels, &y->labels2}) EXPECT_EQ(set->style.flags & 0x18, 0x8);
    EXPECT_NE(run(kYAxis, {type(kLabels, tl::factor, "1000"), ok()}), 0);
    EXPECT_EQ(axis(kYAxis)->labelDivisor, 1000.0);
}

// With an automatic step the first set's decimals follow the step: decimals
// chosen in the number format are put back after a message; without it
// they are kept.
TEST_F(AxisLabelPages, TheFirstSetsDecimalsFollowAnAutomaticStep) {
    const Step fiveDecimals = [](QplForm* f) { formsteps::typeInto(f, longformitem::decimals, "5"); };
    const Step formatOk = [](QplForm* f) { formsteps::click(f, longformitem::ok); };
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        fresh();
        ChartAxis* y = axis(kYAxis);
        y->flags = automatic ? (y->flags | axisopt::automaticStep) : (y->flags & ~axisopt::automaticStep);
        y->labels.decimals = 1;
        y->labels.exponentForm = 0;
        clearShownMessages();
        // With the decimals put back the OK changed nothing.
        EXPECT_EQ(run(kYAxis, {press(kLabels, tl::numberFormat), fiveDecimals, formatOk, ok()}) != 0, !automatic);
        EXPECT_EQ(axis(kYAxis)->labels.decimals, automatic ? 1 : 5);
        EXPECT_EQ(shownMessageIds(),
                  automatic ? std::vector<StringId>{ids::analysis::autoStepDecimals} : std::vector<StringId>{});
    }
}

// The placement list names the side by the axis's drawing direction.
TEST_F(AxisLabelPages, ThePlacementListFollowsTheAxisDirection) {
    std::vector<std::string> across, along;
    run(kYAxis, {look([&] { across = listTexts(page(kLabels), tl::placementList); }), cancel()});
    run(kXAxis, {look([&] { along = listTexts(page(kLabels), tl::placementList); }), cancel()});
    EXPECT_EQ(across, (std::vector<std::string>{"Above the tick", "Centred on the tick", "Below the tick"}));
    EXPECT_EQ(along, (std::vector<std::string>{"Left of the tick", "Centred on the tick", "Right of the tick"}));
}

// A font change inside the title clears the block's own-font bit; a size
// change its own-size bit; a plain text keeps both.
TEST_F(AxisLabelPages, TagsInTheTitleClearTheOwnFontAndSizeBits) {
    struct Case {
        const char* markup;
        int16_t bits;
    };
    for (const Case c : {Case{"Volt", 0x60}, Case{"Volt /fo{Symbol}W", 0x40}, Case{"Volt /p{20000}W", 0x20}}) {
        SCOPED_TRACE(c.markup);
        axis(kYAxis)->titleStyle.flags = 0x60;
        const CharStyle style = axis(kYAxis)->titleStyle.charStyle;
        EXPECT_NE(run(kYAxis, {look([&] { putControlText(kTitle, tt::text, c.markup, style); }), ok()}), 0);
        EXPECT_EQ(axis(kYAxis)->titleStyle.flags & 0x60, c.bits);
        ASSERT_NE(axis(kYAxis)->titleText, nullptr);
        EXPECT_NE(std::string(axis(kYAxis)->titleText).find("Volt"), std::string::npos);
    }
}

// The position radio items stand for codes 1, 0, 2, 10, 11; a code the page
// does not know checks none and stays.
TEST_F(AxisLabelPages, TheTitlePositionOfAnUnknownCodeStays) {
    axis(kYAxis)->titleOption = 5;
    bool anyChecked = true;
    // OK changes nothing (no step).
    EXPECT_EQ(run(kYAxis, {look([&] {
                               anyChecked = false;
                               for (int16_t item = tt::atStart; item <= tt::beyondOnLine; ++item)
                                   anyChecked = anyChecked || checkedItem(kTitle, item);
                           }),
                           ok()}),
              0);
    EXPECT_FALSE(anyChecked);
    EXPECT_EQ(axis(kYAxis)->titleOption, 5);
    EXPECT_NE(run(kYAxis,
                  {press(kTitle, tt::beyondOutside), type(kTitle, tt::distance, "0.5"), press(kTitle, tt::kept), ok()}),
              0);
    EXPECT_EQ(axis(kYAxis)->titleOption, 10);
    EXPECT_EQ(axis(kYAxis)->extraValue, 5000);
    EXPECT_NE(axis(kYAxis)->flags & axisopt::titleFromColumns, 0u) << "item 15 unchecked: the column names rule";
}

// The box buttons change the working copy only, and only on the box
// dialog's OK; the chart gets the change with the notebook's OK.
TEST_F(AxisLabelPages, BoxButtonsChangeOnlyTheWorkingCopy) {
    const int32_t before = axis(kYAxis)->titleStyle.margin;
    bool unchangedMeanwhile = false;
    const Step widthTwo = [](QplForm* f) { formsteps::typeInto(f, kBoxWidth, "2"); };
    const Step boxOk = [](QplForm* f) { formsteps::click(f, kBoxOk); };
    // Esc leaves the box dialog: nothing changes, and the notebook's OK
    // records no step.
    EXPECT_EQ(run(kYAxis, {press(kTitle, tt::size), widthTwo, esc(), ok()}), 0);
    EXPECT_EQ(axis(kYAxis)->titleStyle.margin, before);
    // OK in the box dialog, then Cancel in the notebook: nothing changes.
    fresh();
    const Bytes fresh = bytes();
    EXPECT_EQ(run(kYAxis, {press(kTitle, tt::size), widthTwo, boxOk,
                           look([&] { unchangedMeanwhile = firstDifference(bytes(), fresh) == -1; }), cancel()}),
              0);
    EXPECT_TRUE(unchangedMeanwhile) << "the box dialog wrote into the chart";
    EXPECT_EQ(firstDifference(bytes(), fresh), -1);
    // Both OKs: the box is 2 cm wide, in the title and in a reference label.
    EXPECT_NE(run(kYAxis, {press(kTitle, tt::size), widthTwo, boxOk, press(kLines, rl::size), widthTwo, boxOk, ok()}),
              0);
    EXPECT_EQ(axis(kYAxis)->titleStyle.margin, 20000);
    EXPECT_EQ(axis(kYAxis)->marks[0].style.margin, 20000);
}

// One OK of all pages is one undo step: undo gives the axis set back byte
// for byte, redo applies it again; Cancel changes nothing and the switches
// are stored only after OK.
TEST_F(AxisLabelPages, AllPagesAreOneUndoStep) {
    axisDialogMemory().secondSetLikeFirst = 0;
    const std::vector<Step> edits = {type(kLines, rl::value, "4"),    type(kLines, rl::labelText, "Limit"),
                                     press(kLabels, tl::secondSet),   press(kLabels, tl::likeFirst),
                                     type(kLabels, tl::factor, "10"), type(kTitle, tt::text, "Spannung"),
                                     press(kTitle, tt::atEnd)};
    expectDialogRule(
        frame, chart,
        [&] {
            std::vector<Step> steps = edits;
            steps.push_back(cancel());
            return run(kYAxis, steps);
        },
        [&] {
            EXPECT_EQ(axisDialogMemory().secondSetLikeFirst, 0) << "stored after Cancel";
            std::vector<Step> steps = edits;
            steps.push_back(ok());
            return run(kYAxis, steps);
        });
    redoStep(frame);
    const ChartAxis* y = axis(kYAxis);
    EXPECT_EQ(y->marks[0].position, 4.0);
    EXPECT_EQ(y->labelDivisor, 10.0);
    EXPECT_EQ(y->titleOption, 2);
    ASSERT_NE(y->titleText, nullptr);
    EXPECT_NE(std::string(y->titleText).find("Spannung"), std::string::npos);
    EXPECT_EQ(axisDialogMemory().secondSetLikeFirst, 1);
}

// Memory that runs out while the label texts are copied: the notebook
// answers 0 after the message and the chart is as it was, with undo and
// without.
TEST_F(AxisLabelPages, AWriteBackThatRunsOutOfMemoryChangesNothing) {
    for (int16_t undo : {1, 0}) {
        int dropped = 0, applied = 0;
        for (int32_t k = 1; k <= 40; ++k) {
            SCOPED_TRACE(testing::Message() << "undo " << undo << ", allocation " << k);
            fresh();
            d->undoEnabled = undo;
            clearShownMessages();
            const Bytes before = bytes();
            const int16_t result =
                run(kYAxis, {type(kLines, rl::labelText, "Neu"), type(kTitle, tt::text, "Titel"), [k](QplForm* f) {
                                 failAllocation(k);
                                 ok()(f);
                             }});
            const bool reached = allocationFailed();
            failAllocation(0);
            if (result == 0) {
                EXPECT_TRUE(reached);
                EXPECT_EQ(firstDifference(bytes(), before), -1) << "a dropped change wrote into the chart";
                EXPECT_FALSE(shownMessageIds().empty()) << "dropped without a word";
                ++dropped;
            } else {
                ASSERT_NE(axis(kYAxis)->marks[0].text, nullptr);
                EXPECT_NE(std::string(axis(kYAxis)->marks[0].text).find("Neu"), std::string::npos);
                ++applied;
            }
        }
        EXPECT_GT(dropped, 3) << "the failures did not reach the label texts";
        EXPECT_GT(applied, 0);
    }
    d->undoEnabled = 1;
}

// The templates, item by item, of the three pages.
TEST_F(AxisLabelPages, TheTemplatesHoldTheItemsThePagesUse) {
    using enum ItemKind;
    const TemplatePage pages[] = {
        {3, 24, {{rl::labelText, rich}, {rl::angle, entry},    {rl::turned, check},      {rl::distance, entry},
                 {rl::value, entry},    {rl::overhang, entry}, {rl::line1, radio},       {rl::line2, radio},
                 {rl::line3, radio},    {rl::frame, button},   {rl::fill, button},       {rl::size, button},
                 {rl::line, button},    {rl::shown, check},    {rl::distanceUnit, text}, {rl::overhangUnit, text},
                 {rl::angleText, text}, {rl::valueText, text}, {rl::distanceText, text}, {rl::labelTextTitle, text}}},
        {6, 30, {{tl::automatic, check}, {tl::angle, entry},     {tl::font, button},        {tl::numberFormat, button},
                 {tl::unit, text},       {tl::distance, entry},  {tl::positiveSide, check}, {tl::mirrored, check},
                 {tl::factor, entry},    {tl::every, entry},     {tl::fill, button},        {tl::frame, button},
                 {tl::size, button},     {tl::firstSet, radio},  {tl::secondSet, radio},    {tl::prefix, rich},
                 {tl::everyOn, check},   {tl::likeFirst, check}, {tl::placementList, list}, {tl::alignList, list},
                 {tl::angleText, text},  {tl::factorText, text}, {tl::prefixText, text},    {tl::distanceText, text}}},
        {4,
         18,
         {{tt::text, rich},
          {tt::atStart, radio},
          {tt::centred, radio},
          {tt::atEnd, radio},
          {tt::beyondOutside, radio},
          {tt::beyondOnLine, radio},
          {tt::fill, button},
          {tt::frame, button},
          {tt::size, button},
          {tt::kept, check},
          {tt::distance, entry},
          {tt::unit, text}}},
    };
    for (const TemplatePage& p : pages) expectTemplateItems(p);
}

} // namespace
} // namespace axisnotebook_test
