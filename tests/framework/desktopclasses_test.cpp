/*
 * Checks that registering a desktop class teaches the system's MIME lookup its files, and that
 * removing an association edits mimeapps.list without disturbing other lines. MimeHome points the
 * two XDG variables at a scratch directory, so the calls under test and the xdg-mime process
 * started through the shell work on the same private files. It must therefore be built before the
 * first registration call in a test. The later tests run no desktop tools themselves: they compare
 * return values and what is on disk.
 */
#include "framework/files/desktopclasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/process.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME and XDG_CONFIG_HOME in a scratch directory for one test.
struct MimeHome {
    ScratchDir dir;
    std::string oldData, oldConfig;
    // Tells an unset variable from an empty one: what was not set before is removed again at the
    // end, not set to "".
    bool hadData = false, hadConfig = false;
    MimeHome() {
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadData = true, oldData = v;
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) hadConfig = true, oldConfig = v;
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        // The data directory is not created here, so a test can tell from its existence whether a
        // call wrote there.
        fs::create_directories(dir.file("config"));
    }
    ~MimeHome() {
        hadData ? setenv("XDG_DATA_HOME", oldData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
        hadConfig ? setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    }
    // The type the desktop's MIME lookup gives the file (xdg-mime as a GNOME
    // file manager asks it), through the shell.
    std::string queryType(const std::string& file) const {
        const std::string out = dir.file("type.txt");
        const std::string command =
            "XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype '" + file + "' > '" + out + "' 2>/dev/null";
        os::runProgram({"sh", "-c", command});
        // The redirect keeps the line end that xdg-mime prints; it is cut off so that the answer
        // compares equal to the bare type name.
        std::string type = dir.read("type.txt");
        while (!type.empty() && type.back() == '\n') type.pop_back();
        return type;
    }
};

TEST(DesktopClasses, RegisteredClassesNameTheirFiles) {
    MimeHome home;
    // x.qgf and Y.QGF hold no graph data, so the name alone has to give their type, in small
    // letters or capitals; noname has no extension, so its type has to come from its first bytes.
    const std::string graph = home.dir.write("x.qgf", "hello, no graph header\n");
    const std::string shouted = home.dir.write("Y.QGF", "hello\n");
    const std::string table = home.dir.write("noname", std::string("tQ6t") + std::string(20, '\0'));
    struct Case {
        std::string file;
        const char* type;
    };
    const Case cases[] = {{graph, "application/x-qavo-graph"},
                          {shouted, "application/x-qavo-graph"},
                          {table, "application/x-qavo-table"}};
    ASSERT_EQ(registerDesktopClass("QavoGData", "qgd"), 1);
    ASSERT_EQ(registerDesktopClass("QavoTData", "qtd"), 1);
    EXPECT_TRUE(fs::exists(home.dir.file("data/mime/packages/qavo-QavoGData.xml")));
    for (const Case& c : cases) EXPECT_EQ(home.queryType(c.file), c.type) << c.file;
    ASSERT_EQ(deregisterDesktopClass("QavoGData"), 1);
    ASSERT_EQ(deregisterDesktopClass("QavoTData"), 1);
    EXPECT_EQ(deregisterDesktopClass("QavoTData"), 0);
    // Checks for a different type, not for a certain one: what the lookup falls back to depends on
    // the MIME data installed on the machine.
    for (const Case& c : cases) EXPECT_NE(home.queryType(c.file), c.type) << c.file;
}

TEST(DesktopClasses, UnknownOrPathLikeNamesWriteNothing) {
    MimeHome home;
    for (const char* name : {"../../evil", "Qavo/GData", "..", "", "QavoGData/../../x"}) {
        EXPECT_EQ(registerDesktopClass(name, "m"), 0) << name;
        EXPECT_EQ(deregisterDesktopClass(name), 0) << name;
    }
    EXPECT_EQ(registerDesktopClass(nullptr, nullptr), 0);
    // MimeHome made config empty and made no data directory; both still being so shows that the
    // refused names left no trace.
    EXPECT_TRUE(fs::is_empty(home.dir.file("config")));
    EXPECT_FALSE(fs::exists(home.dir.file("data")));
}

TEST(DesktopClasses, RemovingAnAssociationKeepsEveryOtherByte) {
    MimeHome home;
    // The list holds near misses that a careless edit would hit: a key that begins with the one
    // removed, the same key under [Added Associations], blanks around '=', and one line ending in
    // CRLF among LF lines.
    const std::string list = "# mine\r\n[Default Applications]\n"
                             "text/plain=gedit.desktop\n"
                             "application/x-qavo-graph=qavo-graph.desktop\n"
                             "application/x-qavo-graph-extra=other.desktop\n"
                             "application/x-qavo-table = qavo-table.desktop\n"
                             "\n[Added Associations]\n"
                             "application/x-qavo-graph=qavo-graph.desktop;\n";
    struct Case {
        const char* name;
        int16_t (*remove)(const char*);
        const char* key;
        int16_t result;
        std::string expected;
    };
    const std::string withoutGraph = "# mine\r\n[Default Applications]\n"
                                     "text/plain=gedit.desktop\n"
                                     "application/x-qavo-graph-extra=other.desktop\n"
                                     "application/x-qavo-table = qavo-table.desktop\n"
                                     "\n[Added Associations]\n"
                                     "application/x-qavo-graph=qavo-graph.desktop;\n";
    const Case cases[] = {
        {"by type", removeAssocType, "application/x-qavo-graph", 1, withoutGraph},
        {"by the class's pattern in capitals", removeAssocFilter, "*.QGF", 1, withoutGraph},
        {"a key with blanks before '='", removeAssocType, "application/x-qavo-table", 1,
         "# mine\r\n[Default Applications]\n"
         "text/plain=gedit.desktop\n"
         "application/x-qavo-graph=qavo-graph.desktop\n"
         "application/x-qavo-graph-extra=other.desktop\n"
         "\n[Added Associations]\n"
         "application/x-qavo-graph=qavo-graph.desktop;\n"},
        {"a type without a line", removeAssocType, "image/png", 0, list},
        {"an unknown pattern", removeAssocFilter, "*.xyz", 0, list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, because a successful removal changes the file and the next
        // case must not see that.
        home.dir.write("config/mimeapps.list", list);
        EXPECT_EQ(c.remove(c.key), c.result);
        EXPECT_EQ(home.dir.read("config/mimeapps.list"), c.expected);
    }
    EXPECT_EQ(releaseModule("/usr/lib/libqgd.so"), 1);
}

} // namespace
