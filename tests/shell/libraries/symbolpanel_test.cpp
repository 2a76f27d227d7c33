// The symbol libraries of the started program: read at the start from the
// settings directory (a non-ASCII one), the panel of command 121 scripted
// inside its modal loop, and the descriptor written back when a window
// closes.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/window.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/os/cp850.h"
#include "platform/win/controls.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "shell/libraries/librarystartup.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/libraries/symbolpanel.h"
#include "shell/libraries/symbolwindow.h"
#include "shell/startup.h"
#include "tests/support/messagebox_double.h"
#include "tests/support/timerscript.h"

namespace fs = std::filesystem;
using timerscript::nextStep;
using timerscript::script;
using timerscript::scriptProc;

namespace {

// The ASSERT needs a void function, and it leaves only this helper: when the item has no window
// the test is marked failed and the calling step goes on.
void press(QplForm* form, int16_t item) {
    win::Hwnd h = formItemWindow(form, item);
    ASSERT_NE(h, 0u) << "item " << item;
    win::sendMessage(h, win::bm::click, 0, 0);
}

// The item number is used directly as an index into the form's items, without a range check.
bool isEnabled(QplForm* form, int16_t item) { return !(form->items[item].state & itemstate::disabled); }

// The program's text of a path (code page 850); the file system's is UTF-8.
std::string program(const fs::path& path) {
    // A path that cannot be converted fails the test through EXPECT, but the function still
    // returns whatever is in out.
    std::string out;
    EXPECT_TRUE(os::utf8ToCp850(path.string(), out)) << path;
    return out;
}

// The names come in list order, so a comparison checks the order as well as the contents.
std::vector<std::string> libraryNames() {
    std::vector<std::string> names;
    for (const SymbolLibrary& library : symbolLibraries()) names.push_back(library.name);
    return names;
}

// A missing file gives an empty string, which the callers notice by comparing sizes.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An old descriptor: "QSL1", name 80, folder 256, rectangle 16.
void writeOldDescriptor(const fs::path& path, const std::string& name, const std::string& folder) {
    // 4 + 80 + 256 + 16 = 356 zero bytes. The name starts at 4 and the folder at 4 + 80 = 84; the
    // zeros left over terminate both and leave the rectangle all zero. The copies check no length,
    // so a name must stay below 80 bytes and a folder below 256.
    std::string bytes(4 + 80 + 256 + 16, '\0');
    std::memcpy(bytes.data(), "QSL1", 4);
    std::memcpy(bytes.data() + 4, name.data(), name.size());
    std::memcpy(bytes.data() + 84, folder.data(), folder.size());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program starts.
    std::ofstream(path, std::ios::binary) << bytes;
}

// SetUp only prepares the directories. A test first places its folders and descriptors, then calls
// start(), then scripts the panel with runPanel().
class SymbolPanelTest : public ::testing::Test {
protected:
    // The random suffix keeps test runs apart. The paths below are built from each other, so their
    // declaration order matters.
    fs::path root = fs::temp_directory_path() / ("qavo-symp-" + std::to_string(std::random_device{}()));
    // The program's settings directory: $XDG_CONFIG_HOME/qavo.
    fs::path config = root / "Einstellungen-\xC3\xBC";
    fs::path settings = config / "qavo";
    // Stays 0 until start() gets that far; TearDown relies on this after an early failure.
    win::Hwnd scripter = 0;
    // A shown graph window: closing the last library window must not end the program.
    QplWindow* keeper = nullptr;

    void SetUp() override {
        ::unsetenv("DISPLAY");
        fs::create_directories(settings);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        installLibraryWindows();
    }
    // Separate from SetUp because the libraries are read while the program starts: files a test
    // puts into the settings directory must exist before this call.
    void start() {
        ASSERT_EQ(startProgram(), 1);
        installMessageRecorder();
        keeper = openGraphWindow("", 0, 1, 1, 0, 0, 0);
        ASSERT_NE(keeper, nullptr);
        // From here on the tests count only the messages their own actions cause.
        clearShownMessages();
        setMessageAnswer(0);
        win::registerClass("symbolScript", scriptProc, 0, 0);
        scripter = win::createWindow({.className = "symbolScript"});
        ASSERT_NE(scripter, 0u);
    }
    void TearDown() override {
        setMessageAnswer(0);
        if (scripter) win::destroyWindow(scripter);
        // An unchanged document gives no reason to ask about discarding it when the program ends.
        if (keeper) graphDocumentOf(keeper)->modified = 0;
        endProgram();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Runs the panel through command 121's operation with the steps, one a tick.
    void runPanel(std::vector<std::function<void(QplForm*)>> steps) {
        // The script is shared state, and a test may run the panel twice.
        script.clear();
        for (auto& step : steps)
            script.push_back([step] {
                // The form is looked up at each tick, since it exists only while the panel runs.
                // Without it the step is skipped and false is reported.
                QplForm* form = runningSymbolPanel();
                if (!form) return false;
                step(form);
                return true;
            });
        nextStep = 0;
        // The timer must run before the operation is called: that call stays in the modal loop
        // until the panel closes, and the steps are played from inside it. The last step therefore
        // has to close the panel. Steps may capture a test's locals by reference because they are
        // done when this method returns.
        win::startTimer(scripter, 1, 20);
        const GraphCommandOps* ops = getGraphCommandOps();
        EXPECT_TRUE(ops && ops->manageSymbolLibraries);
        if (ops && ops->manageSymbolLibraries) ops->manageSymbolLibraries(nullptr);
        win::stopTimer(scripter, 1);
        EXPECT_EQ(nextStep, script.size()) << "the panel ended before its script";
    }
    static void typeName(QplForm* form, const char* name) {
        setFormItemText(form, symbolpanelitem::name, name);
        // The callback is called by hand, as the form's notice that the name has changed.
        form->callback(form, symbolpanelitem::name);
    }
};

TEST_F(SymbolPanelTest, NewMakesSymbol0AndADuplicateNameIsRefused) {
    start();
    // Both start with the opposite of the expected value, so a step that never ran fails the test.
    bool createEnabledBefore = true, createEnabledAfter = false;
    runPanel({
        [&](QplForm* form) {
            createEnabledBefore = isEnabled(form, symbolpanelitem::create);
            // The two bytes after the blank must come back unchanged in the library's name.
            typeName(form, "Pfeile \xC3\xA4");
            createEnabledAfter = isEnabled(form, symbolpanelitem::create);
            press(form, symbolpanelitem::create);
        },
        [](QplForm* form) { press(form, symbolpanelitem::create); },
        [](QplForm* form) { press(form, 4); },
    });
    EXPECT_FALSE(createEnabledBefore);
    EXPECT_TRUE(createEnabledAfter);
    EXPECT_EQ(libraryNames(), std::vector<std::string>{"Pfeile \xC3\xA4"});
    EXPECT_TRUE(fs::is_directory(settings / "SYMBOL0"));
    EXPECT_TRUE(fs::exists(settings / "SYMBOL0.QSL"));
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::symbolLibraryNameTaken});
}

TEST_F(SymbolPanelTest, WithAll99FoldersTakenNewFailsAndAddsNothing) {
    // SYMBOL0 to SYMBOL98, made before the start. They have no descriptors, so the library list
    // begins empty.
    for (int n = 0; n < 99; ++n) fs::create_directories(settings / ("SYMBOL" + std::to_string(n)));
    start();
    runPanel({
        [](QplForm* form) {
            typeName(form, "Voll");
            press(form, symbolpanelitem::create);
        },
        [](QplForm* form) { press(form, 4); },
    });
    EXPECT_TRUE(symbolLibraries().empty());
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::grapheditor::symbolFolderCannotCreate});
    EXPECT_FALSE(fs::exists(settings / "SYMBOL98.QSL"));
}

TEST_F(SymbolPanelTest, AnOldDescriptorIsReadAndWrittenBackInTheNewLayoutWhenItsWindowCloses) {
    fs::create_directories(settings / "SYMBOL3");
    writeOldDescriptor(settings / "SYMBOL3.QSL", "Alt", "SYMBOL3");
    // A library whose folder is gone loses its descriptor at the start.
    writeOldDescriptor(settings / "SYMBOL4.QSL", "Weg", "SYMBOL4");
    start();
    EXPECT_EQ(libraryNames(), std::vector<std::string>{"Alt"});
    EXPECT_FALSE(fs::exists(settings / "SYMBOL4.QSL"));
    // Still 356 bytes: reading at the start does not rewrite the old layout.
    ASSERT_EQ(readBytes(settings / "SYMBOL3.QSL").size(), 356u);

    // Selecting the library and pressing Open opens its window.
    bool deleteEnabled = false;
    std::string shownName;
    runPanel({
        [&](QplForm* form) {
            selectListBoxItem(runningSymbolPanelList(), 0, 1);
            form->callback(form, symbolpanelitem::list);
            // Read inside the step, as the form can no longer be asked once the panel has closed.
            deleteEnabled = isEnabled(form, symbolpanelitem::remove);
            char text[100] = "";
            getFormItemText(form, symbolpanelitem::name, text, sizeof text);
            shownName = text;
            // Open also ends the panel, so no closing step follows.
            press(form, symbolpanelitem::open);
        },
    });
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(shownName, "Alt");
    QplWindow* w = findSymbolLibraryWindow("Alt");
    ASSERT_NE(w, nullptr);
    destroyWindow(w);
    const std::string bytes = readBytes(settings / "SYMBOL3.QSL");
    ASSERT_EQ(bytes.size(), 1124u);
    EXPECT_EQ(bytes.substr(0, 4), "QSL2");
    // The folder is again found at offset 84, as in the old layout.
    EXPECT_STREQ(bytes.c_str() + 84, "SYMBOL3");
}

TEST_F(SymbolPanelTest, DeleteIsDisabledWhileTheWindowIsOpenAndAsksBeforeDeleting) {
    start();
    std::vector<SymbolLibrary>& libraries = symbolLibraries();
    ASSERT_EQ(createSymbolLibrary("Kreise", program(settings), {}, libraries), 1);
    ASSERT_NE(openSymbolLibraryWindow(0), nullptr);
    bool whileOpen = true;
    runPanel({
        [&](QplForm* form) {
            selectListBoxItem(runningSymbolPanelList(), 0, 1);
            form->callback(form, symbolpanelitem::list);
            whileOpen = isEnabled(form, symbolpanelitem::remove);
            press(form, 4);
        },
    });
    EXPECT_FALSE(whileOpen);
    // With the window gone, the second run can press Delete.
    destroyWindow(findSymbolLibraryWindow("Kreise"));

    // Button 1 confirms the deletion.
    setMessageAnswer(1);
    runPanel({
        [&](QplForm* form) {
            selectListBoxItem(runningSymbolPanelList(), 0, 1);
            form->callback(form, symbolpanelitem::list);
            press(form, symbolpanelitem::remove);
        },
        [](QplForm* form) { press(form, 4); },
    });
    EXPECT_TRUE(symbolLibraries().empty());
    EXPECT_FALSE(fs::exists(settings / "SYMBOL0"));
    EXPECT_FALSE(fs::exists(settings / "SYMBOL0.QSL"));
    // Stops here on an empty list, where back() would be undefined.
    ASSERT_FALSE(shownMessages().empty());
    EXPECT_EQ(shownMessages().back().id, ids::grapheditor::confirmDeleteSymbolLibrary);
}

} // namespace
