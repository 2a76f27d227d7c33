// A fresh directory per test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::random_device rd;
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // files.
        path =
            std::filesystem::temp_directory_path() / ("qavo-fw-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The owner's rights are added back first, since a directory made read-only could not be
        // emptied. Both calls report through ec, so the destructor does not throw.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
