/*
 * Runs the file, directory, drive and place helpers against the real file system, with ScratchDir
 * supplying the directory for most of the tests. Failures that are reported to the user are
 * checked through the message box double: clearShownMessages empties its record before a call, and
 * shownMessages is read after it. Several tests change state shared by the whole process, namely
 * the environment, the time zone, the current directory and the stored program and start
 * directories. Order therefore matters where a test expects such state to be untouched, as the
 * program directory test at the end does.
 */
#include "framework/files/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "framework/files/directories.h"
#include "framework/files/drives.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/files/programdir.h"
#include "framework/files/safesave.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(Files, ExistenceInfoAndSize) {
    ScratchDir dir;
    std::string path = dir.write("a.txt", "hello");
    EXPECT_TRUE(fileExists(path.c_str()));
    EXPECT_FALSE(fileExists(dir.file("none").c_str()));
    EXPECT_FALSE(fileExists(dir.path.c_str())); // a directory is not a file
    // An empty name is answered like a missing file.
    EXPECT_FALSE(fileExists(""));

    FileInfo info;
    ASSERT_TRUE(queryFileInfo(path.c_str(), &info));
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.readOnly, 0);
    EXPECT_NE(info.stamp, 0u);
    ASSERT_TRUE(queryFileInfo(dir.path.c_str(), &info));
    EXPECT_EQ(info.size, 0);

    // The sevens are stale values: zeros after the failed query show that queryFileInfo clears the
    // record even when it returns false.
    info = FileInfo{7, 7, 7};
    EXPECT_FALSE(queryFileInfo(dir.file("none").c_str(), &info));
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.stamp, 0u);
    EXPECT_EQ(info.readOnly, 0);

    // getFileSize behaves differently on failure: it leaves the caller's variable alone, so the -1
    // survives until the query that succeeds.
    int32_t size = -1;
    EXPECT_FALSE(getFileSize(dir.file("none").c_str(), &size));
    EXPECT_EQ(size, -1);
    EXPECT_TRUE(getFileSize(path.c_str(), &size));
    EXPECT_EQ(size, 5);

    EXPECT_FALSE(isReadOnlyFile(path.c_str()));
    EXPECT_FALSE(isReadOnlyFile(dir.file("none").c_str())); // a new name may be written
    // Taking away the owner's write permission is enough to turn the flag from the 0 seen above to
    // 1.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(queryFileInfo(path.c_str(), &info));
    EXPECT_EQ(info.readOnly, 1);
    EXPECT_TRUE(isReadOnlyFile(path.c_str()));
}

TEST(Files, PackedStamps) {
    // 2024-03-15 13:45:30
    uint16_t date = static_cast<uint16_t>(((2024 - 1980) << 9) | (3 << 5) | 15);
    // Seconds are stored halved to fit five bits, so 30 becomes 15. With these shifts the date is
    // 44 * 512 + 3 * 32 + 15 = 22639 and the time 13 * 2048 + 45 * 32 + 15 = 28079.
    uint16_t time = static_cast<uint16_t>((13 << 11) | (45 << 5) | 15);
    // The time fills the upper 16 bits and the date the lower 16, so comparing two stamps as
    // numbers does not tell which file is newer.
    EXPECT_EQ(packFileStamp(date, time), static_cast<uint32_t>(time) * 65536u + date);

    ScratchDir dir;
    std::string path = dir.write("t.txt", "x");
    // The expected hour holds only in UTC, so the zone is fixed here whatever the machine uses;
    // tzset makes the C library take up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2024-03-15 13:45:30 UTC
    fs::last_write_time(
        path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1710510330))));
    FileInfo info;
    ASSERT_TRUE(queryFileInfo(path.c_str(), &info));
    EXPECT_EQ(info.stamp, packFileStamp(date, time));
    // Before 1980 the stamp holds at 1980-01-01.
    EXPECT_EQ(stampFromTime(0), packFileStamp(static_cast<uint16_t>((1 << 5) | 1), 0));
}

TEST(Files, DeleteAndRename) {
    ScratchDir dir;
    std::string a = dir.write("a", "1");
    // Deleting a file that is not there succeeds, since the wanted state is already reached.
    EXPECT_TRUE(deleteFile(dir.file("missing").c_str()));
    EXPECT_TRUE(deleteFile(a.c_str()));
    EXPECT_FALSE(fs::exists(a));
    std::string b = dir.write("b", "2");
    std::string c = dir.write("c", "3");
    // The target exists already and is replaced: c held "3" and reads "2" afterwards.
    EXPECT_TRUE(renameFile(b.c_str(), c.c_str()));
    EXPECT_EQ(dir.read("c"), "2");
    // The first rename moved b away, so the same call now has no source.
    EXPECT_FALSE(renameFile(b.c_str(), c.c_str()));

    // A delete the system refuses, even to root: a file of /proc.
    clearShownMessages();
    // The file must exist for the next check to mean something, because deleteFile returns true
    // for a missing one.
    ASSERT_TRUE(fileExists("/proc/version"));
    EXPECT_FALSE(deleteFile("/proc/version"));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::framework::readOnlyOrDeleteRefused);
    EXPECT_EQ(shownMessages()[0].beep, 1);
    EXPECT_EQ(shownMessages()[0].args[0], "/proc/version");
}

TEST(Files, CopyFileAndMissingDirectories) {
    ScratchDir dir;
    std::string src = dir.write("src.dat", std::string(9000, 'q'));
    // A read-only source must not yield a read-only copy; the owner's write permission of the
    // target is checked below.
    fs::permissions(src, fs::perms::owner_read);
    std::string dst = dir.file("dst.dat");
    dir.write("dst.dat", "old");
    clearShownMessages();
    ASSERT_TRUE(copyFile(src.c_str(), dst.c_str(), 0));
    EXPECT_EQ(dir.read("dst.dat"), std::string(9000, 'q'));
    EXPECT_NE(fs::status(dst).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(shownMessages().empty());

    // None of x, y and z exists yet. copyFileMakeDirs creates them, whereas plain copyFile fails
    // below on a target in a missing directory.
    std::string deep = dir.file("x/y/z/copy.dat");
    ASSERT_TRUE(copyFileMakeDirs(src.c_str(), deep.c_str(), 0));
    EXPECT_EQ(dir.read("x/y/z/copy.dat").size(), 9000u);

    clearShownMessages();
    EXPECT_FALSE(copyFile(dir.file("missing").c_str(), dst.c_str(), 0));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].id, ids::framework::fileNotOpened);
    // The message names the file that could not be opened: the source here, the target in the next
    // case.
    EXPECT_EQ(shownMessages()[0].args[0], dir.file("missing"));
    clearShownMessages();
    EXPECT_FALSE(copyFile(src.c_str(), dir.file("no/dir/f").c_str(), 0));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].args[0], dir.file("no/dir/f"));
    // No work files were left behind.
    for (auto& e : fs::directory_iterator(dir.path)) EXPECT_NE(e.path().extension(), ".$$$");
}

TEST(Files, EnsureFileInDirAndAccess) {
    ScratchDir dir;
    fs::create_directory(dir.file("src"));
    dir.write("src/A.TXT", "a");
    EXPECT_TRUE(ensureFileInDir(dir.file("dst/deeper").c_str(), dir.file("src").c_str(), "A.TXT"));
    EXPECT_EQ(dir.read("dst/deeper/A.TXT"), "a");
    // The file is already in place from the call before, so the missing source directory does not
    // matter.
    EXPECT_TRUE(ensureFileInDir(dir.file("dst/deeper").c_str(), dir.file("none").c_str(), "A.TXT"));
    // B.TXT is in neither directory, so there is nothing to copy and the call fails.
    EXPECT_FALSE(ensureFileInDir(dir.file("dst").c_str(), dir.file("src").c_str(), "B.TXT"));

    std::string f = dir.write("f", "x");
    // Zero means success here, the reverse of the bool functions in the tests above.
    EXPECT_EQ(checkFileAccess(f.c_str(), 0), 0);
    EXPECT_EQ(checkFileAccess(f.c_str(), 'f'), 0);
    EXPECT_EQ(checkFileAccess(f.c_str(), 'r'), 0);
    EXPECT_EQ(checkFileAccess(f.c_str(), 'w'), 0);
    EXPECT_NE(checkFileAccess(f.c_str(), 'x'), 0);
    EXPECT_NE(checkFileAccess(dir.file("none").c_str(), 'f'), 0);
}

TEST(SafeSave, ReplacesOnlyAfterCompleteWrite) {
    ScratchDir dir;
    std::string target = dir.write("doc.qgf", "old content");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    StreamFile s;
    char work[kMaxPath];
    ASSERT_TRUE(beginSafeSave(&s, target.c_str(), work));
    // The work file lies beside the target, which keeps both on one file system.
    EXPECT_EQ(fs::path(work).parent_path(), dir.path);
    EXPECT_TRUE(writeText(&s, "new"));
    // Until finishSafeSave runs, a reader of the target still gets the complete old text.
    EXPECT_EQ(dir.read("doc.qgf"), "old content");
    ASSERT_TRUE(finishSafeSave(&s, target.c_str(), work));
    EXPECT_EQ(dir.read("doc.qgf"), "new");
    EXPECT_FALSE(fs::exists(work));
    // The replaced file keeps the target's mode, 0640, and does not take on whatever mode the work
    // file was created with.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The same stream and name buffer serve a second save. Abandoning it removes the work file and
    // leaves the target as the first save made it.
    ASSERT_TRUE(beginSafeSave(&s, target.c_str(), work));
    writeText(&s, "abandoned");
    abandonSafeSave(&s, work);
    EXPECT_EQ(dir.read("doc.qgf"), "new");
    EXPECT_FALSE(fs::exists(work));
}

TEST(Directories, CurrentDirMakeRemoveAndChange) {
    ScratchDir dir;
    char saved[kMaxPath], now[kMaxPath];
    // The current directory belongs to the whole process, so it is kept here and restored before
    // sub is removed. Zero means success.
    ASSERT_EQ(getCurrentDir(saved), 0);
    std::string sub = dir.file("sub");
    EXPECT_TRUE(makeDir(sub.c_str()));
    EXPECT_FALSE(makeDir(sub.c_str()));
    EXPECT_TRUE(dirExists(sub.c_str()));
    // The empty name passes as an existing directory, yet changeDir refuses it further down.
    EXPECT_TRUE(dirExists(""));
    EXPECT_FALSE(dirExists(dir.file("none").c_str()));
    EXPECT_TRUE(changeDir(dir.path.c_str()));
    EXPECT_TRUE(changeDir("sub"));
    ASSERT_EQ(getCurrentDir(now), 0);
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is made canonical before comparing.
    EXPECT_EQ(fs::path(now), fs::canonical(sub));
    EXPECT_TRUE(changeDir(".."));
    ASSERT_EQ(getCurrentDir(now), 0);
    EXPECT_EQ(fs::path(now), fs::canonical(dir.path));
    EXPECT_FALSE(changeDir("none"));
    EXPECT_FALSE(changeDir(""));
    EXPECT_TRUE(changeDir(saved));
    EXPECT_TRUE(removeDir(sub.c_str()));
    EXPECT_FALSE(removeDir(sub.c_str()));

    char module[kMaxPath];
    EXPECT_TRUE(queryModuleDir(module));
    EXPECT_TRUE(fs::exists(fs::path(module) / "framework_tests"));
}

TEST(Directories, FindFileByPatternIgnoringCase) {
    ScratchDir dir;
    dir.write("symbol1.qsl", "1234");
    dir.write("SYMBOL2.QSL", "12");
    dir.write("other.txt", "");
    dir.write(".hidden.qsl", "");
    fs::create_directory(dir.file("folder.qsl"));
    FindFileData data;
    std::string pattern = dir.file("*.QSL");
    std::vector<std::string> names;
    // A first of 1 starts the search and 0 continues it with the same data record, until findFile
    // returns false.
    for (int16_t first = 1; findFile(&data, pattern.c_str(), 0, first); first = 0) {
        names.push_back(data.name);
        EXPECT_EQ(data.directory, 0);
    }
    endFindFile(&data);
    // Names come in byte order, not alphabetically without case: 'S' is 83 and 's' is 115, so
    // SYMBOL2 precedes symbol1. The hidden file and the folder are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"SYMBOL2.QSL", "symbol1.qsl"}));
    EXPECT_EQ(data.size, 0);
    EXPECT_EQ(data.stamp, 0u);

    names.clear();
    pattern = dir.file("*.*");
    for (int16_t first = 1; findFile(&data, pattern.c_str(), kFindDirectories, first); first = 0) {
        names.push_back(data.name);
        if (names.back() == "folder.qsl") {
            // The directory mark is 16, not 1, so callers should test it for nonzero.
            EXPECT_EQ(data.directory, 16);
        }
        if (names.back() == "symbol1.qsl") {
            EXPECT_EQ(data.size, 4);
        }
    }
    // The two symbol files, other.txt and the folder make four; the name with a leading dot stays
    // out even for this pattern.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_FALSE(findFile(&data, dir.file("none/*").c_str(), 0, 1));
    EXPECT_FALSE(findFile(&data, pattern.c_str(), 0, 0)); // closed search stays closed
}

TEST(Places, TempDirSettingsDirAndDrives) {
    char out[kMaxPath];
    const char* oldQ = std::getenv("QAVOTMP");
    std::string keepQ = oldQ ? oldQ : "";
    // The directory need not exist, and the trailing slash is cut off. The steps below remove one
    // variable after the other to show the order: QAVOTMP, then TMPDIR, then /tmp.
    setenv("QAVOTMP", "/some/where/", 1);
    getTempDir(out);
    EXPECT_STREQ(out, "/some/where");
    unsetenv("QAVOTMP");
    setenv("TMPDIR", "/var/tmp", 1);
    getTempDir(out);
    EXPECT_STREQ(out, "/var/tmp");
    unsetenv("TMPDIR");
    getTempDir(out);
    EXPECT_STREQ(out, "/tmp");
    if (oldQ) setenv("QAVOTMP", keepQ.c_str(), 1);

    ScratchDir dir;
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    ASSERT_TRUE(getSettingsDir(out));
    // getSettingsDir just works out the name; makeSettingsDir creates the directory.
    EXPECT_EQ(std::string(out), dir.file("qavo"));
    EXPECT_TRUE(makeSettingsDir());
    EXPECT_TRUE(fs::is_directory(dir.file("qavo")));
    ASSERT_TRUE(getSettingsFilePath("QAVO.CFG", out));
    EXPECT_EQ(std::string(out), dir.file("qavo/QAVO.CFG"));
    // Reads look in the settings directory first.
    dir.write("qavo/QFORMULA.TXT", "mine");
    ASSERT_TRUE(findProgramFile("QFORMULA.TXT", out));
    EXPECT_EQ(std::string(out), dir.file("qavo/QFORMULA.TXT"));
    EXPECT_FALSE(findProgramFile("NOSUCH.TXT", out));
    // A relative XDG_CONFIG_HOME is ignored, so the directory falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", dir.path.c_str(), 1);
    ASSERT_TRUE(getSettingsDir(out));
    EXPECT_EQ(std::string(out), dir.file(".config/qavo"));

    EXPECT_EQ(getCurrentDrive(), kRootDrive);
    EXPECT_TRUE(setCurrentDrive(kRootDrive));
    EXPECT_FALSE(setCurrentDrive(0));
    EXPECT_EQ(getDriveMap(), 1u << kRootDrive);
    // This call counts drives one higher than the others: kRootDrive + 1 means the root drive
    // here, and 1 means drive 0, which does not exist.
    EXPECT_GT(getDiskFreeBlocks(kRootDrive + 1), 0u);
    EXPECT_EQ(getDiskFreeBlocks(1), 0u);
    EXPECT_FALSE(queryVolumeLabel("/", out));
    EXPECT_GE(queryDriveKind(dir.path.c_str()), 0);
    // A path not created yet still gets an answer.
    EXPECT_GE(queryDriveKind(dir.file("not/yet/there").c_str()), 0);
    ASSERT_TRUE(getBootDriveRoot(out));
    EXPECT_STREQ(out, "/");
}

TEST(Places, StartDirectoryIsRemembered) {
    char out[kMaxPath], cwd[kMaxPath];
    ASSERT_EQ(getCurrentDir(cwd), 0);
    storeStartDirectory();
    getStartDirectory(out);
    EXPECT_STREQ(out, cwd);
}

} // namespace

namespace {

TEST(Places, ProgramDirIsStoredOnce) {
    char out[kMaxPath], module[kMaxPath];
    getProgramDir(out);
    // This holds only if nothing in the process has called storeProgramDir before this test.
    EXPECT_STREQ(out, "");
    storeProgramDir();
    getProgramDir(out);
    ASSERT_TRUE(queryModuleDir(module));
    EXPECT_STREQ(out, module);
}

} // namespace
