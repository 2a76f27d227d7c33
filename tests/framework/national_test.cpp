/*
 * Runs the national settings under real locales and the system metrics against replaceable
 * callbacks. In the locale tests a fixture sets LC_ALL and then refreshes the settings, which
 * compares them with the previous ones and announces a difference through the installed callback.
 * The system value tests install a table of callbacks, read metrics and colours through it, and
 * return to the defaults by installing null. Both tables stay in force between calls, so a test
 * that installs one has to take it out again.
 */
#include "framework/base/national.h"
#include "framework/resources/systemvalues.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "tests/support/localedir.h"

namespace {

std::string setting(int16_t number) {
    // The "?" would show up in the result if a call reported success without writing. The longest
    // expected text, "hh:mm:ss:cc", takes 12 of the 16 bytes.
    char buf[16] = "?";
    if (!getNationalSetting(number, buf)) return "<none>";
    return buf;
}

// Runs a test under a chosen locale of a private locale directory and
// restores the C locale after.
class NationalLocale : public LocaleDirTest {
protected:
    NationalLocale() : LocaleDirTest("qavo-national") {}
    void SetUp() override {
        LocaleDirTest::SetUp();
        useLocale("C");
    }
    void TearDown() override {
        // The callback goes first: the return to "C" below may change the settings, and that
        // change would otherwise still be recorded.
        setNationalOps(nullptr);
        useLocale("C");
        LocaleDirTest::TearDown();
    }
    static void useLocale(const char* name) {
        // LC_ALL outranks the other locale variables, and the 1 replaces a value inherited from
        // the environment.
        setenv("LC_ALL", name, 1);
        refreshNationalSettings();
    }
};

// The fixture does not empty this list, so a test that counts announcements clears it first.
std::vector<int32_t> announced;
void recordChange(int32_t message) { announced.push_back(message); }
constexpr NationalOps kRecordingOps{.announceChange = recordChange};

} // namespace

TEST_F(NationalLocale, DefaultsWithoutACountry) {
    EXPECT_EQ(setting(0), "DD.MM.YYYY");
    EXPECT_EQ(setting(1), "hh:mm:ss:cc");
    EXPECT_EQ(setting(2), "<none>");
    EXPECT_EQ(setting(3), ",");
    EXPECT_EQ(setting(4), ".");
    EXPECT_EQ(setting(5), ":"); // a colon, not a point
    EXPECT_EQ(setting(6), ".");
    EXPECT_EQ(setting(7), ",");
    EXPECT_EQ(setting(8), "<none>");
    EXPECT_EQ(setting(-1), "<none>");
    EXPECT_EQ(getNationalDigits(), 2);
    EXPECT_EQ(getSystemMetric(14), 2);
    char two[2];
    // Number 1 is the eleven-character time pattern and no separator, so the query answers 0.
    EXPECT_EQ(queryNationalSeparator(1, two), 0);
}

TEST_F(NationalLocale, GermanSettingsAndTheChangeMessage) {
    build("de_DE.UTF-8");
    announced.clear();
    setNationalOps(&kRecordingOps);
    refreshNationalSettings(); // nothing changed: nothing announced
    EXPECT_TRUE(announced.empty());
    useLocale("de_DE.UTF-8");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], 39);
    EXPECT_EQ(setting(3), ".");
    EXPECT_EQ(setting(4), ",");
    EXPECT_EQ(setting(5), ".");
    EXPECT_EQ(setting(6), ":");
    EXPECT_EQ(setting(7), ";");
    EXPECT_EQ(setting(0), "DD.MM.YYYY"); // the patterns stay fixed
    // Choosing the same locale again refreshes without a difference, so the count stays at 1;
    // going back to "C" makes it 2.
    useLocale("de_DE.UTF-8");
    EXPECT_EQ(announced.size(), 1u);
    useLocale("C");
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(setting(4), ".");
}

namespace {

// Red tells which kind was asked for, green counts the calls and so separates a fresh read from a
// cached one, and the 99 in black must not reach the caller.
int16_t testColour(int16_t kind, ColourRecord* out) {
    static int16_t reads = 0;
    *out = ColourRecord{static_cast<int16_t>(kind * 10), static_cast<int16_t>(++reads), 0, 99};
    return 1;
}
int32_t blink = 250;
int32_t testBlink() { return blink; }
int32_t testDragButton() { return 1; }

} // namespace

TEST(SystemValues, DefaultsAndFixedAnswers) {
    setSystemValueOps(nullptr);
    EXPECT_EQ(getSystemMetric(0), 0);
    // Metrics 3 and 4 are rates per second: 1000 / 500 = 2 and 1000 / 50 = 20.
    EXPECT_EQ(getSystemMetric(3), 2);  // 500 ms blink
    EXPECT_EQ(getSystemMetric(4), 20); // 50 ms scroll
    EXPECT_EQ(getSystemMetric(6), 2);
    EXPECT_EQ(getSystemMetric(7), 2);
    EXPECT_EQ(getSystemMetric(8), 0);
    EXPECT_EQ(getSystemMetric(9), 1);
    EXPECT_EQ(getSystemMetric(10), 4);
    EXPECT_EQ(getSystemMetric(5), 0);
    EXPECT_EQ(getSystemMetric(99), 0);
    EXPECT_EQ(getSystemMetric(-2), 0);
    EXPECT_EQ(setSystemOption(12, 1), 1);
    EXPECT_EQ(setSystemOption(11, 1), 0);
    ColourRecord c;
    getSystemColour(syscolour::white, &c);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.black, 0);
    noteWindowAlive(nullptr, 1);
}

TEST(SystemValues, SourceIsCachedUntilReset) {
    static constexpr SystemValueOps ops{
        .queryColour = testColour,
        .queryBlinkPeriod = testBlink,
        .queryDragButton = testDragButton,
    };
    setSystemValueOps(&ops);
    EXPECT_EQ(getSystemMetric(3), 4);
    blink = 100;
    EXPECT_EQ(getSystemMetric(3), 4); // cached
    // Asking for metric 0 drops the cached values, so the next read sees the new period: 1000 /
    // 100 = 10 instead of 1000 / 250 = 4.
    EXPECT_EQ(getSystemMetric(0), 0);
    EXPECT_EQ(getSystemMetric(3), 10);
    EXPECT_EQ(getSystemMetric(6), 1);
    EXPECT_EQ(getSystemMetric(2), 16); // empty slot: default

    ColourRecord a, b;
    getSystemColour(syscolour::paleGrey, &a);
    getSystemColour(syscolour::paleGrey, &b);
    EXPECT_EQ(a.red, 30);
    EXPECT_EQ(a.green, b.green); // kinds 2 to 4 are read once
    EXPECT_EQ(a.black, 0);
    getSystemColour(syscolour::dialogBackground, &a);
    getSystemColour(syscolour::dialogBackground, &b);
    EXPECT_NE(a.green, b.green); // kind 1 is read each time
    setSystemValueOps(nullptr);
}
