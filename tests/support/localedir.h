// A test fixture with a private locale directory: real locales compiled by
// localedef (from Debian's "locales" package) into a directory of the test's
// own, which LOCPATH points the C library at. Link test_support_localedir.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

class LocaleDirTest : public ::testing::Test {
protected:
    // The directory, named for the program's `prefix`, the process and the test.
    explicit LocaleDirTest(const char* prefix) : prefix_(prefix) {}
    void SetUp() override;
    // Removes the directory and unsets LOCPATH.
    void TearDown() override;
    // Compiles the locale `name` ("de_DE.UTF-8") into the directory; fails the
    // test when localedef cannot.
    void build(const char* name);

    std::filesystem::path dir;

private:
    const char* prefix_;
};
