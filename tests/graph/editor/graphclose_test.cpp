// Closing a graph window with unsaved changes: the question, saving (and
// asking again when the save fails), closing without saving and keeping
// the window; through the close box as a user closes it.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graph/editor/graphhandlers.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "resources/stringids.h"
#include "editing_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kSave = 0, kDiscard = 1, kCancel = 2;

// The recorder's boxes; the close question answered from a script in turn.
std::deque<int16_t> answers;
int16_t answerInTurn(StringId id, int16_t beep, bool alert, std::span<const MessageArg> args) {
    getMessageRecorderOps()->showMessage(id, beep, alert, args);
    if (id != ids::graph::saveChangesAsk) return 0; // the reports of a failed save
    if (answers.empty()) return kCancel;
    const int16_t answer = answers.front();
    answers.pop_front();
    return answer;
}
AlertOps scriptedBoxes;

int32_t countGraphFrames() { return countWindows(qpltype::document, kGraphWindowKind, 0); }

class GraphCloseTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        scriptedBoxes = *getMessageRecorderOps();
        scriptedBoxes.showMessage = answerInTurn;
        setAlertOps(&scriptedBoxes);
        answers.clear();
        dir = fs::temp_directory_path() / ("qavo-close-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (open()) {
            d->modified = 0;
        } else {
            frame = nullptr;
        }
        installMessageRecorder();
        EditingTest::TearDown();
        fs::remove_all(dir);
    }
    // A document with a file name and unsaved changes.
    void modifiedWithFile(const std::string& path) {
        setGraphFileName(frame, path.c_str());
        d->hasFile = 1;
        d->modified = 1;
    }
    // A click on the frame's close box, as the user closes the window.
    void clickCloseBox() {
        const win::Hwnd box = win::windowFromId(frame->frameHwnd, win::fid::sysMenu);
        ASSERT_NE(box, 0u);
        // Two clicks on one spot in a row would make a double click.
        const win::Bounds r = win::windowRect(box);
        ASSERT_GE(r.right, 10);
        win::test::click(win::test::toDesktop(box, {(clicks++ % 2) ? 9 : 2, 3}));
        win::test::processPending();
    }
    bool open() { return countGraphFrames() == 1; }
    fs::path dir;
    int clicks = 0;
};

} // namespace

TEST_F(GraphCloseTest, TheAnswersSaveCloseOrKeepAModifiedDocument) {
    struct Case {
        const char* what;
        bool writable;               // the file's directory exists
        std::vector<int16_t> script; // the answers, in turn
        int asked;                   // questions shown
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"save", true, {kSave}, 1, true, true},
        {"close without saving", true, {kDiscard}, 1, true, false},
        {"keep the window", true, {kCancel}, 1, false, false},
        {"a failed save asks again, then keep", false, {kSave, kCancel}, 2, false, false},
        {"a failed save asks again, then close", false, {kSave, kSave, kDiscard}, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!open()) {
            frame = openNew();
            d = doc(frame);
            v = d->viewWindow;
        }
        // The document names its file in code page 850; on disk the name is UTF-8.
        const fs::path folder = c.writable ? dir : dir / "fehlt";
        const std::string name = folder.string() + "/Ma\xE1"
                                                   "e.qgf";
        const fs::path path = folder / "Maße.qgf";
        fs::remove(path);
        modifiedWithFile(name);
        answers.assign(c.script.begin(), c.script.end());
        clearShownMessages();
        clickCloseBox();
        int asked = 0;
        for (const ShownMessage& m : shownMessages()) {
            if (m.id != ids::graph::saveChangesAsk) continue;
            ++asked;
            EXPECT_EQ(m.args.at(0), name);
        }
        EXPECT_EQ(asked, c.asked);
        // Each failed save said so before the question came again.
        const std::vector<StringId> shown = shownMessageIds();
        const auto reports = std::count(shown.begin(), shown.end(), ids::graph::fileNotSaved);
        EXPECT_EQ(reports, c.writable ? 0 : c.asked - 1);
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(open(), !c.closes);
        EXPECT_EQ(fs::exists(path), c.saved);
        if (c.saved) {
            EXPECT_GT(fs::file_size(path), 0u);
        }
        if (!c.closes) {
            EXPECT_EQ(d->modified, 1);
        }
    }
}

TEST_F(GraphCloseTest, UnmodifiedAndSessionOwnedDocumentsCloseWithoutAQuestion) {
    struct Case {
        const char* what;
        int16_t modified;
        int32_t ownerTag;
    };
    for (const Case c : {Case{"unmodified", 0, 0}, Case{"owned by a pipe session", 1, 6}}) {
        SCOPED_TRACE(c.what);
        if (!open()) {
            frame = openNew();
            d = doc(frame);
        }
        d->modified = c.modified;
        frame->ownerTag = c.ownerTag;
        answers = {kCancel};
        clearShownMessages();
        clickCloseBox();
        EXPECT_TRUE(shownMessages().empty());
        EXPECT_FALSE(open());
    }
}
