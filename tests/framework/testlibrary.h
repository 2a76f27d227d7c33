// Test helper: compiles resource source text into a library file in a unique
// temporary place and opens it as the program's resource library.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "tools/qrc/qrcmodel.h"

inline std::filesystem::path uniqueTempPath(const char* stem) {
    static std::mt19937_64 random{std::random_device{}()};
    return std::filesystem::temp_directory_path() / (std::string(stem) + "-" + std::to_string(random()) + ".LIB");
}

inline std::vector<uint8_t> compileLibrary(const std::string& source) {
    qrc::Library lib;
    qrc::parseSource(source, "test", lib);
    return qrc::writeLibrary(lib);
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Opens the compiled source as the resource library for its lifetime.
struct TestLibrary {
    std::filesystem::path path = uniqueTempPath("qavo-test");
    int16_t opened = 0;
    explicit TestLibrary(const std::string& source) : TestLibrary(compileLibrary(source)) {}
    explicit TestLibrary(const std::vector<uint8_t>& bytes) {
        writeBytes(path, bytes);
        opened = openResLib(path.c_str());
    }
    ~TestLibrary() {
        closeResLib();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};
