// The private locale directory of LocaleDirTest.
#include "tests/support/localedir.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// glibc's newlocale keeps a little memory of each search of LOCPATH for good;
// it is the C library's, not ours. The frame is argz_add_sep, or __argz_add_sep
// where the C library's debug symbols are installed; the pattern matches both.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

void LocaleDirTest::SetUp() {
    dir = std::filesystem::temp_directory_path() / (std::string(prefix_) + "-" + std::to_string(getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    setenv("LOCPATH", dir.c_str(), 1);
}

void LocaleDirTest::TearDown() {
    unsetenv("LOCPATH");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void LocaleDirTest::build(const char* name) {
    std::string locale = std::string(name).substr(0, std::string(name).find('.'));
    std::string cmd = "localedef -i " + locale + " -f UTF-8 '" + (dir / name).string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef failed for " << name << " (package locales)";
}
