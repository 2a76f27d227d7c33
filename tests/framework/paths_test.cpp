/*
 * Tests how paths are split, joined, resolved, converted and numbered, and how extensions are
 * read, added and matched to file types. The functions write into buffers of the caller, mostly of
 * kMaxPath bytes, and several change the path in place. Directory and extension are found from '/'
 * and the last '.' of the final component, so dots in folder names must never count. The tables
 * also fix where similar functions differ, such as the three ways of combining a directory with a
 * name and the two ways of giving a path an extension.
 */
#include "framework/files/chosenpath.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <vector>
#include <string>

#include "framework/files/filetype.h"

namespace {

// One call fills both buffers; the chosen one is copied into the returned string before the local
// arrays go away.
std::string split(const char* path, bool wantDir) {
    char dir[kMaxPath], name[kMaxPath];
    splitPath(path, dir, name);
    return wantDir ? dir : name;
}

TEST(Paths, SplitAndJoin) {
    EXPECT_EQ(split("/DIR/NAME.QGF", true), "/DIR");
    EXPECT_EQ(split("/DIR/NAME.QGF", false), "NAME.QGF");
    EXPECT_EQ(split("NAME", true), "");
    EXPECT_EQ(split("NAME", false), "NAME");
    // The root keeps its slash, since an empty directory stands for a path without one.
    EXPECT_EQ(split("/NAME", true), "/");
    EXPECT_EQ(split("/NAME", false), "NAME");
    EXPECT_EQ(split("a\\b", false), "a\\b"); // '\' is an ordinary character
    // A caller may pass null for the parts it does not want, even for both.
    splitPath("/x/y", nullptr, nullptr);

    char out[kMaxPath];
    // An empty directory joins like the root. Splitting "NAME" and joining the parts again
    // therefore gives "/NAME", not the relative name.
    joinPath(out, "", "X");
    EXPECT_STREQ(out, "/X");
    joinPath(out, "/", "X");
    EXPECT_STREQ(out, "/X");
    joinPath(out, "/home/u", "a.qgf");
    EXPECT_STREQ(out, "/home/u/a.qgf");
    // Results are cut to the path limit, never written beyond it.
    std::string longDir(2000, 'd');
    // The cut takes the end of the result, so the file name is what gets lost.
    joinPath(out, longDir.c_str(), "X");
    EXPECT_EQ(std::string(out).size(), static_cast<size_t>(kMaxPath - 1));
    // out may be the directory buffer itself.
    std::strcpy(out, "/tmp");
    joinPath(out, out, "f");
    EXPECT_STREQ(out, "/tmp/f");
}

TEST(Paths, Extensions) {
    struct Case {
        const char* path;
        const char* ext;
    };
    // Only the last dot of the last component counts: "archive.tar.gz" gives "gz" and "/A.B/NAME"
    // nothing. "NAME." cannot be told from "NAME" by the result.
    const Case cases[] = {
        {"/A.B/NAME", ""},         {"NAME.", ""}, {"NAME", ""}, {"x.qgf", "qgf"}, {"/d/archive.tar.gz", "gz"},
        {"/a.b/c.d/e.QTF", "QTF"},
    };
    char out[kMaxPath];
    for (const Case& c : cases) {
        getFileExtension(c.path, out);
        EXPECT_STREQ(out, c.ext) << c.path;
    }
    char path[kMaxPath] = "/A.B/NAME";
    setFileExtension(path, "QGF");
    EXPECT_STREQ(path, "/A.B/NAME.QGF");
    // The second call replaces the extension set by the first instead of adding another.
    setFileExtension(path, "$$$");
    EXPECT_STREQ(path, "/A.B/NAME.$$$");
}

// What a file dialog's answer becomes: typed absolute paths stay whole, the
// user's own extension and case stay, a bare name gets the default one in
// lower case, whatever the case of the name.
TEST(Paths, ChosenNamesKeepWhatTheUserTyped) {
    struct Case {
        const char* dir;
        const char* name;
        const char* path;
    };
    // The directory is dropped only for an absolute name; "dir with space/x.eps" is appended with
    // its folder. Any extension the user typed suppresses the default, so "plan.v2.txt" stays,
    // while the dot in "/dot.dir" does not count as one.
    const Case cases[] = {
        {"/start/shell", "/home/u/data/saved.qgf", "/home/u/data/saved.qgf"},
        {"/start/shell", "saved.qgf", "/start/shell/saved.qgf"},
        {"/start/shell", "saved", "/start/shell/saved.qgf"},
        {"/start/shell", "LINIE", "/start/shell/LINIE.qgf"},
        {"/start/shell", "Plan2", "/start/shell/Plan2.qgf"},
        {"/start/shell", "Mixed Case.qgf", "/start/shell/Mixed Case.qgf"},
        {"/start/shell", "A.QGF", "/start/shell/A.QGF"},
        {"/start/shell", "dir with space/x.eps", "/start/shell/dir with space/x.eps"},
        {"/start/shell",
         "Gr\x94\xE1"
         "e",
         "/start/shell/Gr\x94\xE1"
         "e.qgf"},
        {"/start/shell", "plan.v2.txt", "/start/shell/plan.v2.txt"},
        {"/dot.dir", "name", "/dot.dir/name.qgf"},
        {"/", "top.QGF", "/top.QGF"},
    };
    for (const Case& c : cases) {
        char path[kMaxPath];
        // Joining comes first because the extension is added in place to the finished path.
        joinChosenPath(path, c.dir, c.name);
        addDefaultExtension(path, "QGF");
        EXPECT_STREQ(path, c.path) << c.dir << " + " << c.name;
    }
}

// A file whose format is fixed (an export, a palette, a style set) keeps an
// extension of its format in the case given; none, or another, becomes the
// format's in lower case.
TEST(Paths, FormatExtensionsKeepTheCaseGivenAndAreAddedInLowerCase) {
    struct Case {
        const char* given;
        const char* ext;
        const char* written;
    };
    // Unlike addDefaultExtension, a foreign extension is replaced: "/d/A.QGF" becomes "/d/A.eps",
    // with the name itself untouched. The wildcard in "x.*" counts as a foreign extension too.
    const Case cases[] = {
        {"/d/a.eps", "EPS", "/d/a.eps"},
        {"/d/A.EPS", "EPS", "/d/A.EPS"},
        {"/d/Mixed Case.Eps", "EPS", "/d/Mixed Case.Eps"},
        {"/d/noext", "EPS", "/d/noext.eps"},
        {"/d/NOEXT", "TIF", "/d/NOEXT.tif"},
        {"/d/a.qgf", "EPS", "/d/a.eps"},
        {"/d/A.QGF", "EPS", "/d/A.eps"},
        {"/dir with space/x.*", "PS", "/dir with space/x.ps"},
        {"/a.b/name", "QLO", "/a.b/name.qlo"},
    };
    for (const Case& c : cases) {
        char path[kMaxPath];
        std::strcpy(path, c.given);
        setFormatExtension(path, c.ext);
        EXPECT_STREQ(path, c.written) << c.given;
    }
    // A dialog offers the document's own name with the new extension, in
    // the document's folder; without a document "*." and the extension.
    char dir[kMaxPath], name[kMaxPath];
    EXPECT_EQ(proposeTargetName("/home/u/Messung Mai/temperatur.QGF", "EPS", dir, name), 1);
    EXPECT_STREQ(dir, "/home/u/Messung Mai");
    EXPECT_STREQ(name, "temperatur.eps");
    // Both buffers still hold the earlier answer, so this also shows that the directory is emptied
    // when there is no document.
    EXPECT_EQ(proposeTargetName("", "EPS", dir, name), 0);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(name, "*.eps");
}

// The drive letter is dropped, so equal paths on two drives become the same. A path relative to
// its drive stays relative: "d:sub\x.qgf" gives "sub/x.qgf". The case of the letters is kept.
TEST(Paths, LegacyPathsAreConverted) {
    char p1[kMaxPath] = "C:\\QAVO\\DATA\\X.QTF";
    convertLegacyPath(p1);
    EXPECT_STREQ(p1, "/QAVO/DATA/X.QTF");
    char p2[kMaxPath] = "d:sub\\x.qgf";
    convertLegacyPath(p2);
    EXPECT_STREQ(p2, "sub/x.qgf");
    char p3[kMaxPath] = "/already/linux";
    convertLegacyPath(p3);
    EXPECT_STREQ(p3, "/already/linux");
    char p4[kMaxPath] = "a/b";
    toBackslashes(p4);
    EXPECT_STREQ(p4, "a\\b");
    toForwardSlashes(p4);
    EXPECT_STREQ(p4, "a/b");
}

TEST(Paths, Validity) {
    EXPECT_FALSE(isValidPath(""));
    EXPECT_FALSE(isValidPath(nullptr));
    EXPECT_FALSE(isValidPath("a\tb"));
    EXPECT_TRUE(isValidPath("/home/u/x.qgf"));
    EXPECT_TRUE(isValidPath("relative name"));
    // A path of kMaxPath characters has no room left for its terminator; the buffers hold at most
    // one character less.
    EXPECT_FALSE(isValidPath(std::string(kMaxPath, 'a').c_str()));
    EXPECT_TRUE(isPathSeparator('/'));
    EXPECT_FALSE(isPathSeparator('\\'));
    const char* t = "/a/b";
    // The finders return pointers into the text passed in, here to offsets 0 and 2, and null when
    // there is no separator.
    EXPECT_EQ(findNextSeparator(t), t);
    EXPECT_EQ(findLastSeparator(t), t + 2);
    EXPECT_EQ(findLastSeparator("abc"), nullptr);
}

TEST(Paths, Resolve) {
    struct Case {
        const char* base;
        const char* rel;
        const char* out;
    };
    // The components are applied one by one: for "/A/B" and "../C", ".." removes B and C is added.
    // At the root ".." has no effect, and ".", doubled and trailing slashes vanish. An absolute
    // second part does not replace the base, as it would in joinChosenPath.
    const Case cases[] = {
        {"/A/B", "../C", "/A/C"},
        {"/", "..", "/"},
        {"/A/B/", "./x/./y", "/A/B/x/y"},
        {"/A", "../../..", "/"},
        {"/A/B", "/C", "/A/B/C"}, // a leading '/' of the relative part is skipped
        {"/A/B", "", "/A/B"},
        {"/A/B", "x//y/", "/A/B/x/y"},
    };
    char out[kMaxPath];
    for (const Case& c : cases) {
        resolvePath(out, c.base, c.rel);
        EXPECT_STREQ(out, c.out) << c.base << " + " << c.rel;
    }
}

// The extension is dropped and not put back, so a caller who wants one adds it afterwards. A name
// without a number starts at 00, and an existing number is counted up in place; behind the name it
// may grow to three digits, as from "PLAN_99" to "PLAN_100".
TEST(Paths, NumberedNames) {
    struct Case {
        const char* in;
        int prefix;
        const char* out;
    };
    const Case cases[] = {
        {"PLAN.QGF", 0, "PLAN_00"},
        {"PLAN_00.QGF", 0, "PLAN_01"},
        {"PLAN_07", 0, "PLAN_08"},
        {"VERYLONG.QGF", 0, "VERYLONG_00"},
        {"PLAN_99.QGF", 0, "PLAN_100"},
        {"AB", 0, "AB_00"},
        {"PLAN.QGF", 1, "00_PLAN"},
        {"07_PLAN.QGF", 1, "08_PLAN"},
        {"99_PLAN", 1, "10_PLAN"},
        {"VERYLONG", 1, "00_VERYLONG"},
        {"Messreihe Mai 2026.QGF", 0, "Messreihe Mai 2026_00"},
    };
    for (const Case& c : cases) {
        char name[kMaxPath];
        std::strcpy(name, c.in);
        nextNumberedName(name, sizeof name, static_cast<int16_t>(c.prefix), '_');
        EXPECT_STREQ(name, c.out) << c.in << " prefix " << c.prefix;
    }
}

TEST(Paths, NumberedNamesStayInTheirBuffer) {
    // Numbering adds up to three characters to a name without extension; a
    // buffer exactly as long as the name (the heap shows any byte beyond it)
    // gets the numbered name only when it has room.
    struct Case {
        const char* in;
        int prefix;
        size_t room;
        const char* out;
    };
    // "PLAN_00" needs 8 bytes with its terminator: room for 7 gives an empty name, room for 8 the
    // result. "PLAN_99" needs 9, because the number gains a digit. An empty name is thus the sign
    // that the numbered one did not fit, and the old name is gone by then.
    const Case cases[] = {
        {"PLAN", 0, 5, ""},        {"PLAN", 0, 7, ""},    {"PLAN", 0, 8, "PLAN_00"},     {"PLAN", 1, 5, ""},
        {"PLAN", 1, 8, "00_PLAN"}, {"PLAN_99", 0, 8, ""}, {"PLAN_99", 0, 9, "PLAN_100"}, {"PLAN.QGF", 0, 9, "PLAN_00"},
        {"AB", 0, 6, "AB_00"},
    };
    for (const Case& c : cases) {
        std::vector<char> name(c.room);
        // At most room - 1 characters are copied and the vector starts out zeroed, so the last
        // byte stays the terminator that strncpy might not write.
        std::strncpy(name.data(), c.in, c.room - 1);
        nextNumberedName(name.data(), name.size(), static_cast<int16_t>(c.prefix), '_');
        EXPECT_STREQ(name.data(), c.out) << c.in << " in " << c.room << " bytes";
    }
}

// The rows stand in the order of the library's own table, since getFileTypeExtAt is asked by row
// number. Codes may repeat: 7 has two extensions and 14 has three.
TEST(FileTypes, EveryExtensionOfTheTableIgnoringCase) {
    struct Row {
        FileType code;
        const char* ext;
    };
    const Row table[] = {
        {1, "QGF"},  {2, "MTL"},  {3, "GEM"},  {4, "WMF"},  {5, "QTF"},  {6, "MGE"},  {7, "EXE"},  {7, "COM"},
        {8, "OBJ"},  {9, "CSV"},  {10, "DIF"}, {11, "PAL"}, {12, "QFO"}, {13, "QLO"}, {14, "TXT"}, {14, "ASC"},
        {14, "DAT"}, {15, "QCD"}, {33, "QBT"}, {16, "WKS"}, {17, "WK1"}, {18, "DBF"}, {19, "WK3"}, {36, "WG2"},
        {20, "XLS"}, {21, "QPJ"}, {22, "MET"}, {23, "CLP"}, {24, "PS"},  {25, "PLT"}, {26, "AI"},  {27, "BMP"},
        {28, "TIF"}, {29, "PCX"}, {30, "EPS"}, {31, "RSC"}, {32, "STR"}, {34, "PRN"}, {35, "DOC"}, {37, "RTF"},
        {38, "WAV"}, {39, "NWF"}, {40, "QG~"}, {41, "MT~"}, {42, "QT~"}, {43, "MTP"}, {44, "DXF"}, {45, "SHP"},
        {46, "QLI"}, {47, "QGE"},
    };
    // A row added on one side only stops the build here, before the loop could run past the
    // shorter table.
    static_assert(sizeof table / sizeof table[0] == kFileTypeRows);
    for (int row = 0; row < kFileTypeRows; ++row) {
        const Row& r = table[row];
        std::string upper = std::string("/d.x/file.") + r.ext;
        std::string lower = upper, mixed = upper;
        for (size_t i = 0; i < lower.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(lower[i]));
            // Every second character becomes lower case. The extension starts at index 10, so
            // "QGF" turns into "QgF".
            if (i % 2) mixed[i] = lower[i];
        }
        EXPECT_EQ(getFileType(upper.c_str()), r.code) << upper;
        EXPECT_EQ(getFileType(lower.c_str()), r.code) << lower;
        EXPECT_EQ(getFileType(mixed.c_str()), r.code) << mixed;
        char ext[8];
        // A failed lookup has to end the test, as `ext` would be read without having been set.
        ASSERT_TRUE(getFileTypeExtAt(static_cast<int16_t>(row), ext));
        EXPECT_STREQ(ext, r.ext);
    }
    char ext[8];
    // The table has rows 0 to 49, so 50 is the first one behind it.
    EXPECT_FALSE(getFileTypeExtAt(50, ext));
    EXPECT_FALSE(getFileTypeExtAt(-1, ext));
    ASSERT_TRUE(getFileTypeExt(7, ext));
    // For a code with several extensions the first row wins: "EXE" before "COM", "TXT" before
    // "ASC" and "DAT".
    EXPECT_STREQ(ext, "EXE");
    ASSERT_TRUE(getFileTypeExt(14, ext));
    EXPECT_STREQ(ext, "TXT");
    EXPECT_FALSE(getFileTypeExt(48, ext));
    EXPECT_FALSE(getFileTypeExt(-1, ext));
    // 0 stands for no known type, whether the extension is absent, empty, unknown or only part of
    // a folder name.
    EXPECT_EQ(getFileType("NAME"), 0);
    EXPECT_EQ(getFileType("NAME."), 0);
    EXPECT_EQ(getFileType("/x.qgf/NAME"), 0);
    EXPECT_EQ(getFileType("x.unknown"), 0);
}

} // namespace
