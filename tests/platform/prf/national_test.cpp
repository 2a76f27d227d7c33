/*
 * Checks how national settings are derived from C library locales. The pattern table tests the
 * separator search alone, without a locale; the other tests query a locale by name or through the
 * environment. Those needing real locales build them first in the fixture's private directory, so
 * they do not depend on what the machine has installed.
 */
#include "platform/prf/national.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "tests/support/localedir.h"

namespace {

// Real locales in a private locale directory.
class LocaleDir : public LocaleDirTest {
protected:
    LocaleDir() : LocaleDirTest("qavo-prf") {}
    // LC_ALL belongs to the whole process; left set, it would reach later tests in the same run.
    void TearDown() override {
        LocaleDirTest::TearDown();
        unsetenv("LC_ALL");
    }
};

} // namespace

// The separator is the punctuation between fields, 0 if there is none, as with the letter and
// blanks in "%H h %M" or a null pattern. Composite conversions count as what they expand to, so %T
// gives ':' and %D gives '/'. The hyphen in %-d is a flag, so "%-d.%-m.%Y" still gives '.'.
TEST(PatternSeparator, StrftimePatterns) {
    struct Case {
        const char* pattern;
        char separator;
    } cases[] = {
        {"%d.%m.%Y", '.'},   {"%m/%d/%y", '/'},
        {"%Y-%m-%d", '-'},   {"%T", ':'},
        {"%H:%M:%S", ':'},   {"%r", ':'},
        {"%D", '/'},         {"%F", '-'},
        {"%-d.%-m.%Y", '.'}, {"%Ey/%Om", '/'},
        {"%H h %M", 0},      {"", 0},
        {nullptr, 0},        {"%Y\xEB\x85\x84 %m", 0},
    };
    for (auto c : cases) EXPECT_EQ(prf::patternSeparator(c.pattern), c.separator) << (c.pattern ? c.pattern : "null");
}

TEST(NationalSettings, NoCountryInTheCLocale) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "no_SUCH.locale", ""}) {
        prf::NationalSettings s = prf::queryLocaleNationalSettings(name);
        EXPECT_EQ(s.decimalSeparator, 0) << name;
        EXPECT_EQ(s.thousandsSeparator, 0) << name;
        EXPECT_EQ(s.dateSeparator, 0) << name;
        EXPECT_EQ(s.timeSeparator, 0) << name;
        EXPECT_EQ(s.listSeparator, 0) << name;
        EXPECT_EQ(s.digits, -1) << name;
    }
}

TEST_F(LocaleDir, GermanLocale) {
    build("de_DE.UTF-8");
    prf::NationalSettings s = prf::queryLocaleNationalSettings("de_DE.UTF-8");
    EXPECT_EQ(s.decimalSeparator, ',');
    EXPECT_EQ(s.thousandsSeparator, '.');
    EXPECT_EQ(s.dateSeparator, '.');
    EXPECT_EQ(s.timeSeparator, ':');
    EXPECT_EQ(s.listSeparator, ';');
    EXPECT_EQ(s.digits, 2);
}

TEST_F(LocaleDir, FrenchThousandsSeparatorIsABlank) {
    build("fr_FR.UTF-8");
    prf::NationalSettings s = prf::queryLocaleNationalSettings("fr_FR.UTF-8");
    EXPECT_EQ(s.decimalSeparator, ',');
    EXPECT_EQ(s.thousandsSeparator, ' '); // a narrow no-break space in the locale
    EXPECT_EQ(s.dateSeparator, '/');
}

TEST_F(LocaleDir, EnvironmentChoosesTheLocale) {
    build("de_DE.UTF-8");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(prf::queryNationalSettings().decimalSeparator, ',');
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(prf::queryNationalSettings().decimalSeparator, 0);
    // The program's own C library locale is untouched.
    EXPECT_EQ(std::to_string(1.5), "1.500000");
}
