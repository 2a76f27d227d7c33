// The system message box on the headless presenter.
#include "fixture.h"
#include "platform/win/msgbox.h"

using namespace win;

TEST_F(WinTest, HeadlessMessageBoxAnswersTheDefaultAndLogs) {
    struct Case {
        uint32_t style;
        int32_t answer;
        const char* label;
    };
    const Case cases[] = {
        {mb::ok, mbid::ok, "[OK]"},
        {mb::okCancel | mb::defButton2, mbid::cancel, "[Cancel]"},
        {mb::yesNoCancel | mb::defButton3 | mb::iconQuestion, mbid::cancel, "[Cancel]"},
        {mb::yesNo | mb::defButton3, mbid::yes, "[Yes]"}, // no third button: the first
        {mb::cancel | mb::iconError, mbid::cancel, "[Cancel]"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(messageBox(0, "System initialization error:\rCannot create message queue!", "Qavo", c.style),
                  c.answer);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Cannot create message queue!"), std::string::npos) << err;
        EXPECT_NE(err.find(c.label), std::string::npos) << err;
    }
}

TEST(MessageBox, AnswersBeforeTheWindowSystemRuns) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox(0, "early", "Qavo", mb::retryCancel), mbid::retry);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("early"), std::string::npos);
}

TEST_F(WinTest, HeadlessLabelledBoxAnswersItsDefaultAndLogsTheLabel) {
    const std::vector<std::string> labels{"Yes", "No", "Cancel"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(labelledMessageBox(0, "Save the changes?", "Qavo", labels, 1, 2), 1);
    EXPECT_EQ(labelledMessageBox(0, "Out of range default", "Qavo", labels, 7, -1), 0);
    EXPECT_EQ(labelledMessageBox(0, "No buttons", "Qavo", {}, 0, -1), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Save the changes? [No]"), std::string::npos) << err;
    EXPECT_NE(err.find("Out of range default [Yes]"), std::string::npos) << err;
}
