// Table windows on the headless window system with the window library, the
// screen driver, the shipped resource library, the table window's slots of
// the model's operations, a program stand-in for the table window's host
// and message boxes answered from a script. The windows run the table
// window's own handler.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/resources/reslib.h"
#include "framework/windows/undolist.h"
#include "framework/windows/window.h"
#include "framework/windows/windowmessages.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphprefs.h"
#include "graphics/drivers/drivers.h"
#include "graphics/vgc.h"
#include "graphics/vgcdriver.h"
#include "platform/win/test.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tableprefs.h"
#include "table/tableundo.h"
#include "table/tablewindowops.h"
#include "table/window/tablehostops.h"
#include "table/window/tablesave.h"
#include "table/window/tablewindowframe.h"
#include "table/window/tablewindowhandler.h"
#include "table/window/tablewindowservices.h"
#include "tests/framework/scratch_dir.h"
#include "tests/support/filedialogscript.h"
#include "tests/support/messagebox_double.h"

// What the program stand-in was asked.
struct FakeHost {
    std::string directory;              // the current table directory
    std::vector<std::string> recent;    // paths entered in the recent-file list
    std::vector<QplWindow*> recentWith; // with their windows
    int32_t undoSteps = 7, undoBytes = 12345;
};
inline FakeHost fakeHost;

inline void fakeGetDirectory(char* out) { std::snprintf(out, 1024, "%s", fakeHost.directory.c_str()); }
inline void fakeSetDirectory(const char* dir) { fakeHost.directory = dir; }
inline void fakeUndoLimits(int32_t* steps, int32_t* bytes) {
    *steps = fakeHost.undoSteps;
    *bytes = fakeHost.undoBytes;
}
inline void fakeRecent(QplWindow* window, const char* path) {
    fakeHost.recent.emplace_back(path);
    fakeHost.recentWith.push_back(window);
}
inline constexpr TableHostOps kFakeHost{
    .getTableDirectory = fakeGetDirectory,
    .setTableDirectory = fakeSetDirectory,
    .getUndoLimits = fakeUndoLimits,
    .addRecentFile = fakeRecent,
};

// Answers of the message boxes by id, in turn; a box without a queued
// answer gets `fallback` (the last button for questions, so that no loop
// of questions can run on for ever).
inline std::map<StringId, std::deque<int16_t>> queuedAnswers;
inline int16_t answerFromQueue(StringId id, int16_t beep, bool alert, std::span<const MessageArg> args) {
    getMessageRecorderOps()->showMessage(id, beep, alert, args);
    auto it = queuedAnswers.find(id);
    if (it == queuedAnswers.end() || it->second.empty()) return id == ids::graph::saveChangesAsk ? 2 : 0;
    const int16_t answer = it->second.front();
    it->second.pop_front();
    return answer;
}
inline AlertOps scriptedAlerts;

inline int32_t quietTableMainHandler(QplWindow*, int32_t, intptr_t, intptr_t) { return 1; }

class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("DISPLAY");
        tablePreferences = TablePreferences{};
        graphPreferences() = GraphPreferences{};
        fakeHost = FakeHost{};
        fakeHost.directory = dir.path.string();
        queuedAnswers.clear();
        installScreenDriver();
        initVgcDrivers();
        ASSERT_EQ(initWindowLibrary("qavo-table-test"), 1);
        const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
        ASSERT_EQ(openResLib(lib.c_str()), 1) << lib;
        installMessageRecorder();
        scriptedAlerts = *getMessageRecorderOps();
        scriptedAlerts.showMessage = answerFromQueue;
        setAlertOps(&scriptedAlerts);
        clearShownMessages();
        main = createWindow(nullptr, 0, qpltype::main, 0, "main", quietTableMainHandler, nullptr, 1);
        ASSERT_NE(main, nullptr);
        setTableWindowOps(tableWindowServices());
        setTableHostOps(&kFakeHost);
    }
    void TearDown() override {
        // Every table window goes, its document released.
        while (QplWindow* w = nextTableWindow(nullptr)) {
            releaseTableDocument(w);
            destroyWindow(w);
        }
        setTableWindowOps(nullptr);
        setTableHostOps(nullptr);
        installMessageRecorder();
        termWindowLibrary();
        closeResLib();
        shutdownVgcDrivers();
        setMessageAnswer(0);
    }
    static QplWindow* open(const std::string& path, int16_t flags = 0, const char* options = "") {
        QplWindow* w = openTableWindow(path.c_str(), options, 0, flags);
        win::test::processPending();
        return w;
    }
    static int32_t countTables() { return countWindows(qpltype::document, kTableWindowKind, 0); }
    static TableDocument* doc(QplWindow* w) { return tableDocumentOf(w); }

    ScratchDir dir;
    QplWindow* main = nullptr;
};
