#include "platform/prf/national.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// glibc's newlocale keeps a little memory of each search of LOCPATH for good;
// it is the C library's, not ours. The frame is argz_add_sep, or __argz_add_sep
// where the C library's debug symbols are installed; the pattern matches both.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:argz_add_sep\n";
}

namespace {

// A private locale directory with real locales compiled by localedef (from
// Debian's "locales" package); LOCPATH points the C library at it.
class LocaleDir : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qavo-prf-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        setenv("LOCPATH", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void build(const char* name) {
        std::string locale = std::string(name).substr(0, std::string(name).find('.'));
        std::string cmd = "localedef -i " + locale + " -f UTF-8 '" + (dir / name).string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef failed for " << name << " (package locales)";
    }
};

} // namespace

TEST(PatternSeparator, StrftimePatterns) {
    struct Case {
        const char* pattern;
        char separator;
    } cases[] = {
        {"%d.%m.%Y", '.'}, {"%m/%d/%y", '/'}, {"%Y-%m-%d", '-'}, {"%T", ':'}, {"%H:%M:%S", ':'},
        {"%r", ':'},       {"%D", '/'},       {"%F", '-'},       {"%-d.%-m.%Y", '.'}, {"%Ey/%Om", '/'},
        {"%H h %M", 0},    {"", 0},           {nullptr, 0},      {"%Y\xEB\x85\x84 %m", 0},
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
