// Points XDG_CONFIG_HOME, where the program keeps its settings directory, at
// a test's own directory, and gives the variable its old value back.
#pragma once
#include <cstdlib>
#include <string>

struct ConfigHomeOverride {
    std::string old;
    bool had = false, active = false;

    void set(const std::string& dir) {
        if (!active) {
            const char* c = std::getenv("XDG_CONFIG_HOME");
            had = c != nullptr;
            old = c ? c : "";
            active = true;
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void restore() {
        if (!active) return;
        if (had)
            setenv("XDG_CONFIG_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        active = false;
    }
    ~ConfigHomeOverride() { restore(); }
};
