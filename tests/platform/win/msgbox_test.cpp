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
