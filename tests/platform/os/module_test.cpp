#include "platform/os/module.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

TEST(Module, ExecutableDirIsTheTestBinaryFolder) {
    std::string dir = os::getExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::exists(dir + "/platform_os_tests"));
}

// A program in a changed root is named by the system from the machine's own
// root; the tail of that path that leads to the same file is the one to use.
TEST(Module, TheReachableTailOfAPathFromAnotherRootIsFound) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qavo-module-test-file";
    std::ofstream(file) << "x";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const auto dev = static_cast<uint64_t>(st.st_dev), ino = static_cast<uint64_t>(st.st_ino);
    EXPECT_EQ(os::findReachablePath(file.string(), dev, ino), file.string());
    EXPECT_EQ(os::findReachablePath("/var/tmp/fresh.X/root" + file.string(), dev, ino), file.string());
    EXPECT_EQ(os::findReachablePath("/no-such-root" + file.string(), dev, ino + 1), "") << "another file";
    EXPECT_EQ(os::findReachablePath("", dev, ino), "");
    EXPECT_EQ(os::findReachablePath("/", dev, ino), "");
    std::filesystem::remove(file);
}
