// Saves killed at random moments: a child process (fork) saves one of two
// versions of a document over the other, with backups on, and is killed with
// SIGKILL after a random pause of up to about one save's time. After every
// kill the target must read back as one version or the other, the backup must
// be there and whole, and the next start's sweep must leave no work file in
// the folder nor a note of one.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "framework/files/workfiles.h"
#include "platform/os/instancelock.h"
#include "platform/os/savefile.h"

// Settings, runtime and temporary folders of the test's own: the notes of
// work files and the instance lock live there, and the sweep looks there.
class KilledSaveFolders {
public:
    KilledSaveFolders() {
        char dir[] = "/tmp/qavo-killedsaves-XXXXXX";
        if (mkdtemp(dir)) root = dir;
        std::filesystem::create_directories(root + "/config");
        std::filesystem::create_directories(root + "/runtime");
        std::filesystem::create_directories(root + "/docs");
        std::filesystem::create_directories(root + "/temp");
        std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "QAVOTMP"})
            if (const char* old = std::getenv(name)) saved.emplace_back(name, old);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("QAVOTMP", (root + "/temp").c_str(), 1);
    }
    ~KilledSaveFolders() {
        os::releaseInstanceLock();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("QAVOTMP");
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string docs() const { return root + "/docs"; }
    std::string notes() const { return root + "/config/qavo/work"; }

private:
    std::string root;
    std::vector<std::pair<std::string, std::string>> saved;
};

// The file's bytes, read in one piece (empty when it cannot be read): a
// test reads the target and its backup after every kill, and reading them a
// character at a time was a good part of its time under the sanitizers.
inline std::string readKilledSaveFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return {};
    return bytes;
}

// `save(version)` runs in a child process and saves version 0 or 1 of the
// document to `target` (a file in `folders.docs()`); true when saved.
inline void runKilledSaves(const KilledSaveFolders& folders, const std::string& target,
                           const std::function<bool(int)>& save, int rounds, unsigned seed) {
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    const auto saveInChild = [&](int version, std::chrono::microseconds pause, bool* finished) {
        const pid_t child = fork();
        if (child == 0) _exit(save(version) ? 0 : 1);
        if (child < 0) return false;
        if (pause.count() >= 0) {
            std::this_thread::sleep_for(pause);
            kill(child, SIGKILL);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) return false;
        *finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return true;
    };
    // The two versions' bytes, saved whole; the second save makes the backup.
    std::string bytes[2];
    bool finished = false;
    for (int version : {0, 1}) {
        ASSERT_TRUE(saveInChild(version, std::chrono::microseconds(-1), &finished) && finished);
        bytes[version] = readKilledSaveFile(target);
    }
    ASSERT_NE(bytes[0], bytes[1]);
    // The shortest of a few saves: on a loaded machine one slow save would
    // let most kills come after the saves had ended.
    auto oneSave = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        ASSERT_TRUE(saveInChild(0, std::chrono::microseconds(-1), &finished) && finished);
        oneSave = std::min(oneSave, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    ASSERT_EQ(readKilledSaveFile(target), bytes[0]) << "a save writes the same bytes each time";
    std::string backup = target;
    backup.back() = '~';
    ASSERT_TRUE(fs::exists(backup));

    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> pauses(0, oneSave.count());
    int current = 0, killedMidway = 0;
    for (int round = 0; round < rounds; ++round) {
        const int next = 1 - current;
        ASSERT_TRUE(saveInChild(next, std::chrono::microseconds(pauses(random)), &finished));
        const std::string now = readKilledSaveFile(target);
        ASSERT_TRUE(now == bytes[0] || now == bytes[1])
            << "round " << round << ": the target is torn (" << now.size() << " bytes)";
        ASSERT_TRUE(fs::exists(backup)) << "round " << round << ": the backup is gone";
        const std::string kept = readKilledSaveFile(backup);
        ASSERT_TRUE(kept == bytes[0] || kept == bytes[1])
            << "round " << round << ": the backup is torn (" << kept.size() << " bytes)";
        if (!finished) ++killedMidway;
        current = now == bytes[1] ? 1 : 0;
        // The next start of the program, alone.
        os::releaseInstanceLock();
        removeStaleWorkFiles();
        os::releaseInstanceLock();
        for (const auto& e : fs::directory_iterator(folders.docs()))
            ASSERT_FALSE(os::isWorkFileName(e.path().filename().c_str()))
                << "round " << round << ": " << e.path().filename() << " is left after the next start";
        ASSERT_TRUE(!fs::exists(folders.notes()) || fs::is_empty(folders.notes()))
            << "round " << round << ": a note is left after the next start";
    }
    // The kills fell inside the saves, not only before or after them.
    EXPECT_GE(killedMidway, rounds / 10) << "of " << rounds << " saves killed midway";
}
