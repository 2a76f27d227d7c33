// Safe saves through links, with owner, group, mode and hard links kept, and
// the work files that a killed save leaves behind: noted before they are made,
// removed at a later start (every one when no other instance runs, else once
// they are older than a day).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "framework/files/safesave.h"
#include "framework/files/workfiles.h"
#include "platform/os/instancelock.h"
#include "platform/os/savefile.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Settings and temporary directory of their own for every test.
class SafeSaveTest : public testing::Test {
protected:
    ScratchDir dir;
    ScratchDir home;
    ScratchDir temp;
    ScratchDir runtime;
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
        setenv("QAVOTMP", temp.path.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    }
    void TearDown() override {
        os::releaseInstanceLock();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("QAVOTMP");
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Another running instance of the program: a shared lock of its own on
    // the instance lock file; -1 when it cannot be taken.
    int lockAsAnotherInstance() const {
        fs::create_directories(runtime.file("qavo"));
        const int fd = open(runtime.file("qavo/.instances").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Saves `content` to `target` the program's way; the result of finishSafeSave.
    int16_t save(const std::string& target, const std::string& content) {
        StreamFile s;
        char work[kMaxPath];
        if (!beginSafeSave(&s, target.c_str(), work)) return -1;
        EXPECT_TRUE(writeText(&s, content.c_str()));
        return finishSafeSave(&s, target.c_str(), work);
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> names;
        if (fs::exists(home.file("qavo/work")))
            for (const auto& e : fs::directory_iterator(home.file("qavo/work"))) names.push_back(e.path().string());
        return names;
    }
    // No work file is left in the folder.
    bool noWorkFileIn(const fs::path& folder) const {
        for (const auto& e : fs::directory_iterator(folder))
            if (os::isWorkFileName(e.path().filename().c_str())) return false;
        return true;
    }
};

void makeOld(const std::string& path, int64_t ageSeconds) {
    struct utimbuf times;
    times.actime = times.modtime = static_cast<time_t>(std::time(nullptr) - ageSeconds);
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

} // namespace

TEST_F(SafeSaveTest, SavingThroughALinkWritesTheFileItNames) {
    fs::create_directories(dir.file("real"));
    dir.write("real/doc.qgf", "old");
    fs::create_symlink("real/doc.qgf", dir.file("link.qgf"));        // relative
    fs::create_symlink(dir.file("link.qgf"), dir.file("chain.qgf")); // a link to a link
    ASSERT_EQ(save(dir.file("link.qgf"), "first"), 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.qgf")));
    EXPECT_EQ(dir.read("real/doc.qgf"), "first");
    ASSERT_EQ(save(dir.file("chain.qgf"), "second"), 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("chain.qgf")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.qgf")));
    EXPECT_EQ(dir.read("real/doc.qgf"), "second");
    // The work file lay beside the real file and is gone.
    EXPECT_TRUE(noWorkFileIn(dir.path));
    EXPECT_TRUE(noWorkFileIn(dir.file("real")));
    // A link to a file not yet there creates that file.
    fs::create_symlink("real/new.qgf", dir.file("dangling.qgf"));
    ASSERT_EQ(save(dir.file("dangling.qgf"), "made"), 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.qgf")));
    EXPECT_EQ(dir.read("real/new.qgf"), "made");
    // Links in a loop are refused before anything is written.
    fs::create_symlink("loop2", dir.file("loop1"));
    fs::create_symlink("loop1", dir.file("loop2"));
    EXPECT_EQ(save(dir.file("loop1"), "never"), -1);
    EXPECT_TRUE(noWorkFileIn(dir.path));
}

TEST_F(SafeSaveTest, HardLinksStayOneFile) {
    const std::string a = dir.write("a.qgf", "old content");
    fs::create_hard_link(a, dir.file("b.qgf"));
    const ino_t inode = statOf(a).st_ino;
    ASSERT_EQ(save(a, "new"), 1);
    EXPECT_EQ(dir.read("a.qgf"), "new");
    EXPECT_EQ(dir.read("b.qgf"), "new");
    EXPECT_EQ(statOf(a).st_ino, inode);
    EXPECT_EQ(statOf(a).st_nlink, 2u);
    // Growing and shrinking in place leave no old bytes behind.
    ASSERT_EQ(save(dir.file("b.qgf"), std::string(100000, 'x')), 1);
    EXPECT_EQ(dir.read("a.qgf"), std::string(100000, 'x'));
    ASSERT_EQ(save(a, "tiny"), 1);
    EXPECT_EQ(dir.read("b.qgf"), "tiny");
    EXPECT_TRUE(noWorkFileIn(dir.path));
    // A single link is replaced by a rename: a new inode.
    const std::string c = dir.write("c.qgf", "old");
    const ino_t before = statOf(c).st_ino;
    ASSERT_EQ(save(c, "new"), 1);
    EXPECT_NE(statOf(c).st_ino, before);
}

TEST_F(SafeSaveTest, ModeOwnerAndGroupAreKept) {
    const std::string target = dir.write("doc.qgf", "old");
    ASSERT_EQ(chmod(target.c_str(), 02640), 0); // set-group-id survives too
    uid_t owner = geteuid();
    gid_t group = getegid();
    if (geteuid() == 0) {
        // Root may give the file to anyone: the saved file keeps them.
        owner = 4242;
        group = 4243;
    } else {
        // A user may give the file to another of its groups.
        std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
        groups.resize(static_cast<size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
        for (gid_t g : groups)
            if (g != getegid()) group = g;
    }
    ASSERT_EQ(chown(target.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(target.c_str(), 02640), 0);
    ASSERT_EQ(save(target, "new"), 1);
    const struct stat st = statOf(target);
    EXPECT_EQ(dir.read("doc.qgf"), "new");
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 02640u);
    // A new file gets the default mode of new files.
    const mode_t mask = umask(022);
    ASSERT_EQ(save(dir.file("fresh.qgf"), "x"), 1);
    umask(mask);
    EXPECT_EQ(statOf(dir.file("fresh.qgf")).st_mode & 07777, 0644u);
}

TEST_F(SafeSaveTest, WhatIsNotARegularFileIsNotReplaced) {
    fs::create_directories(dir.file("folder.qgf"));
    EXPECT_EQ(save(dir.file("folder.qgf"), "x"), 0);
    EXPECT_TRUE(fs::is_directory(dir.file("folder.qgf")));
    EXPECT_TRUE(noWorkFileIn(dir.path));
    EXPECT_TRUE(notes().empty());
}

TEST_F(SafeSaveTest, ARunningSaveIsNotedUntilItEnds) {
    const std::string target = dir.write("doc.qgf", "old");
    StreamFile s;
    char work[kMaxPath];
    ASSERT_TRUE(beginSafeSave(&s, target.c_str(), work));
    std::vector<std::string> noted = notes();
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(fs::read_symlink(noted[0]), fs::path(work));
    ASSERT_TRUE(finishSafeSave(&s, target.c_str(), work));
    EXPECT_TRUE(notes().empty());
    ASSERT_TRUE(beginSafeSave(&s, target.c_str(), work));
    EXPECT_EQ(notes().size(), 1u);
    abandonSafeSave(&s, work);
    EXPECT_TRUE(notes().empty());
    // A relative target is noted by its absolute path.
    const fs::path here = fs::current_path();
    fs::current_path(dir.path);
    ASSERT_TRUE(beginSafeSave(&s, "doc.qgf", work));
    noted = notes();
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(fs::read_symlink(noted[0]).parent_path(), dir.path);
    abandonSafeSave(&s, work);
    fs::current_path(here);
}

// A save killed midway leaves its work file and its note; while another
// instance runs, the next start removes the work files older than a day,
// wherever they lie, and keeps everything else.
TEST_F(SafeSaveTest, StaleWorkFilesAreRemovedAtStart) {
    const int other = lockAsAnotherInstance();
    ASSERT_GE(other, 0);
    fs::create_directories(dir.file("docs"));
    const std::string target = dir.write("docs/plan.qgf", "old");
    StreamFile killed, young;
    char killedWork[kMaxPath], youngWork[kMaxPath];
    ASSERT_TRUE(beginSafeSave(&killed, target.c_str(), killedWork));
    ASSERT_TRUE(writeText(&killed, std::string(100000, 'k').c_str()));
    closeStream(&killed); // the process dies here: nothing ends the save
    ASSERT_TRUE(beginSafeSave(&young, target.c_str(), youngWork));
    closeStream(&young);
    makeOld(killedWork, kStaleWorkFileSeconds + 60);
    makeOld(youngWork, kStaleWorkFileSeconds - 600);
    // Work files of the temporary directory are found by their name.
    const std::string oldTemp = temp.write("tm123456-qavo.$$$", "t");
    const std::string youngTemp = temp.write("tm654321-qavo.$$$", "t");
    const std::string notOurs = temp.write("tm123456.$$$", "user's");
    const std::string alsoNotOurs = temp.write("tm12345x-qavo.$$$", "user's");
    makeOld(oldTemp, 3 * kStaleWorkFileSeconds);
    makeOld(notOurs, 3 * kStaleWorkFileSeconds);
    makeOld(alsoNotOurs, 3 * kStaleWorkFileSeconds);
    // A note that names a file of the user (a damaged note) removes nothing.
    const std::string userFile = dir.write("docs/notes.txt", "keep me");
    makeOld(userFile, 3 * kStaleWorkFileSeconds);
    fs::create_symlink(userFile, home.file("qavo/work/0123456789abcdef"));
    ASSERT_EQ(notes().size(), 3u);

    EXPECT_EQ(removeStaleWorkFiles(), 2);
    EXPECT_FALSE(fs::exists(killedWork));
    EXPECT_FALSE(fs::exists(oldTemp));
    EXPECT_TRUE(fs::exists(youngWork));
    EXPECT_TRUE(fs::exists(youngTemp));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(alsoNotOurs));
    EXPECT_EQ(dir.read("docs/notes.txt"), "keep me");
    EXPECT_EQ(dir.read("docs/plan.qgf"), "old");
    // The young file's note stays for a later start; the others are gone.
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(fs::read_symlink(notes()[0]), fs::path(youngWork));
    makeOld(youngWork, kStaleWorkFileSeconds + 1);
    os::releaseInstanceLock();
    EXPECT_EQ(removeStaleWorkFiles(), 1);
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(noWorkFileIn(dir.file("docs")));
    close(other);
}

// With no other instance running, every noted work file left behind is a
// leftover of an instance that ended: the start removes them whatever their
// age, and still only work files of this user (a work file of the temporary
// directory, known only by its name, waits for its day).
TEST_F(SafeSaveTest, AStartAloneRemovesEveryWorkFileLeftBehind) {
    const std::string target = dir.write("plan.qgf", "old");
    StreamFile killed;
    char killedWork[kMaxPath];
    ASSERT_TRUE(beginSafeSave(&killed, target.c_str(), killedWork));
    closeStream(&killed); // killed a moment ago
    const std::string youngTemp = temp.write("tm654321-qavo.$$$", "t");
    const std::string notOurs = temp.write("tm123456.$$$", "user's");
    const std::string userFile = dir.write("notes.txt", "keep me");
    fs::create_directories(home.file("qavo/work"));
    fs::create_symlink(userFile, home.file("qavo/work/0123456789abcdef"));

    EXPECT_EQ(removeStaleWorkFiles(), 1);
    EXPECT_FALSE(fs::exists(killedWork));
    EXPECT_TRUE(fs::exists(youngTemp));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_EQ(dir.read("notes.txt"), "keep me");
    EXPECT_EQ(dir.read("plan.qgf"), "old");
    EXPECT_TRUE(notes().empty());
    // This instance now holds its lock: a start meanwhile is not alone.
    const int next = open(runtime.file("qavo/.instances").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(next, 0);
    EXPECT_NE(flock(next, LOCK_EX | LOCK_NB), 0);
    close(next);
}

// Every work file is noted before it exists, and a name that could not be
// used is forgotten again: a process killed between the two leaves nothing
// that the next start cannot find.
TEST_F(SafeSaveTest, WorkFilesAreNotedBeforeTheyAreMade) {
    // Global: the notes seen by the recorder below (this test only).
    static std::vector<std::string> noted, forgotten;
    static bool existedWhenNoted = false;
    noted.clear();
    forgotten.clear();
    existedWhenNoted = false;
    constexpr os::WorkFileNotes kRecorder{
        .note =
            [](const char* path) {
                noted.push_back(path);
                existedWhenNoted = existedWhenNoted || fs::exists(path);
            },
        .forget = [](const char* path) { forgotten.push_back(path); },
    };
    std::string path;
    std::FILE* f = os::createWorkFile(dir.path.c_str(), path, &kRecorder);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(noted, std::vector<std::string>{path});
    std::string second;
    ASSERT_TRUE(os::linkWorkFile(path.c_str(), dir.path.c_str(), second, &kRecorder));
    EXPECT_EQ(noted, (std::vector<std::string>{path, second}));
    EXPECT_FALSE(existedWhenNoted);
    EXPECT_TRUE(forgotten.empty());
    // A folder that is not there: the name noted is forgotten.
    EXPECT_EQ(os::createWorkFile(dir.file("missing").c_str(), path, &kRecorder), nullptr);
    EXPECT_FALSE(os::linkWorkFile(second.c_str(), dir.file("missing").c_str(), path, &kRecorder));
    ASSERT_EQ(forgotten.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(noted.end() - 2, noted.end()), forgotten);
}

namespace safesave_steps {

// The steps of the commits of one save as the seam saw them, with the bytes
// the work file held when it was flushed; `failAt` makes that step fail.
struct StepRecord {
    std::vector<std::string> steps;
    std::string flushedBytes;
    int failAt = -1; // index into the steps of the save, -1 none
} record;

std::string slurpFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
    return out;
}

bool recordStep(os::SaveStep step, const char* path) {
    const char* names[] = {"sync work", "rename", "sync folder"};
    record.steps.emplace_back(std::string(names[static_cast<int>(step)]) + " " + fs::path(path).filename().string());
    if (step == os::SaveStep::syncWork) record.flushedBytes += slurpFile(path) + "|";
    return static_cast<int>(record.steps.size()) - 1 != record.failAt;
}

constexpr os::SaveStepOps kStepRecorder{.beforeStep = recordStep};

// The names and contents of a folder's files.
std::vector<std::string> folderState(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string() + "=" + slurpFile(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

class SaveStepTest : public SafeSaveTest {
protected:
    void TearDown() override {
        os::setSaveStepOps(nullptr);
        record = StepRecord{};
        SafeSaveTest::TearDown();
    }
    int16_t saveKeepingBackup(const std::string& target, const std::string& content) {
        StreamFile s;
        char work[kMaxPath];
        if (!beginSafeSave(&s, target.c_str(), work)) return -1;
        EXPECT_TRUE(writeText(&s, content.c_str()));
        return finishSafeSaveKeepingBackup(&s, target.c_str(), work);
    }
};

// A save's data are written before the work file is flushed, the flush comes
// before the rename over the target, the folder is flushed after it; with a
// backup, the copy of the old file goes through the same steps first.
TEST_F(SaveStepTest, ASaveWritesSyncsRenamesAndSyncsTheFolderInThatOrder) {
    const std::string target = dir.file("Daten.QTF");
    os::setSaveStepOps(&kStepRecorder);
    ASSERT_EQ(save(target, "erste Fassung"), 1);
    ASSERT_EQ(record.steps.size(), 3u);
    EXPECT_EQ(record.steps[0].rfind("sync work tm", 0), 0u) << record.steps[0];
    EXPECT_EQ(record.steps[1], "rename Daten.QTF");
    EXPECT_EQ(record.steps[2], "sync folder " + fs::path(dir.path).filename().string());
    EXPECT_EQ(record.flushedBytes, "erste Fassung|") << "the data are complete when the work file is flushed";

    record = StepRecord{};
    ASSERT_EQ(saveKeepingBackup(target, "zweite Fassung"), 1);
    ASSERT_EQ(record.steps.size(), 6u);
    EXPECT_EQ(record.steps[1], "rename Daten.QT~");
    EXPECT_EQ(record.steps[4], "rename Daten.QTF");
    EXPECT_EQ(record.flushedBytes, "erste Fassung|zweite Fassung|");
    EXPECT_EQ(slurpFile(dir.file("Daten.QT~")), "erste Fassung");
}

// A step that fails leaves the folder as it was: the old file, the old
// backup (or none), no work file and no stray backup. Only the folder's
// flush after the rename cannot take the rename back: the new file stays,
// as the system will write it.
TEST_F(SaveStepTest, AFailureAtAnyStepLeavesTheFolderAsItWas) {
    const std::string target = dir.file("Daten.QTF");
    for (bool olderBackup : {false, true}) {
        for (int failAt = 0; failAt < 6; ++failAt) {
            SCOPED_TRACE(std::to_string(failAt) + (olderBackup ? " with an older backup" : " without backup"));
            fs::remove_all(dir.path);
            fs::create_directories(dir.path);
            os::setSaveStepOps(nullptr);
            ASSERT_EQ(save(target, "alt"), 1);
            if (olderBackup) ASSERT_EQ(save(dir.file("Daten.QT~"), "älter"), 1);
            const std::vector<std::string> before = folderState(dir.path);
            record = StepRecord{.failAt = failAt};
            os::setSaveStepOps(&kStepRecorder);
            const int16_t saved = saveKeepingBackup(target, "neu");
            os::setSaveStepOps(nullptr);
            ASSERT_GT(record.steps.size(), static_cast<size_t>(failAt));
            const std::string& step = record.steps[static_cast<size_t>(failAt)];
            EXPECT_TRUE(noWorkFileIn(dir.path));
            if (step.rfind("sync folder", 0) == 0) {
                EXPECT_EQ(saved, 1) << step;
                continue;
            }
            EXPECT_EQ(saved, 0) << step;
            EXPECT_EQ(folderState(dir.path), before) << step;
        }
    }
}

} // namespace safesave_steps
