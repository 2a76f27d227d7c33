// The launcher's state file of the recalculate flags, on any bytes: a flag
// asked is 0 or 1; a flag set reads back as set, and the flags of the other
// files stay as the file had them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop/recalcflags.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The settings folder of this process, in the scratch files' folder.
std::string statePath() {
    static std::string path;
    if (path.empty()) {
        std::string dir = fuzz::writeScratchFile("anchor", nullptr, 0);
        dir.resize(dir.rfind('/'));
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        mkdir((dir + "/qavo").c_str(), 0700);
        path = dir + "/qavo/desktop-recalc";
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const std::string state = statePath();
    std::FILE* f = std::fopen(state.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
    const std::string mine = "/home/user/Messung \xE1.QGF";
    const std::string other = "/tmp/other.QGF";
    const int16_t before = queryRecalcFlag(other);
    fuzz::check(before == 0 || before == 1, "a flag is neither 0 nor 1");
    fuzz::check(queryRecalcFlag(mine) == 0 || queryRecalcFlag(mine) == 1, "a flag is neither 0 nor 1");
    if (setRecalcFlag(mine, 1) != 1) return 0;
    fuzz::check(queryRecalcFlag(mine) == 1, "a flag set does not read back");
    fuzz::check(queryRecalcFlag(other) == before, "setting one file's flag changed another's");
    fuzz::check(setRecalcFlag(mine, 0) == 1 && queryRecalcFlag(mine) == 0, "a flag cleared does not read back");
    fuzz::check(queryRecalcFlag(other) == before, "clearing one file's flag changed another's");
    std::remove(state.c_str());
    return 0;
}
