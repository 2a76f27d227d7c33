// Axis limits in dialog fields: plain numbers, or dates on date axes, in an
// entry field of a shipped dialog on the headless window system.
#include "chart/layout/dialognumber.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/base/date.h"
#include "framework/base/missingvalue.h"
#include "tests/views/dialog_fixture.h"

namespace {

// An entry field of the page format dialog.
constexpr int16_t kEntry = 4;

std::string fieldOf(QplForm* f) {
    char text[64];
    getFormItemText(f, kEntry, text, sizeof text);
    return text;
}

std::vector<DateToken> tokensOf(const char* format) {
    std::vector<DateToken> tokens(std::strlen(format) + 1);
    parseDateFormat(tokens.data(), format);
    return tokens;
}

} // namespace

using DialogNumberTest = DialogTest;

TEST_F(DialogNumberTest, NumbersAndDatesGoInAndComeBack) {
    QplForm form{};
    ASSERT_EQ(openForm(&form, "RSCFORM", 0, nullptr, 0), 1);
    setFormItemLimit(&form, kEntry, 60);
    const std::vector<DateToken> day = tokensOf("DD.MM.YYYY");
    DateValue date;
    ASSERT_EQ(makeDateValue(DateParts{2001, 2, 3, 0, 0, 0, 0}, date), 1);

    // Without the date flag, or without tokens, the number by the format.
    setDialogNumber(&form, kEntry, "%.2f", day.data(), 2.5, false);
    EXPECT_EQ(fieldOf(&form), "2.50");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, day.data(), false), 2.5);
    setDialogNumber(&form, kEntry, "%.1f", nullptr, -7.25, true);
    EXPECT_EQ(fieldOf(&form), "-7.2");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, nullptr, true), -7.2);

    // With both, the date the tokens show; a value below 0 is written as 0.
    setDialogNumber(&form, kEntry, "%.2f", day.data(), date, true);
    EXPECT_EQ(fieldOf(&form), "3.2.2001");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, day.data(), true), date);
    setDialogNumber(&form, kEntry, "%.2f", day.data(), -1000.0, true);
    std::string zero = fieldOf(&form);
    setDialogNumber(&form, kEntry, "%.2f", day.data(), 0.0, true);
    EXPECT_EQ(zero, fieldOf(&form));
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, day.data(), true), 0.0);

    // A text that is no date stays missing rather than becoming 0.
    setFormItemText(&form, kEntry, "soon");
    EXPECT_TRUE(isMissingValue(getDialogNumber(&form, kEntry, day.data(), true)));
    closeForm(&form);
}
