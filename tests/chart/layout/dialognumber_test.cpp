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

    // With both, the date in the tokens' own format when it is a whole date
    // (day, month and year, as the axis writes them); the national form is
    // read as well. A value below 0 is written as 0.
    setDialogNumber(&form, kEntry, "%.2f", day.data(), date, true);
    EXPECT_EQ(fieldOf(&form), "03.02.2001");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, day.data(), true), date);
    setFormItemText(&form, kEntry, "3.2.2001");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, day.data(), true), date);
    const std::vector<DateToken> iso = tokensOf("YYYY-MM-DD");
    setDialogNumber(&form, kEntry, "%.2f", iso.data(), date, true);
    EXPECT_EQ(fieldOf(&form), "2001-02-03");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, iso.data(), true), date);
    // A format without the day would lose it: the national form.
    const std::vector<DateToken> month = tokensOf("MM.YYYY");
    setDialogNumber(&form, kEntry, "%.2f", month.data(), date, true);
    EXPECT_EQ(fieldOf(&form), "3.2.2001");
    EXPECT_DOUBLE_EQ(getDialogNumber(&form, kEntry, month.data(), true), date);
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
