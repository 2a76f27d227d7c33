#include "platform/os/module.h"

#include <gtest/gtest.h>
#include <filesystem>

TEST(Module, ExecutableDirIsTheTestBinaryFolder) {
    std::string dir = os::getExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::exists(dir + "/platform_os_tests"));
}
