/*
 * Runs the file calls against the real file system: exclusive creation, status queries, name
 * matching, random bits and the question whether a path is missing. Tests that touch the disk work
 * in a scratch directory of their own, removed by its holder's destructor even when a fatal
 * assertion leaves the test early.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace file_test {

namespace fs = std::filesystem;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("qavo-os-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Dir() {
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(OsFile, ExclusiveCreateNeverOpensAnExistingFile) {
    Dir d;
    std::string p = (d.path / "w.$$$").string();
    os::CreateFailure why;
    bool attached;
    std::FILE* f = os::createExclusive(p.c_str(), why, attached);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(attached);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::fclose(f);
    // The file of the first call is closed but still there, so its name is taken.
    EXPECT_EQ(os::createExclusive(p.c_str(), why, attached), nullptr);
    EXPECT_EQ(why, os::CreateFailure::exists);
    // A symbolic link planted under the name is not followed.
    std::string target = (d.path / "target").string();
    std::string link = (d.path / "link.$$$").string();
    // The link dangles, as its target was never made. A create that followed it would bring the
    // target into being, which the check after the call rules out.
    fs::create_symlink(target, link);
    EXPECT_EQ(os::createExclusive(link.c_str(), why, attached), nullptr);
    EXPECT_FALSE(fs::exists(target));
    // The parent no/dir does not exist, so this failure must be told apart from a name already
    // taken.
    EXPECT_EQ(os::createExclusive((d.path / "no/dir/x").c_str(), why, attached), nullptr);
    EXPECT_EQ(why, os::CreateFailure::hopeless);
}

TEST(OsFile, StatTellsReadOnlyFiles) {
    Dir d;
    std::string p = (d.path / "f").string();
    std::ofstream(p) << "abc";
    os::PathInfo info;
    ASSERT_TRUE(os::statPath(p.c_str(), info));
    EXPECT_TRUE(info.isRegular);
    EXPECT_EQ(info.size, 3);
    EXPECT_FALSE(info.readOnly);
    fs::permissions(p, fs::perms::owner_read);
    ASSERT_TRUE(os::statPath(p.c_str(), info));
    EXPECT_TRUE(info.readOnly);
    // info still says read-only from the query before, so this also shows that each query sets the
    // field anew.
    ASSERT_TRUE(os::statPath(d.path.c_str(), info));
    EXPECT_TRUE(info.isDir);
    EXPECT_FALSE(info.readOnly);
    EXPECT_FALSE(os::statPath((d.path / "none").c_str(), info));
    EXPECT_FALSE(info.exists);
}

TEST(OsFile, NamesMatchWithoutRegardToCase) {
    EXPECT_TRUE(os::matchName("*.QSL", "symbol1.qsl"));
    EXPECT_TRUE(os::matchName("SYMBOL?.QSL", "Symbol7.Qsl"));
    // The pattern has to cover the whole name, not just a part of it.
    EXPECT_FALSE(os::matchName("*.QSL", "symbol.qsl.bak"));
    // A star alone does not match a name that starts with a dot.
    EXPECT_FALSE(os::matchName("*", ".hidden"));
}

TEST(OsFile, RandomBitsDiffer) { EXPECT_NE(os::randomBits(), os::randomBits()); }

} // namespace

TEST(OsFile, OnlyAPathTheSystemCannotFindIsMissing) {
    Dir d;
    // A folder named in UTF-8 on the disk; the program names it in code page 850.
    const fs::path folder = d.path / "Gr\xC3\xB6\xC3\x9F"
                                     "e";
    fs::create_directories(folder);
    std::ofstream(folder / "a.QSL") << "x";
    // The same folder as the program spells it: 0x94 is the two bytes C3 B6 on disk, 0xE1 is C3
    // 9F.
    const std::string program = d.path.string() + "/Gr\x94\xE1"
                                                  "e";
    const std::string closed = (d.path / "closed").string();
    fs::create_directories(closed + "/inner");
    // The inner folder exists, so the expected answer holds for an ordinary user, who is shut out,
    // and for root, who is not.
    fs::permissions(closed, fs::perms::none);
    struct Case {
        std::string path;
        bool missing;
    } cases[] = {
        {program, false},
        {program + "/a.QSL", false},
        {program + "/b.QSL", true},
        {program + "/a.QSL/below", true}, // a file on the way
        {d.path.string() + "/absent/x", true},
        {closed + "/inner", false}, // cannot be queried: not missing
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(os::isPathMissing(c.path.c_str()), c.missing);
    }
    // Gives the rights back so that the scratch directory can be emptied by its destructor.
    fs::permissions(closed, fs::perms::owner_all);
}

} // namespace file_test
