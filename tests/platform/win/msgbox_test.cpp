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
    // Each label is the button text the log must show in brackets for the answer given.
    const Case cases[] = {
        {mb::ok, mbid::ok, "[OK]"},
        {mb::okCancel | mb::defButton2, mbid::cancel, "[Cancel]"},
        {mb::yesNoCancel | mb::defButton3 | mb::iconQuestion, mbid::cancel, "[Cancel]"},
        {mb::yesNo | mb::defButton3, mbid::yes, "[Yes]"}, // no third button: the first
        {mb::cancel | mb::iconError, mbid::cancel, "[Cancel]"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        // The capture starts afresh for each case, so an earlier label cannot satisfy a later
        // check. The text after \r is looked for alone, whatever the break becomes in the log.
        EXPECT_EQ(messageBox(0, "System initialization error:\rCannot create message queue!", "Qavo", c.style),
                  c.answer);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Cannot create message queue!"), std::string::npos) << err;
        EXPECT_NE(err.find(c.label), std::string::npos) << err;
    }
}

TEST(MessageBox, AnswersBeforeTheWindowSystemRuns) {
    ::testing::internal::CaptureStderr();
    // A plain TEST without the WinTest fixture. No default button is named, so the first one,
    // Retry, is the answer.
    EXPECT_EQ(messageBox(0, "early", "Qavo", mb::retryCancel), mbid::retry);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("early"), std::string::npos);
}

TEST_F(WinTest, HeadlessLabelledBoxAnswersItsDefaultAndLogsTheLabel) {
    const std::vector<std::string> labels{"Yes", "No", "Cancel"};
    ::testing::internal::CaptureStderr();
    // Answers are positions in the list: default 1 is "No", and the cancel position 2 plays no
    // part.
    EXPECT_EQ(labelledMessageBox(0, "Save the changes?", "Qavo", labels, 1, 2), 1);
    // 7 is beyond the three labels, so the first is taken; with no labels at all the answer is -1.
    EXPECT_EQ(labelledMessageBox(0, "Out of range default", "Qavo", labels, 7, -1), 0);
    EXPECT_EQ(labelledMessageBox(0, "No buttons", "Qavo", {}, 0, -1), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Save the changes? [No]"), std::string::npos) << err;
    EXPECT_NE(err.find("Out of range default [Yes]"), std::string::npos) << err;
}

TEST_F(WinTest, HeadlessBoxesLogTheirTextsAsUtf8) {
    const std::vector<std::string> labels{"L\x94schen", "Cancel"}; // Löschen
    ::testing::internal::CaptureStderr();
    // The literal is split after \xE1 because the following e would be read as another hex digit.
    messageBox(0,
               "Gr\x94\xE1"
               "e: 3 \xF8",
               "Qavo \x82", mb::ok); // Größe: 3 °, Qavo é
    labelledMessageBox(0, "Datei l\x94schen?", "Qavo", labels, 0, 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    // Title, text and label are all converted: the single byte 94 becomes C3 B6.
    EXPECT_NE(err.find("message box: Qavo \xC3\xA9: Gr\xC3\xB6\xC3\x9F"
                       "e: 3 \xC2\xB0 [OK]"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Datei l\xC3\xB6schen? [L\xC3\xB6schen]"), std::string::npos) << err;
}
