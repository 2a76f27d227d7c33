// The settings file QAVO.CFG and the style set files, on any bytes. Whatever
// a settings file holds, the reader keeps the recent-file list within what
// the file gave, and the settings it leaves round-trip: written, read back
// into fresh defaults and written again, they give the same bytes. The same
// bytes read as QLO and QFO files must not fail other than by a report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/files/streamfile.h"
#include "graph/model/graphprefs.h"
#include "shell/programsettings.h"
#include "shell/recentfiles.h"
#include "shell/settingsfile.h"
#include "shell/stylesetfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string fileBytes(const char* path) {
    std::string out;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

void freshSettings() {
    freeRecentFileList(&recentFiles);
    if (!initRecentFileList(&recentFiles)) std::abort();
    setPreferenceDefaults("/opt/qavo");
}

// The settings as written, without the mark that a read ran to its end.
std::string written(const std::string& path) {
    graphPreferences().preferenceFlags &= ~prefflag::settingsLoaded;
    fuzz::check(writeSettingsFile(path.c_str()) == 1, "the settings could not be written");
    return fileBytes(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const std::string path = fuzz::writeScratchFile("QAVO.CFG", data, size);
    const std::string dir = path.substr(0, path.rfind('/'));
    // Saves note their work files in the settings directory: the scratch one.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    freshSettings();
    if (readSettingsFile(path.c_str())) {
        fuzz::check(recentFiles.count >= 5 && static_cast<size_t>(recentFiles.count) <= 5 + size / 3,
                    "more recent files than the file holds");
        const std::string first = written(dir + "/first.cfg");
        freshSettings();
        fuzz::check(readSettingsFile((dir + "/first.cfg").c_str()) == 1, "written settings did not read");
        fuzz::check(written(dir + "/second.cfg") == first, "the settings do not round-trip");
    }
    std::remove((dir + "/QAVO.CF~").c_str());
    std::remove((dir + "/first.cfg").c_str());
    std::remove((dir + "/second.cfg").c_str());
    readLineStyleSetFile(path.c_str());
    readFillStyleSetFile(path.c_str());
    return 0;
}
