// The names users and callers give files, through every route of the started
// program that writes a document or a picture: the Save As dialogs of graphs
// and tables, the macro functions QR_SAVEGRAPH and QR_SAVETAB, the export
// dispatcher of the export dialog, a printout to a file, and the copy tool.
// The file on disk has exactly the name given (case, blanks, extension); a
// name without extension gets the default one in lower case; an export gets
// its format's. Opening a name given in another case finds the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/rexxmacro.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "io/graphics/copytool.h"
#include "io/graphics/exportformats.h"
#include "io/graphics/graphprint.h"
#include "platform/win/test.h"
#include "shell/commandline.h"
#include "shell/programsettings.h"
#include "shell/startup.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"
#include "table/window/tablemenus.h"
#include "table/window/tableopen.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/titledbox_double.h"

namespace givennames_test {

namespace fs = std::filesystem;

namespace {

constexpr int16_t kSaveAsCommand = 28; // graph and table windows: Save As

// The names of the table, as a user or a script types them.
const std::vector<std::string>& givenNames() {
    static const std::vector<std::string> names = {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext", "dir with space/x.eps"};
    return names;
}

// One route that writes a file under a given path; 1 when it says it wrote.
struct Route {
    const char* name;
    std::function<int(const fs::path&)> write;
    // The file expected for each given name, in the order above.
    std::vector<std::string> expected;
    bool names = true; // the document takes the file's name
};

constexpr RexxTerminalOps kQuietTerminal{.showText = recordTitledBox};

class GivenNames : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qavo-givennames-" + std::to_string(std::random_device{}()));
    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(dir / "config");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        clearShownMessages();
        setMessageAnswer(1);
        setRexxTerminalOps(&kQuietTerminal);
        // No texts of the system (file name, date, time) on new pages.
        programSettings.fileNameText = programSettings.dateText = programSettings.timeText = 0;
    }
    void TearDown() override {
        setRexxTerminalOps(nullptr);
        for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
            w->ownerTag = 0;
            if (GraphDocument* d = graphDocumentOf(w)) d->modified = 0;
            if (TableDocument* t = tableDocumentOf(w)) t->flags &= static_cast<uint8_t>(~tableflag::modified);
        }
        endProgram();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A fresh folder for one case.
    fs::path caseFolder(const std::string& name) {
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        return folder;
    }
    // Every file under the folder, relative to it.
    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    QplWindow* newGraph() { return last = openGraphWindow("", 0, 1, 1, 0, 0, 0); }
    QplWindow* newTable() {
        last = openTableWindow("", "", 0, tableopen::newWindow);
        if (last) putCellText(tableDocumentOf(last), 1, 1, "1.5", 3);
        return last;
    }
    // The window the last route wrote from.
    QplWindow* last = nullptr;
    int runMacro(QplWindow* window, const std::string& text) {
        const fs::path macro = dir / "m.qcd";
        std::ofstream(macro) << "/* names */\nparse arg w\n" << text << "\n";
        return getCommandLineOps().runRexxMacro(window, macro.c_str());
    }
    int saveAsTyped(QplWindow* window, const fs::path& path, bool table) {
        const int dialogs = runWithFileDialogs(
            [&] {
                if (table)
                    tableWindowCommand(window, kSaveAsCommand, 0);
                else
                    sendWindowMessage(window, qplmsg::command, kSaveAsCommand, 0);
            },
            {typeFileName(path.string())});
        win::test::processPending();
        return dialogs >= 1 ? 1 : 0;
    }
    static std::string macroText(const char* function, const fs::path& path) {
        return "return " + std::string(function) + "(w, '" + path.string() + "')";
    }
};

} // namespace

TEST_F(GivenNames, EverySaveAndExportWritesTheNameGiven) {
    const std::vector<std::string> documentNames = {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext.qgf",
                                                    "dir with space/x.eps"};
    const std::vector<std::string> tableNames = {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext.qtf",
                                                 "dir with space/x.eps"};
    // The case's folder and the name given, for the routes that take them
    // apart.
    fs::path folderOfCase;
    std::string typed;
    const std::vector<Route> routes = {
        {"graph Save As", [&](const fs::path& p) { return saveAsTyped(newGraph(), p, false); }, documentNames},
        {"table Save As", [&](const fs::path& p) { return saveAsTyped(newTable(), p, true); }, tableNames},
        {"QR_SAVEGRAPH", [&](const fs::path& p) { return runMacro(newGraph(), macroText("QR_SAVEGRAPH", p)); },
         documentNames},
        {"QR_SAVETAB", [&](const fs::path& p) { return runMacro(newTable(), macroText("QR_SAVETAB", p)); }, tableNames},
        {"export dialog (EPS)",
         [&](const fs::path& p) {
             GraphExportOptions options = graphExportOptions();
             std::snprintf(options.extension, sizeof options.extension, "%s", "EPS");
             options.flags |= exportflag::noEpsPreview;
             return static_cast<int>(exportByExtension(newGraph(), p.c_str(), options));
         },
         {"a.eps", "A.eps", "Mixed Case.eps", "noext.eps", "dir with space/x.eps"},
         false},
        {"print to file",
         [&](const fs::path& p) {
             // The name typed into the print dialog, relative to the export
             // folder.
             PrintJob job{};
             job.exportDirectory = folderOfCase.string();
             std::snprintf(job.outputName, sizeof job.outputName, "%s", typed.c_str());
             EXPECT_EQ(fs::path(job.exportDirectory) / typed, p);
             std::ofstream(printFilePath(job, "/elsewhere/doc.qgf")) << "%!PS";
             return 1;
         },
         {"a.qgf", "A.QGF", "Mixed Case.qgf", "noext.ps", "dir with space/x.eps"},
         false},
    };
    int folder = 0;
    for (const Route& route : routes) {
        for (size_t i = 0; i < givenNames().size(); ++i) {
            const std::string& given = givenNames()[i];
            SCOPED_TRACE(std::string(route.name) + ": " + given);
            const fs::path base = caseFolder("case" + std::to_string(folder++));
            // The routes are given the path inside the case's own folder.
            folderOfCase = base / "sub";
            typed = given;
            fs::create_directories(folderOfCase / "dir with space");
            EXPECT_EQ(route.write(folderOfCase / given), 1);
            EXPECT_EQ(filesIn(base / "sub"), std::vector<std::string>{route.expected[i]});
            // A saved document is named after the file on disk.
            if (route.names && last) EXPECT_EQ(std::string(last->title), (base / "sub" / route.expected[i]).string());
            last = nullptr;
            for (int16_t n = 0; QplWindow* w = getWindowAt(n); ++n) w->ownerTag = 0;
        }
    }
}

// The copy tool copies graph files under their own names, whatever their
// case and blanks, into a folder whose name has blanks.
TEST_F(GivenNames, TheCopyToolKeepsTheNamesOfTheFilesItCopies) {
    const fs::path from = caseFolder("from"), to = dir / "to" / "dir with space";
    fs::create_directories(to);
    std::vector<std::string> copied;
    CopyToolState state{};
    for (const char* name : {"a.qgf", "A.QGF", "Mixed Case.qgf"}) {
        QplWindow* w = newGraph();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(saveGraphDocument(graphDocumentOf(w), (from / name).c_str(), 0, 0), 1);
        w->ownerTag = 0;
        graphDocumentOf(w)->modified = 0;
        destroyWindow(w);
        state.files.push_back((from / name).string());
        copied.push_back(name);
    }
    std::snprintf(state.graphTarget, sizeof state.graphTarget, "%s", to.c_str());
    std::snprintf(state.tableTarget, sizeof state.tableTarget, "%s", to.c_str());
    state.current = -1;
    ASSERT_EQ(copyGraphFiles(&state), 1);
    copied.push_back(kCopyToolLogName);
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(filesIn(to), copied);
}

// A name given in another case than the file's opens the file, from the
// macro functions and the program's open routes alike; with both names on
// disk, the exact one.
TEST_F(GivenNames, OpeningANameInAnotherCaseFindsTheFile) {
    const fs::path folder = caseFolder("open");
    QplWindow* w = newGraph();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(saveGraphDocument(graphDocumentOf(w), (folder / "X.QGF").c_str(), 0, 0), 1);
    graphDocumentOf(w)->modified = 0;
    destroyWindow(w);
    QplWindow* opened = openGraphWindow((folder / "x.qgf").c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(std::string(graphDocumentOf(opened)->fileName), (folder / "X.QGF").string());
    destroyWindow(opened);
    // Both: the exact name opens.
    fs::copy_file(folder / "X.QGF", folder / "x.qgf");
    opened = openGraphWindow((folder / "x.qgf").c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(std::string(graphDocumentOf(opened)->fileName), (folder / "x.qgf").string());
    destroyWindow(opened);
    // A table named in upper case, opened by its lower-case name.
    QplWindow* t = newTable();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(runMacro(t, macroText("QR_SAVETAB", folder / "WERTE.QTF")), 1);
    t->ownerTag = 0;
    tableDocumentOf(t)->flags &= static_cast<uint8_t>(~tableflag::modified);
    destroyWindow(t);
    QplWindow* table = openTableWindow((folder / "werte.qtf").c_str(), "", 0, tableopen::noQuestion);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::string(tableDocumentOf(table)->path), (folder / "WERTE.QTF").string());
}

} // namespace givennames_test
