// The gridding's settings dialog and progress box, played as the user meets
// them on the headless window system: wrong limits and steps keep the
// dialog open, the corrections of power and N, dates and durations, Cancel;
// the box's stop button.
#include "chart/dialogs/griddialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chart/layout/dateformatfields.h"
#include "chart/layout/griddingrequest.h"
#include "framework/base/date.h"
#include "framework/resources/dateformat.h"
#include "chart/model/chartrequests.h"
#include "resources/stringids.h"
#include "tests/table/window/formsteps.h"
#include "tests/views/dialog_fixture.h"

namespace griddialog_test {
namespace {

namespace gi = griditem;
using Step = std::function<void(QplForm*)>;

Step type(int16_t item, const std::string& text) {
    return [item, text](QplForm* f) { formsteps::typeInto(f, item, text); };
}
Step press(int16_t item) {
    return [item](QplForm* f) { formsteps::click(f, item); };
}

// Rows 0..4 by columns 0..3, steps 1; N 1 in quadrants, power 1.
GridSettingsRequest makeRequest() {
    GridSettingsRequest r{};
    r.settings = {0, 4, 0, 3, 1, 1, 1.0, 1, gridsearch::quadrants};
    r.rowDataMaximum = 4;
    r.columnDataMaximum = 3;
    r.rowNodes = 5;
    r.columnNodes = 4;
    return r;
}

class GridDialog : public DialogTest {
protected:
    GridSettingsRequest request = makeRequest();
    int32_t run(std::vector<Step> steps) {
        // Through the request handler, as the graph window calls it.
        return runScripted(std::move(steps), [&] {
            return handleGridRequest(chartrequest::contour, reinterpret_cast<intptr_t>(&request));
        });
    }
};

// Wrong entries keep the dialog open after their message; put right, it
// confirms.
TEST_F(GridDialog, WrongLimitsAndStepsKeepTheDialogOpen) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, std::string>> typed;
        std::vector<StringId> messages;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"row limits 5 and 5", {{gi::rowMinimum, "5"}, {gi::rowMaximum, "5"}}, {ids::analysis::gridLimitsReversed}},
        {"column limits reversed",
         {{gi::columnMinimum, "3"}, {gi::columnMaximum, "1"}},
         {ids::analysis::gridLimitsReversed}},
        {"step 0", {{gi::rowStep, "0"}}, {ids::analysis::valueMatrixTooLarge}},
        {"two row nodes",
         {{gi::rowMinimum, "0"}, {gi::rowMaximum, "1"}, {gi::rowStep, "0.6"}},
         {ids::analysis::tooFewGridNodes},
         {"X"}},
        {"two column nodes", {{gi::columnStep, "2"}}, {ids::analysis::tooFewGridNodes}, {"Z"}},
        {"too many nodes", {{gi::rowStep, "0.0001"}, {gi::columnStep, "0.0001"}}, {ids::analysis::valueMatrixTooLarge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearShownMessages();
        request = makeRequest();
        bool open = false;
        std::vector<Step> steps;
        for (const auto& [item, text] : c.typed) steps.push_back(type(item, text));
        steps.push_back(press(gi::ok));
        steps.push_back([&](QplForm*) { open = true; });
        // Put right, the dialog confirms.
        for (int16_t item : {gi::rowMinimum, gi::columnMinimum, gi::rowStep, gi::columnStep})
            steps.push_back(type(item, item == gi::rowStep || item == gi::columnStep ? "1" : "0"));
        steps.push_back(type(gi::rowMaximum, "4"));
        steps.push_back(type(gi::columnMaximum, "3"));
        steps.push_back(press(gi::ok));
        EXPECT_EQ(run(steps), 1);
        EXPECT_TRUE(open);
        EXPECT_EQ(shownMessageIds(), c.messages);
        if (!c.args.empty()) {
            ASSERT_FALSE(shownMessages().empty());
            EXPECT_EQ(shownMessages()[0].args, c.args);
        }
        EXPECT_EQ(request.rowNodes, 5);
        EXPECT_EQ(request.columnNodes, 4);
    }
}

TEST_F(GridDialog, AcceptedSettingsAreCorrectedIntoTheirRanges) {
    struct Case {
        const char* power;
        const char* n;
        double storedPower;
        int16_t storedN;
    };
    for (const Case& c : {Case{"0.05", "0", 0.1, 1}, Case{"2", "400", 2.0, 255}, Case{"1.5", "12", 1.5, 12}}) {
        SCOPED_TRACE(c.n);
        request = makeRequest();
        const int32_t result =
            run({type(gi::rowMinimum, "0"), type(gi::rowMaximum, "1"), type(gi::rowStep, "0.5"),
                 type(gi::power, c.power), type(gi::neighbours, c.n), press(gi::octants), press(gi::ok)});
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(shownMessageIds().empty());
        EXPECT_EQ(request.rowNodes, 3);
        EXPECT_EQ(request.settings.rowMaximum, 1.0);
        EXPECT_EQ(request.settings.rowStep, 0.5);
        EXPECT_EQ(request.settings.power, c.storedPower);
        EXPECT_EQ(request.settings.neighbours, c.storedN);
        EXPECT_EQ(request.settings.mode, gridsearch::octants);
    }
}

TEST_F(GridDialog, CancelGivesZeroAndKeepsTheSettings) {
    const int32_t result = run({type(gi::rowMaximum, "9"), press(gi::cancel)});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(request.settings.rowMaximum, 4.0);
    EXPECT_EQ(request.rowNodes, 5);
}

// A date row coordinate (values in hundredths of a second): its limits show
// as dates in the column's format and its step as a duration. Left as shown
// they give back the values themselves (the date shows no time of day);
// typed, they read as a date and a duration.
TEST_F(GridDialog, DateCoordinatesShowDatesAndDurationsAndReadThemBack) {
    DateToken format[kDateFormatTokens] = {};
    parseDateFormat(format, "DD.MM.YYYY");
    DateValue first = 0, last = 0;
    ASSERT_EQ(parseDateText(format, "01.03.2024", first, 0), 1);
    ASSERT_EQ(parseDateText(format, "31.03.2024", last, 0), 1);
    const auto dateRequest = [&] {
        GridSettingsRequest r = makeRequest();
        r.rowIsDate = 1;
        std::copy(format, format + kDateFormatTokens, r.rowDateFormat);
        r.settings.rowMinimum = first + kHundredthsPerDay / 4;
        r.settings.rowMaximum = last;
        r.settings.rowStep = 1.5 * kHundredthsPerDay;
        r.rowDataMinimum = first;
        r.rowDataMaximum = last;
        return r;
    };
    request = dateRequest();
    std::vector<std::string> shown;
    const Step look = [&](QplForm* f) {
        for (int16_t item : {gi::rowMinimum, gi::rowMaximum, gi::rowStep, gi::rowDataMinimum, gi::columnMinimum})
            shown.push_back(trimmedItemText(f, item));
    };
    EXPECT_EQ(run({look, press(gi::ok)}), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"01.03.2024", "31.03.2024", "01 12:00:00:00", "01.03.2024", "0"}));
    EXPECT_EQ(request.settings.rowMinimum, first + kHundredthsPerDay / 4);
    EXPECT_EQ(request.settings.rowMaximum, last);
    EXPECT_EQ(request.settings.rowStep, 1.5 * kHundredthsPerDay);
    EXPECT_EQ(request.rowNodes, 20);

    request = dateRequest();
    EXPECT_EQ(run({type(gi::rowMinimum, "02.03.2024"), type(gi::rowStep, "02 00:00:00:00"), press(gi::ok)}), 1);
    EXPECT_EQ(request.settings.rowMinimum, first + kHundredthsPerDay);
    EXPECT_EQ(request.settings.rowStep, 2 * kHundredthsPerDay);
    EXPECT_EQ(request.rowNodes, 15);
    // A text that is no date keeps the dialog open; Cancel leaves the request.
    request = dateRequest();
    EXPECT_EQ(run({type(gi::rowMaximum, "next May"), press(gi::ok), press(gi::cancel)}), 0);
    EXPECT_EQ(request.settings.rowMaximum, last);
}

// The box opens on the first update, shows the percentage, takes the stop
// button, and closes.
TEST_F(GridDialog, TheProgressBoxShowsThePercentageAndTakesTheStopButton) {
    GridProgress progress{};
    ASSERT_EQ(handleGridRequest(chartrequest::contour + 1, reinterpret_cast<intptr_t>(&progress)), 1);
    EXPECT_EQ(progress.open, 1);
    progress.percent = 42.0;
    ASSERT_EQ(handleGridRequest(chartrequest::contour + 1, reinterpret_cast<intptr_t>(&progress)), 1);
    EXPECT_EQ(formsteps::fieldText(&progress.form, gi::percent).substr(0, 7), " 42.0 %");
    EXPECT_EQ(progress.stopped, 0);
    formsteps::click(&progress.form, gi::stop);
    for (int i = 0; i < 20 && !progress.stopped; ++i)
        handleGridRequest(chartrequest::contour + 1, reinterpret_cast<intptr_t>(&progress));
    EXPECT_EQ(progress.stopped, 1);
    EXPECT_EQ(handleGridRequest(chartrequest::contourLast, reinterpret_cast<intptr_t>(&progress)), 1);
    EXPECT_EQ(progress.open, 0);
    EXPECT_FALSE(progress.form.open);
    EXPECT_EQ(handleGridRequest(chartrequest::view3D, 0), 0);
}

} // namespace
} // namespace griddialog_test
