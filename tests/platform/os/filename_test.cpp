// File names cross the platform boundary as UTF-8 on disk and code page 850
// inside the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/os/environment.h"
#include "platform/os/file.h"
#include "platform/os/module.h"

namespace filename_test {

namespace fs = std::filesystem;

namespace {

// "Größe" in the program's code page and on disk.
const std::string kSizeCp850 = "Gr\x94\xE1"
                               "e";
// The same name takes five bytes in code page 850 and seven in UTF-8, since the two letters
// outside ASCII need two bytes each.
const std::string kSizeUtf8 = "Gr\xC3\xB6\xC3\x9F"
                              "e";

// A scratch directory seen from both sides: at() builds the path a test hands to the os calls, in
// code page 850, while onDisk() asks the standard library for the UTF-8 name. A conversion error
// made the same way in both directions therefore still shows.
struct Dir {
    fs::path path;
    Dir() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("qavo-osname-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A program path in the (ASCII) scratch directory.
    std::string at(const std::string& cp850) const { return path.string() + "/" + cp850; }
    bool onDisk(const std::string& utf8) const { return fs::exists(path / utf8); }
};

// Compares names byte by byte in code page 850. The result points into the list, so it is valid
// only while the list lives unchanged; it is null when no entry has the name.
const os::DirEntry* findEntry(const std::vector<os::DirEntry>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const os::DirEntry& e) { return e.name == name; });
    return it == list.end() ? nullptr : &*it;
}

TEST(OsFileName, PathsInGoToTheDiskAsUtf8) {
    Dir d;
    os::CreateFailure why;
    bool attached;
    // One file goes through the whole test: it is created, queried, renamed, opened and removed,
    // so each step needs the one before to have reached the right disk name.
    std::FILE* f = os::createExclusive(d.at(kSizeCp850 + ".$$$").c_str(), why, attached);
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    EXPECT_TRUE(d.onDisk(kSizeUtf8 + ".$$$"));

    os::PathInfo info;
    ASSERT_TRUE(os::statPath(d.at(kSizeCp850 + ".$$$").c_str(), info));
    EXPECT_EQ(info.size, 3);
    // Zero is the answer for granted access here, unlike the neighbouring calls, which return
    // true.
    EXPECT_EQ(os::checkAccess(d.at(kSizeCp850 + ".$$$").c_str(), 'w'), 0);
    // Both arguments have to be converted; the old and the new name each contain letters outside
    // ASCII.
    ASSERT_TRUE(os::renamePath(d.at(kSizeCp850 + ".$$$").c_str(), d.at(kSizeCp850 + ".qtf").c_str()));
    EXPECT_TRUE(d.onDisk(kSizeUtf8 + ".qtf"));
    std::FILE* r = os::openFile(d.at(kSizeCp850 + ".qtf").c_str(), "rb");
    ASSERT_NE(r, nullptr);
    std::fclose(r);
    EXPECT_TRUE(os::makeWritable(d.at(kSizeCp850 + ".qtf").c_str()));
    EXPECT_TRUE(os::syncFile(d.at(kSizeCp850 + ".qtf").c_str()));

    ASSERT_TRUE(os::makeDirectory(d.at("\x8E"
                                       "rger")
                                      .c_str())); // Ärger
    EXPECT_TRUE(fs::is_directory(d.path / "\xC3\x84rger"));
    os::FsInfo fsInfo;
    EXPECT_TRUE(os::queryFileSystem(d.at("\x8E"
                                         "rger")
                                        .c_str(),
                                    fsInfo));
    EXPECT_TRUE(os::removeDirectory(d.at("\x8E"
                                         "rger")
                                        .c_str()));
    EXPECT_FALSE(fs::exists(d.path / "\xC3\x84rger"));

    EXPECT_TRUE(os::removeFile(d.at(kSizeCp850 + ".qtf").c_str()));
    // An empty directory shows that no call left a second file under an unconverted name.
    EXPECT_TRUE(fs::is_empty(d.path));
}

TEST(OsFileName, ListingsAndDirectoriesComeBackAsCp850) {
    Dir d;
    // The temporary stream is closed at the end of the statement, so all five bytes are written
    // before the listing asks for the size.
    std::ofstream(d.path / (kSizeUtf8 + ".qgf")) << "12345";
    std::ofstream(d.path / "Preis\xE2\x82\xAC.txt") << "x"; // the euro sign: not in code page 850
    std::ofstream(d.path / "caf\xE9.txt") << "latin-1";     // not UTF-8 at all
    std::vector<os::DirEntry> list;
    ASSERT_TRUE(os::listDirectory(d.path.c_str(), list));
    // Just the three files: the directory's own dot entries are not listed.
    ASSERT_EQ(list.size(), 3u);
    const os::DirEntry* size = findEntry(list, kSizeCp850 + ".qgf");
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->nameSubstituted);
    EXPECT_TRUE(size->isRegular);
    EXPECT_EQ(size->size, 5); // stat found the file under its disk name
    // Each name has one character that cannot be converted, the three-byte euro sign or the lone
    // byte E9, and so gets one question mark.
    for (const char* lookalike : {"Preis?.txt", "caf?.txt"}) {
        const os::DirEntry* e = findEntry(list, lookalike);
        ASSERT_NE(e, nullptr) << lookalike;
        EXPECT_TRUE(e->nameSubstituted);
        EXPECT_TRUE(e->isRegular);
        // The lookalike name reaches no file, and removing it touches nothing.
        os::PathInfo info;
        // The question mark goes to the disk as an ordinary character, and no file has that name.
        EXPECT_FALSE(os::statPath(d.at(lookalike).c_str(), info));
        EXPECT_FALSE(os::removeFile(d.at(lookalike).c_str()));
    }
    EXPECT_TRUE(d.onDisk("Preis\xE2\x82\xAC.txt"));
    EXPECT_TRUE(d.onDisk("caf\xE9.txt"));
    // Each question mark stands for one byte of the program's name, so two cover the letters 0x94
    // and 0xE1; the four bytes of the UTF-8 form would not fit.
    EXPECT_TRUE(os::matchName("gr??E.QGF", (kSizeCp850 + ".qgf").c_str()));

    // The working directory belongs to the whole process, so it is kept here and set back at the
    // end, before the scratch directory is removed. An empty answer means unknown and could not be
    // restored.
    std::string saved = os::currentDirectory();
    ASSERT_FALSE(saved.empty());
    fs::create_directory(d.path / kSizeUtf8);
    ASSERT_TRUE(os::setCurrentDirectory(d.at(kSizeCp850).c_str()));
    EXPECT_EQ(os::currentDirectory(), d.at(kSizeCp850));
    // A working directory the program cannot name exactly is not known.
    fs::create_directory(d.path / "\xE2\x82\xAC");
    ASSERT_TRUE(os::setCurrentDirectory(d.path.c_str()));
    // Calls the system directly, because the euro sign has no byte in code page 850 and so no
    // program path can name this folder. The relative name relies on the directory set just
    // before.
    ASSERT_EQ(chdir("\xE2\x82\xAC"), 0);
    // An empty string comes back instead of a path with a question mark, which would name a
    // different folder.
    EXPECT_EQ(os::currentDirectory(), "");
    ASSERT_TRUE(os::setCurrentDirectory(saved.c_str()));
}

TEST(OsFileName, EnvironmentPathsComeBackAsCp850OrNotAtAll) {
    setenv("QAVO_TEST_DIR", ("/tmp/" + kSizeUtf8).c_str(), 1);
    EXPECT_EQ(os::getEnvironmentPath("QAVO_TEST_DIR"), "/tmp/" + kSizeCp850);
    // From here on the value is inconvertible, then empty, then unset. All three give an empty
    // string, so a caller cannot tell them apart.
    setenv("QAVO_TEST_DIR", "/tmp/\xE2\x82\xAC", 1);
    EXPECT_EQ(os::getEnvironmentPath("QAVO_TEST_DIR"), "");
    setenv("QAVO_TEST_DIR", "", 1);
    EXPECT_EQ(os::getEnvironmentPath("QAVO_TEST_DIR"), "");
    unsetenv("QAVO_TEST_DIR");
    EXPECT_EQ(os::getEnvironmentPath("QAVO_TEST_DIR"), "");
    std::string exe = os::getExecutableDir();
    // Ties the test to the binary's file name: it fails if the program is built under another one.
    EXPECT_TRUE(fs::exists(fs::path(exe) / "platform_os_tests")) << exe;
}

} // namespace

} // namespace filename_test
