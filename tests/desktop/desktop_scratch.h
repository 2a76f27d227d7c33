// A fresh data, settings and runtime directory for one test, set in the
// environment for its duration; the earlier values come back afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

struct DesktopScratch {
    std::filesystem::path root;
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    Saved saved[3] = {{"XDG_DATA_HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}, {"XDG_RUNTIME_DIR", false, {}}};

    DesktopScratch() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("qavo-desktop-" + std::to_string(rd()));
        const char* dirs[] = {"data", "config", "runtime"};
        for (int i = 0; i < 3; ++i) {
            std::filesystem::create_directories(root / dirs[i]);
            if (const char* v = std::getenv(saved[i].name)) saved[i] = {saved[i].name, true, v};
            setenv(saved[i].name, (root / dirs[i]).c_str(), 1);
        }
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    }
    ~DesktopScratch() {
        for (const Saved& s : saved) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string data(const std::string& rel) const { return (root / "data" / rel).string(); }
    std::string config(const std::string& rel) const { return (root / "config" / rel).string(); }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};
