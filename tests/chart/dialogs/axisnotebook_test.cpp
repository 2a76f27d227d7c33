// The axis notebook played as the user meets it on the headless window
// system: the refusals of OK, the range, scale and tick mark pages, their
// write-back into the chart's axes as one undo step, and the switches it
// remembers.
#include "chart/dialogs/axisnotebook.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "chart/dialogs/axisnotebookstate.h"
#include "chart/dialogs/partdispatch.h"
#include "chart/layout/chartnames.h"
#include "chart/layout/dateunits.h"
#include "framework/base/ownedstring.h"
#include "framework/resources/dateformat.h"
#include "framework/windows/notebookpages.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "tests/chart/dialogs/axisnotebook_fixture.h"
#include "tests/chart/dialogs/chartundo_fixture.h"
#include "tests/chart/dialogs/dialogrule.h"
#include "tests/support/allocfail.h"
#include "tests/support/screenpicture.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace axisnotebook_test {
namespace {

namespace ri = axisrangeitem;
namespace si = axisscaleitem;
namespace ma = majortickitem;
namespace mn = minortickitem;

// The refusals of OK keep the notebook open after their message; put
// right, it closes and the chart changes.
TEST_F(AxisNotebook, RefusalsKeepTheNotebookOpen) {
    struct Case {
        const char* name;
        std::vector<Step> typed;
        StringId message;
        std::string arg;
    };
    const Case cases[] = {
        {"200 ticks in 4 cm",
         {type(0, ri::minimum, "0"), type(0, ri::maximum, "100"), type(1, si::step, "0.5"), type(0, ri::length, "4")},
         ids::analysis::tooManyTicks,
         "200"},
        {"equal limits", {type(0, ri::minimum, "3"), type(0, ri::maximum, "3")}, ids::analysis::equalValues, ""},
        {"0 on log10", {type(0, ri::minimum, "0"), pick(1, si::scaleList, 1)}, ids::analysis::axisLimitNotPositive, ""},
        {"0 on reciprocal",
         {type(0, ri::minimum, "0"), pick(1, si::scaleList, 4)},
         ids::analysis::axisLimitNotPositive,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        plain(axis(kYAxis));
        clearShownMessages();
        bool open = false;
        std::vector<Step> steps = c.typed;
        steps.push_back(ok());
        steps.push_back(look([&] { open = getAxisNotebookForm() != nullptr; }));
        steps.push_back(type(0, ri::minimum, "1"));
        steps.push_back(type(0, ri::maximum, "10"));
        steps.push_back(type(1, si::step, "1"));
        steps.push_back(type(0, ri::length, "4"));
        steps.push_back(ok());
        EXPECT_NE(run(kYAxis, steps), 0);
        EXPECT_TRUE(open);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{c.message});
        if (!c.arg.empty() && !shownMessages().empty())
            EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{c.arg});
        EXPECT_EQ(axis(kYAxis)->maximum, 10.0);
    }
}

TEST_F(AxisNotebook, ADateAxisRefusesAMaximumBeforeItsMinimum) {
    ChartAxis* a = axis(kXAxis);
    a->dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    setTokens(a->dateTokens, "DD.MM.YYYY");
    bool open = false;
    EXPECT_EQ(run(kXAxis, {type(0, ri::minimum, "10.01.2020"), type(0, ri::maximum, "01.01.2020"), ok(),
                           look([&] { open = getAxisNotebookForm() != nullptr; }), cancel()}),
              0);
    EXPECT_TRUE(open);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tooManyTicks});
}

// The length is clamped to 0.25 .. 600 cm, also in the tick count, which
// therefore never divides by a length of 0.
TEST_F(AxisNotebook, TheLengthIsClampedAndTheTickCheckUsesTheClampedLength) {
    for (auto [typed, stored] : {std::pair{"1000", 600.0}, std::pair{"0.1", 0.25}, std::pair{"0", 0.25}}) {
        SCOPED_TRACE(typed);
        restart();
        plain(axis(kYAxis));
        axis(kYAxis)->maximum = 1;
        clearShownMessages();
        EXPECT_NE(run(kYAxis, {type(0, ri::maximum, "1"), type(0, ri::length, typed), ok()}), 0);
        EXPECT_TRUE(shownMessageIds().empty());
        EXPECT_DOUBLE_EQ(axis(kYAxis)->length, stored);
    }
}

TEST_F(AxisNotebook, ReverseSwapsTheLimitsAndMarksTheAxisReversed) {
    std::string low, high;
    EXPECT_NE(run(kYAxis, {press(0, ri::reverse), look([&] {
                               low = text(0, ri::minimum);
                               high = text(0, ri::maximum);
                           }),
                           ok()}),
              0);
    EXPECT_EQ(low, "10");
    EXPECT_EQ(high, "0");
    EXPECT_EQ(axis(kYAxis)->minimum, 10.0);
    EXPECT_EQ(axis(kYAxis)->maximum, 0.0);
    EXPECT_TRUE(axis(kYAxis)->flags & axisopt::reversed);
}

// On the axis of a colour scale the two colours of the scale's ends change
// places with the limits; on any other axis, and after two reversals, they
// stay where they were.
TEST_F(AxisNotebook, ReversingAColourScaleExchangesTheColoursOfItsEnds) {
    constexpr ColourRecord blue{0, 0, 255, 0}, red{255, 0, 0, 0};
    struct Case {
        bool colourScale;
        int reversals;
        bool exchanged;
    };
    for (const Case c : {Case{true, 1, true}, Case{true, 2, false}, Case{false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "colour scale " << c.colourScale << ", reversals " << c.reversals);
        ChartAxis* a = axis(kYAxis);
        plain(a);
        a->flags2 = c.colourScale ? (a->flags2 | axisstate::linked) : (a->flags2 & ~axisstate::linked);
        a->backgroundFill.colour = blue;
        a->backgroundFill.background = red;
        std::vector<Step> steps(static_cast<size_t>(c.reversals), press(0, ri::reverse));
        steps.push_back(ok());
        // Reversed twice the axis is as it was: no step.
        if (c.reversals == 2)
            EXPECT_EQ(run(kYAxis, steps), 0);
        else
            EXPECT_NE(run(kYAxis, steps), 0);
        a = axis(kYAxis);
        EXPECT_EQ(a->backgroundFill.colour.blue, c.exchanged ? 0 : 255);
        EXPECT_EQ(a->backgroundFill.background.red, c.exchanged ? 0 : 255);
        EXPECT_EQ(a->minimum, c.reversals == 1 ? 10.0 : 0.0);
    }
    // Cancel keeps the colours as they were.
    axis(kYAxis)->flags2 |= axisstate::linked;
    axis(kYAxis)->backgroundFill.colour = blue;
    EXPECT_EQ(run(kYAxis, {press(0, ri::reverse), cancel()}), 0);
    EXPECT_EQ(axis(kYAxis)->backgroundFill.colour.blue, 255);
}

TEST_F(AxisNotebook, ALabelDateFormatNotInTheListIsAppendedAndSelected) {
    ChartAxis* a = axis(kXAxis);
    a->dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    setTokens(a->dateTokens, "DD.MM.YYYY");
    setTokens(a->labelTokens, "YYYY//MM hh");
    std::vector<std::string> entries;
    int32_t selected = -2;
    run(kXAxis, {look([&] {
                     entries = listTexts(page(0), ri::dateFormatList);
                     win::Hwnd h = formItemWindow(page(0), ri::dateFormatList);
                     selected = static_cast<int32_t>(win::sendMessage(h, win::lm::querySelection, -1, 0));
                 }),
                 cancel()});
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "YYYY//MM hh");
    EXPECT_EQ(selected, static_cast<int32_t>(entries.size()) - 1);
}

TEST_F(AxisNotebook, TheLinearStepComesBackAfterALogarithm) {
    std::string onLog, back;
    run(kYAxis, {type(1, si::step, "0.25"), pick(1, si::scaleList, 1),
                 look([&] { onLog = formsteps::fieldText(page(1), si::step); }), pick(1, si::scaleList, 0),
                 look([&] { back = formsteps::fieldText(page(1), si::step); }), cancel()});
    EXPECT_DOUBLE_EQ(std::stod(onLog), 1.0);
    EXPECT_DOUBLE_EQ(std::stod(back), 0.25);
}

// A step the tick mode cannot use: the message by the automatic step, the
// largest usable step, and back to linear ticks.
TEST_F(AxisNotebook, ATickModeRefusesAStepAbove100) {
    bool linear = false;
    std::string step;
    run(kYAxis, {type(1, si::step, "250"), press(1, si::log10Ticks), look([&] {
                     linear = checkedItem(1, si::linearTicks);
                     step = formsteps::fieldText(page(1), si::step);
                 }),
                 cancel()});
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::tickModeStep});
    if (!shownMessages().empty()) EXPECT_EQ(shownMessages()[0].args, std::vector<std::string>{"100"});
    EXPECT_TRUE(linear);
    EXPECT_DOUBLE_EQ(std::stod(step), 1.0); // the axis's own step
    EXPECT_EQ(axis(kYAxis)->flags & axisopt::tickModes, 0u);

    // With the automatic step the other message.
    clearShownMessages();
    run(kYAxis, {look([&] {
                     ChartAxis probe{};
                     probe.flags = axisopt::automaticStep | axisopt::log10Ticks;
                     probe.majorStep = 1;
                     setFormItemText(page(1), si::step, "250");
                     checkTickModeStep(page(1), &probe);
                     EXPECT_EQ(probe.flags & axisopt::tickModes, 0u);
                 }),
                 cancel()});
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::analysis::unusableStep});
}

TEST_F(AxisNotebook, ANegativeStepOnALogScaleTurnsPositiveAtTheNextChange) {
    axis(kYAxis)->scaleTransform = 3;
    axis(kYAxis)->minimum = 1;
    axis(kYAxis)->maximum = 1000;
    std::string typed, after;
    run(kYAxis, {type(1, si::step, "-2"), look([&] { typed = formsteps::fieldText(page(1), si::step); }),
                 press(1, si::tickLists), look([&] { after = formsteps::fieldText(page(1), si::step); }), cancel()});
    EXPECT_EQ(typed, "-2");
    EXPECT_DOUBLE_EQ(std::stod(after), 2.0);
}

TEST_F(AxisNotebook, TheHalfMinorLengthAndTheGridRepetition) {
    struct Case {
        const char* length;
        const char* every;
        int32_t minor;
        int16_t storedEvery;
    };
    for (const Case& c :
         {Case{"0.3", "0", 1500, 1}, Case{"0.3001", "40000", 1500, 32000}, Case{"-0.3001", "7", -1500, 6}}) {
        SCOPED_TRACE(c.length);
        restart();
        plain(axis(kYAxis));
        EXPECT_NE(
            run(kYAxis, {type(2, ma::length, c.length), press(2, ma::grid), type(2, ma::gridEvery, c.every), ok()}), 0);
        EXPECT_EQ(axis(kYAxis)->minorTickLength, c.minor);
        EXPECT_EQ(axis(kYAxis)->tickSets[0].length, c.storedEvery);
    }
}

TEST_F(AxisNotebook, TheSharedSwitchesFollowEachOtherAtOnce) {
    struct Case {
        int16_t from, item, to, mirror;
    };
    for (const Case& c : {Case{2, ma::drawn, 3, mn::drawn}, Case{3, mn::drawn, 2, ma::drawn},
                          Case{2, ma::nearSide, 3, mn::nearSide}, Case{3, mn::farSide, 2, ma::farSide}}) {
        SCOPED_TRACE(c.item);
        bool before = false, after = false;
        run(kYAxis, {look([&] { before = checkedItem(c.to, c.mirror); }), press(c.from, c.item),
                     look([&] { after = checkedItem(c.to, c.mirror); }), cancel()});
        EXPECT_NE(before, after);
    }
}

// Bit 0x80 of an axis turns its tick marks into the plot (the axis layout
// reads it so); the switch of both tick pages shows it under that name,
// checked exactly when the chart's ticks point inside, and the category
// switch of bit 0x20 under its own.
TEST_F(AxisNotebook, TheTickSideSwitchesShowWhereTheTicksOfTheChartPoint) {
    const auto label = [](int16_t order, int16_t item) {
        char text[64] = {};
        getFormItemText(page(order), item, text, sizeof text);
        std::string plain;
        for (const char* c = text; *c; ++c)
            if (*c != '~') plain += *c; // the mnemonic mark
        return plain;
    };
    for (const bool inward : {false, true}) {
        SCOPED_TRACE(inward);
        restart();
        plain(axis(kYAxis));
        if (inward)
            axis(kYAxis)->flags |= 0x80u;
        else
            axis(kYAxis)->flags &= ~0x80u;
        bool major = !inward, minor = !inward;
        std::string majorText, minorText, classText;
        run(kYAxis, {look([&] {
                         major = checkedItem(2, ma::drawn);
                         minor = checkedItem(3, mn::drawn);
                         majorText = label(2, ma::drawn);
                         minorText = label(3, mn::drawn);
                         classText = label(2, ma::inside);
                     }),
                     cancel()});
        EXPECT_EQ(major, inward);
        EXPECT_EQ(minor, inward);
        EXPECT_EQ(majorText, "Ticks inside");
        EXPECT_EQ(minorText, "Ticks inside");
        EXPECT_EQ(classText, "Ticks between classes");
    }
}

TEST_F(AxisNotebook, EnablingFollowsTheChartAndTheAxis) {
    // Axis 4 beside a used axis 5 on a flat chart: no mirrored ticks.
    axis(kRightAxis)->placement = 5;
    bool mirror = true, major = true, minor = true, wall = true, depthLines = true;
    run(kYAxis, {look([&] {
                     mirror = enabled(0, ri::mirrored);
                     major = enabled(2, ma::mirrored);
                     minor = enabled(3, mn::mirrored);
                     wall = enabled(0, ri::wall) || enabled(0, ri::wallThickness) || enabled(0, ri::wallUnit) ||
                            enabled(0, ri::wallText);
                     depthLines = enabled(0, ri::depthLines);
                 }),
                 cancel()});
    EXPECT_FALSE(mirror);
    EXPECT_FALSE(major);
    EXPECT_FALSE(minor);
    EXPECT_FALSE(wall) << "no depth flag";
    EXPECT_FALSE(depthLines);
    // Without the used axis 5 the switch is offered.
    axis(kRightAxis)->placement = 0;
    run(kYAxis, {look([&] { mirror = enabled(0, ri::mirrored); }), cancel()});
    EXPECT_TRUE(mirror);
    // The mirrored ticks of the tick pages are offered only while the
    // axis is mirrored (as a new chart's axes carry their bits, the axis
    // not mirrored): a checked switch of ticks the chart does not draw
    // shows greyed; mirroring the axis on its range page offers it.
    axis(kYAxis)->flags = (axis(kYAxis)->flags & ~axisopt::mirrored) | axisopt::majorMirrored | axisopt::minorMirrored;
    bool majorChecked = false, minorChecked = false, majorAfter = false, minorAfter = false;
    run(kYAxis, {look([&] {
                     major = enabled(2, ma::mirrored);
                     minor = enabled(3, mn::mirrored);
                     majorChecked = checkedItem(2, ma::mirrored);
                     minorChecked = checkedItem(3, mn::mirrored);
                 }),
                 press(0, ri::mirrored), look([&] {
                     majorAfter = enabled(2, ma::mirrored);
                     minorAfter = enabled(3, mn::mirrored);
                 }),
                 cancel()});
    EXPECT_TRUE(majorChecked);
    EXPECT_TRUE(minorChecked);
    EXPECT_FALSE(major);
    EXPECT_FALSE(minor);
    EXPECT_TRUE(majorAfter);
    EXPECT_TRUE(minorAfter);
}

// The minor tick list is shown, kept by an OK without changes, stored when
// typed and dropped when emptied; like its caption it is offered while the
// own tick lists are off. The major list is kept by the OK as well (it
// was once read as empty and cleared by every OK).
TEST_F(AxisNotebook, TheTickListsAreShownKeptAndStored) {
    const char* const kList = "0.5;1.5;2.5 \xE6m"; // micro sign of code page 850
    ASSERT_TRUE(setString(&axis(kYAxis)->minorTickListText, kList));
    ASSERT_TRUE(setString(&axis(kYAxis)->tickListText, "1;2;5 Gr\x94\xE1"
                                                       "e"));
    std::string shown;
    bool offered = false, offeredWithLists = true;
    run(kYAxis, {look([&] {
                     shown = text(1, si::minorList);
                     offered = enabled(1, si::minorList);
                 }),
                 press(1, si::tickLists), look([&] { offeredWithLists = enabled(1, si::minorList); }),
                 press(1, si::tickLists), ok()});
    EXPECT_EQ(shown, kList);
    EXPECT_TRUE(offered);
    EXPECT_FALSE(offeredWithLists);
    ASSERT_NE(axis(kYAxis)->minorTickListText, nullptr);
    EXPECT_STREQ(axis(kYAxis)->minorTickListText, kList);
    ASSERT_NE(axis(kYAxis)->tickListText, nullptr);
    EXPECT_STREQ(axis(kYAxis)->tickListText, "1;2;5 Gr\x94\xE1"
                                             "e");

    run(kYAxis, {type(1, si::minorList, "1;2;4;8"), ok()});
    ASSERT_NE(axis(kYAxis)->minorTickListText, nullptr);
    EXPECT_STREQ(axis(kYAxis)->minorTickListText, "1;2;4;8");
    EXPECT_EQ(axis(kXAxis)->minorTickListText, nullptr) << "only the edited axis";
    undoStep(frame);
    ASSERT_NE(axis(kYAxis)->minorTickListText, nullptr);
    EXPECT_STREQ(axis(kYAxis)->minorTickListText, kList) << "undo brings the old list back";

    run(kYAxis, {type(1, si::minorList, ""), ok()});
    EXPECT_EQ(axis(kYAxis)->minorTickListText, nullptr);
}

TEST_F(AxisNotebook, ADateAxisWithAutomaticStepKeepsAStepOfAtLeastOne) {
    ChartAxis* a = axis(kXAxis);
    a->dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    a->flags |= axisopt::automaticStep;
    a->majorStep = 0.5;
    setTokens(a->dateTokens, "DD.MM.YYYY");
    bool units = true;
    EXPECT_NE(run(kXAxis, {look([&] { units = enabled(1, si::unitList); }), type(0, ri::minimum, "01.01.2020"),
                           type(0, ri::maximum, "01.03.2020"), type(1, si::origin, "01.01.2020"),
                           type(0, ri::length, "20"), ok()}),
              0);
    EXPECT_TRUE(shownMessageIds().empty()) << std::hex << (shownMessageIds().empty() ? 0 : shownMessageIds()[0]);
    EXPECT_FALSE(units);
    EXPECT_GE(a->majorStep, 1.0);
}

// A date step of 0 counts as 1, as a number step of 0 does: the tick check
// never divides by it.
TEST_F(AxisNotebook, ADateStepOfZeroCountsAsOne) {
    ChartAxis* a = axis(kXAxis);
    a->dateFlags = dateaxis::dateAxis | dateaxis::calendar | dateaxis::days;
    setTokens(a->dateTokens, "DD.MM.YYYY");
    EXPECT_NE(run(kXAxis, {type(0, ri::minimum, "01.01.2020"), type(0, ri::maximum, "01.03.2020"),
                           type(1, si::origin, "01.01.2020"), type(1, si::step, "0"), type(0, ri::length, "20"), ok()}),
              0);
    EXPECT_TRUE(shownMessageIds().empty());
    EXPECT_EQ(a->majorStep, 1.0);
}

TEST_F(AxisNotebook, AngleAxesAndDepthChartsStoreTheirOwnForms) {
    axis(kXAxis)->valueMode = 0x2; // an angle axis
    axis(kXAxis)->tickSets[0].flags |= 0x1;
    axis(kXAxis)->tickSets[1].flags |= 0x1;
    axis(kXAxis)->tickSets[0].value = axis(kXAxis)->tickSets[1].value = 300;
    EXPECT_NE(run(kXAxis, {type(2, ma::extension, "0.5"), type(3, mn::extension, "0.5"), ok()}), 0);
    EXPECT_EQ(axis(kXAxis)->tickSets[0].value, 0);
    EXPECT_EQ(axis(kXAxis)->tickSets[1].value, 0);

    restart();
    plain(axis(kYAxis));
    chart->kindFlags |= axischart::depth;
    EXPECT_NE(run(kYAxis, {type(2, ma::length, "-0.3"), press(3, mn::half), type(3, mn::length, "-0.15"), ok()}), 0);
    EXPECT_EQ(axis(kYAxis)->tickLength, 3000);
    EXPECT_EQ(axis(kYAxis)->minorTickLength, 1500);
}

// A chain shows its whole length; a new length scales every member.
TEST_F(AxisNotebook, AChainShowsAndScalesItsWholeLength) {
    chart->stateFlags |= axischart::segmentsAllowed;
    ChartAxis* first = axis(kYAxis);
    ChartAxis* second = axis(6);
    plain(second);
    second->placement = 6;
    first->length = 4;
    second->length = 2;
    first->chainNext = 6;
    second->chainPrevious = kYAxis;
    first->chainGap = second->chainGap = 0;
    std::string shown;
    EXPECT_NE(run(kYAxis, {look([&] { shown = text(0, ri::length); }), type(0, ri::length, "12"), ok()}), 0);
    EXPECT_DOUBLE_EQ(std::stod(shown), 6.0);
    EXPECT_DOUBLE_EQ(first->length, 8.0);
    EXPECT_DOUBLE_EQ(second->length, 4.0);
}

TEST_F(AxisNotebook, CaptionsNameTheAxis) {
    struct Case {
        int16_t number;
        int16_t chainNext;
        uint32_t flags;
        const char* name;
    };
    for (const Case& c : {Case{21, -1, 0, "Z-axis 2"}, Case{2, -1, 0, "X-axis 2"}, Case{7, -1, 0, "Y-axis 4"},
                          Case{9, 10, axisopt::xSegment, "X-axis 5"}, Case{9, 10, 0, "Y-axis 6"},
                          Case{21, 20, axisopt::zSegment, "Z-axis 0"}}) {
        SCOPED_TRACE(c.name);
        ChartAxis a{};
        a.chainPrevious = -1;
        a.chainNext = c.chainNext;
        a.flags = c.flags;
        char title[260];
        makeAxisCaption(&a, c.number, nullptr, title, sizeof title);
        EXPECT_NE(std::string(title).find(c.name), std::string::npos) << title;
    }
}

TEST_F(AxisNotebook, DateSpansCountInTheUnitOfTheAxis) {
    DateParts p1{2020, 1, 1, 0, 0, 0, 0}, p2{2021, 3, 4, 5, 6, 7, 8};
    DateValue a = 0, b = 0;
    ASSERT_EQ(makeDateValue(p1, a), 1);
    ASSERT_EQ(makeDateValue(p2, b), 1);
    struct Case {
        int16_t unit;
        double span;
    };
    for (const Case& c : {Case{dateaxis::years, 1}, Case{dateaxis::months, 14}, Case{dateaxis::days, 423},
                          Case{dateaxis::hours, 423 * 24 + 5}}) {
        double span = -1;
        dateSpanInUnits(static_cast<int16_t>(dateaxis::dateAxis | dateaxis::calendar | c.unit), a, b, &span);
        EXPECT_DOUBLE_EQ(span, c.span) << c.unit;
        dateSpanInUnits(static_cast<int16_t>(dateaxis::dateAxis | dateaxis::calendar | c.unit), b, a, &span);
        EXPECT_DOUBLE_EQ(span, -c.span) << c.unit;
    }
    double untouched = -1;
    dateSpanInUnits(dateaxis::dateAxis | dateaxis::calendar, a, b, &untouched);
    EXPECT_EQ(untouched, -1);
    // A duration of 150 years counts all its days, past the 16-bit day field.
    const double days54788 = 54788 * 8640000.0 + 3 * 360000.0;
    double span = -1;
    dateSpanInUnits(dateaxis::dateAxis | dateaxis::days, 0, days54788, &span);
    EXPECT_DOUBLE_EQ(span, 54788);
    dateSpanInUnits(dateaxis::dateAxis | dateaxis::hours, days54788, 0, &span);
    EXPECT_DOUBLE_EQ(span, -(54788.0 * 24 + 3));
}

// OK on the notebook without a change records no step and recomputes
// nothing: the undo list is as it was, and so is the chart, byte for byte,
// from the first OK on. The axes are as a user meets them: lengths, offsets
// and limits shown rounded (mm, inches, thirds), log and reversed scales,
// automatic steps, a title in German, a second label set of its own while
// "second set like first" is on.
TEST_F(AxisNotebook, AnOkWithoutChangesLeavesTheUndoListAsItWas) {
    struct Case {
        const char* name;
        int16_t unit; // of the window: 0 mm, 1 cm
        std::function<void(ChartAxis*)> set;
    };
    const Case cases[] = {
        {"plain, cm", 1, [](ChartAxis*) {}},
        {"a length of 7.123456789 cm shown in mm", 0, [](ChartAxis* a) { a->length = 7.123456789; }},
        {"log10 from 0.003 to 2500, automatic step", 1,
         [](ChartAxis* a) {
             a->scaleTransform = scaleLog10;
             a->minimum = 0.003;
             a->maximum = 2500;
             a->flags |= axisopt::automaticStep | axisopt::log10Ticks;
         }},
        {"reversed from 1/3 to 2/3", 0,
         [](ChartAxis* a) {
             a->minimum = 2.0 / 3;
             a->maximum = 1.0 / 3;
             a->majorStep = 1.0 / 30;
             a->flags |= axisopt::reversed;
         }},
        {"an origin of 1/3, an offset of 12.3457 cm, a wall of 1.2345 cm, a length of 50/7 cm", 1,
         [](ChartAxis* a) {
             setTickOrigin(a, 1.0 / 3);
             a->offsetValue = 123457;
             a->tickSize = 12345;
             a->length = 50.0 / 7;
         }},
        {"a reference line at 1/3 turned by 12.3 degrees", 1,
         [](ChartAxis* a) {
             a->marks[0].kind = 1;
             a->marks[0].position = 1.0 / 3;
             a->marks[0].style.angle = 123;
             a->marks[0].size1 = 12345;
         }},
        {"a second label set of its own", 1,
         [](ChartAxis* a) {
             a->labels2.style.charStyle.size = a->labels.style.charStyle.size / 2 + 1000;
             a->labels2.style.charStyle.colour = ColourRecord{200, 30, 10, 0};
             a->labels2.decimals = static_cast<int16_t>(a->labels.decimals + 2);
         }},
        {"a title in German", 1,
         [](ChartAxis* a) {
             freeMem(a->titleText);
             a->titleText = nullptr;
             cloneString(&a->titleText,
                         "H\xC3\xB6he \xC3\xBC"
                         "ber Grund in \xC2\xB5m",
                         nullptr);
         }},
    };
    for (const Case& c : cases) {
        for (int16_t part : {kYAxis, kXAxis}) {
            SCOPED_TRACE(std::string(c.name) + ", axis " + std::to_string(part));
            restart();
            d->unit = c.unit;
            c.set(axis(part));
            compute();
            const Bytes before = bytes();
            const int32_t entries = undoEntries();
            chartUndoComputed = 0;
            EXPECT_EQ(run(part, {ok()}), 0);
            EXPECT_EQ(undoEntries(), entries);
            EXPECT_EQ(chartUndoComputed, 0);
            EXPECT_EQ(firstDifference(bytes(), before), -1);
        }
    }
    // A change still is one step.
    const int32_t entries = undoEntries();
    EXPECT_NE(run(kYAxis, {type(0, ri::maximum, "20"), ok()}), 0);
    EXPECT_EQ(undoEntries(), entries + 1);
}

// Every OK is one undo step of all 21 axes; Cancel writes nothing; the
// switches are remembered only after OK, the page after every run.
TEST_F(AxisNotebook, OneUndoStepAndNothingOnCancel) {
    immediateRecalculation = 0;
    expectDialogRule(
        frame, chart,
        [&] {
            return run(kYAxis, {type(0, ri::maximum, "20"), press(3, mn::likeMajor), cancel()});
        },
        [&] {
            return run(kYAxis, {type(0, ri::maximum, "20"), ok()});
        });
    EXPECT_EQ(frontText(), 0u) << "the undone step went to redo";
    EXPECT_GT(chartUndoComputed, 0) << "undo shows the axes it gives back, whatever the Recalc box says";
    redoStep(frame);
    EXPECT_EQ(axis(kYAxis)->maximum, 20.0);
    undoStep(frame);
    // Esc leaves as Cancel does, wherever the focus is.
    expectDialogRule(
        frame, chart,
        [&] {
            return run(kYAxis, {type(0, ri::maximum, "20"), press(3, mn::likeMajor), esc()});
        },
        [&] {
            return run(kYAxis, {type(0, ri::maximum, "20"), ok()});
        });
    expectDialogRule(
        frame, chart,
        [&] {
            return run(kYAxis, {press(3, mn::likeMajor), type(0, ri::maximum, "20"), esc()});
        },
        [&] {
            return run(kYAxis, {type(0, ri::maximum, "20"), ok()});
        });

    // Cancel keeps the switches but remembers the page.
    run(kYAxis, {press(3, mn::likeMajor), cancel()});
    EXPECT_EQ(axisDialogMemory().minorLineLikeMajor, 1);
    EXPECT_EQ(axisDialogMemory().lastPage, 3);
    std::string firstPage;
    run(kYAxis,
        {look([&] { firstPage = std::to_string(getNotebookPage(getAxisNotebookForm(), axisbookitem::notebook)); }),
         press(3, mn::likeMajor), ok()});
    EXPECT_EQ(firstPage, "3");
    EXPECT_EQ(axisDialogMemory().minorLineLikeMajor, 0);
    EXPECT_EQ(peekUndoEntry(frame)->textId, ids::grapheditor::undoAxisProperties);
}

// Without undo the pages write into a snapshot that replaces the axes only
// when all have written; with undo a snapshot that cannot be made drops the
// change after the undo-failed message.
TEST_F(AxisNotebook, ASnapshotThatCannotBeMadeChangesNothing) {
    for (int16_t undo : {1, 0}) {
        bool dropped = false;
        for (int32_t k = 1; k <= 24; ++k) {
            SCOPED_TRACE(testing::Message() << "undo " << undo << ", allocation " << k);
            restart();
            plain(axis(kYAxis));
            d->undoEnabled = undo;
            clearShownMessages();
            const Bytes before = bytes();
            const int16_t result = run(kYAxis, {type(0, ri::maximum, "20"), [k](QplForm* f) {
                                                    failAllocation(k);
                                                    ok()(f);
                                                }});
            failAllocation(0);
            const bool unchanged = firstDifference(bytes(), before) == -1;
            if (result == 0) {
                EXPECT_FALSE(shownMessageIds().empty()) << "dropped without a word";
                // Either nothing changed, or the change stands without undo.
                EXPECT_TRUE(unchanged || undoEntries() == 0);
                dropped = dropped || unchanged;
            } else {
                EXPECT_EQ(axis(kYAxis)->maximum, 20.0);
            }
        }
        EXPECT_TRUE(dropped) << "no failure reached the snapshot";
    }
    d->undoEnabled = 1;
}

// The notebook is the editor of the axis bit of the part dispatch.
TEST_F(AxisNotebook, TheAxisBitOfThePartDispatchOpensTheNotebook) {
    EXPECT_TRUE(offersChartElement(frame, chart, kYAxis, 4, 0x200));
    std::string resource;
    runScripted({[&](QplForm*) {
                    resource = getAxisNotebookForm()->resourceName;
                    formsteps::click(getAxisNotebookForm(), axisbookitem::cancel);
                }},
                [&] { return editChartElement(frame, chart, kYAxis, 4, 0x200); });
    EXPECT_EQ(resource, "RSCAXIS");
    EXPECT_EQ(editAxisProperties(frame, chart, 30000), 0) << "no axis";
}

} // namespace
} // namespace axisnotebook_test

namespace axisnotebook_test {
namespace {

// The templates, item by item: what each page's code takes an item for is
// what the template holds there.
TEST_F(AxisNotebook, TheTemplatesHoldTheItemsThePagesUse) {
    using enum ItemKind;
    const TemplatePage pages[] = {
        {0,
         30,
         {{ri::minimum, entry},   {ri::maximum, entry},      {ri::dataMinimum, entry},   {ri::dataMaximum, entry},
          {ri::reverse, button},  {ri::dateFormats, button}, {ri::dateFormatList, list}, {ri::length, entry},
          {ri::axisLine, button}, {ri::mirrored, check},     {ri::wall, check},          {ri::wallThickness, entry},
          {ri::offset, entry},    {ri::depthLines, check},   {ri::joinedRange, check},   {ri::lengthUnit, text},
          {ri::wallUnit, text},   {ri::offsetUnit, text},    {ri::wallText, text},       {ri::dateFormatText, text}}},
        {1,
         23,
         {{si::automaticStep, check},
          {si::step, entry},
          {si::scaleList, list},
          {si::tickLists, check},
          {si::origin, entry},
          {si::minorCount, entry},
          {si::log10Ticks, radio},
          {si::lnTicks, radio},
          {si::log2Ticks, radio},
          {si::linearTicks, radio},
          {si::majorList, entry},
          {si::minorList, entry},
          {si::unitList, list},
          {si::minorPerText, text},
          {si::stepText, text},
          {si::originText, text}}},
        {2,
         25,
         {{ma::inside, check},
          {ma::tickLine, button},
          {ma::length, entry},
          {ma::farSide, check},
          {ma::gridLine, button},
          {ma::gridEvery, entry},
          {ma::mirrored, check},
          {ma::nearSide, check},
          {ma::drawn, check},
          {ma::extension, entry},
          {ma::likeAxisLine, check},
          {ma::grid, check},
          {ma::gridOption1, check},
          {ma::gridOption2, check},
          {ma::unit, text},
          {ma::extensionUnit, text}}},
        {5,
         25,
         {{mn::drawn, check},
          {mn::nearSide, check},
          {mn::length, entry},
          {mn::tickLine, button},
          {mn::gridEvery, entry},
          {mn::half, check},
          {mn::gridLine, button},
          {mn::mirrored, check},
          {mn::farSide, check},
          {mn::extension, entry},
          {mn::likeMajor, check},
          {mn::grid, check},
          {mn::gridOption1, check},
          {mn::gridOption2, check},
          {mn::unit, text},
          {mn::extensionUnit, text}}},
        {7, 5, {{axisbookitem::ok, button}, {axisbookitem::cancel, button}}},
    };
    for (const TemplatePage& p : pages) expectTemplateItems(p);
}

} // namespace
} // namespace axisnotebook_test

namespace axisnotebook_test {
namespace {

// The notebook, its tab strip with it, lies wholly inside the window that
// holds it: no tab is cut off above the strip.
TEST_F(AxisNotebook, TheNotebookLiesInsideItsWindow) {
    win::Bounds book{}, room{};
    run(kYAxis, {look([&] {
                     win::Hwnd h = formItemWindow(getAxisNotebookForm(), axisbookitem::notebook);
                     book = win::windowBounds(h);
                     room = win::windowRect(win::parentOf(h));
                 }),
                 cancel()});
    EXPECT_GT(book.top, book.bottom);
    EXPECT_LE(book.top, room.top);
    EXPECT_GE(book.bottom, room.bottom);
    EXPECT_GE(book.left, room.left);
    EXPECT_LE(book.right, room.right);
}

// The frame with each page on top against its golden picture
// (QAVO_UPDATE_GOLDEN writes them anew); each picture differs from the others.
TEST_F(AxisNotebook, ThePagesMatchTheirGoldenPictures) {
    std::vector<screenpicture::Picture> shots(axispage::count);
    std::vector<Step> steps;
    for (int16_t order = 0; order < axispage::count; ++order) {
        steps.push_back(look([order] { turnTo(order); }));
        steps.push_back(look([order, &shots] {
            win::test::processPending();
            win::Hwnd h = getAxisNotebookForm()->frame;
            const win::Bounds r = win::windowRect(h);
            shots[order] = screenpicture::clientPicture(h, r.right - r.left, r.top - r.bottom);
        }));
    }
    steps.push_back(cancel());
    run(kYAxis, steps);
    for (int16_t order = 0; order < axispage::count; ++order) {
        SCOPED_TRACE(testing::Message() << "page " << order);
        const std::string golden = std::string(QAVO_FIXTURES) + "/chart/axispage" + std::to_string(order) + ".png";
        if (std::getenv("QAVO_UPDATE_GOLDEN")) screenpicture::savePicture(shots[order], golden);
        const screenpicture::Picture expected = screenpicture::loadPicture(golden);
        ASSERT_FALSE(expected.pixels.empty()) << golden;
        EXPECT_LE(screenpicture::shareOff(shots[order], expected, 0, 0), 0.001);
        if (order > 0) EXPECT_GT(screenpicture::shareOff(shots[order], shots[order - 1], 0, 0), 0.001);
    }
}

// Pictures of the notebook's pages for a look (QAVO_AXIS_PICTURES names
// the folder); nothing is written without it.
TEST_F(AxisNotebook, PicturesOfThePages) {
    const char* folder = std::getenv("QAVO_AXIS_PICTURES");
    if (!folder) GTEST_SKIP() << "QAVO_AXIS_PICTURES not set";
    std::vector<Step> steps;
    for (int16_t order = 0; order < axispage::count; ++order) {
        // Turned in one step, shown by the next.
        steps.push_back(look([order] { turnTo(order); }));
        steps.push_back(look([order, folder] {
            win::test::processPending();
            win::test::saveDesktopPng(std::string(folder) + "/axispage" + std::to_string(order) + ".png");
        }));
    }
    steps.push_back(cancel());
    run(kYAxis, steps);
}

} // namespace
} // namespace axisnotebook_test
