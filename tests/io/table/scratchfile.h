// Small text files written for one test, under the test's temporary directory.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Writes the bytes to a new file and answers its path.
inline std::string writeScratchText(const std::string& bytes) {
    static int serial = 0;
    // Each test runs in a process of its own, side by side with others.
    const std::string path =
        ::testing::TempDir() + "textimport_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
