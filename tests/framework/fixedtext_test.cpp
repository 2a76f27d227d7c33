// Texts copied into fixed record fields end inside the field and leave no
// stale bytes behind them.
#include "framework/base/fixedtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fixedtext_test {

TEST(FixedText, CopiesEndsAndClearsTheRestOfTheField) {
    struct Case {
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"", ""},
        {"dd.mm.y", "dd.mm.y"},
        {"1234567", "1234567"},   // fills the field to its last byte
        {"123456789", "1234567"}, // cut at size - 1
        {"Gr\x94\xe1"
         "e",
         "Gr\x94\xe1"
         "e"}, // code page 850 bytes kept as they are
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        char field[8];
        std::memset(field, 'x', sizeof field);
        copyFixedText(field, c.text);
        EXPECT_EQ(std::string(field), c.stored) << (c.text ? c.text : "(null)");
        for (size_t k = std::strlen(c.stored); k < sizeof field; ++k) EXPECT_EQ(field[k], '\0') << "byte " << k;
    }
}

TEST(FixedText, AFieldOfOneByteHoldsTheEndAndNoneIsLeftUntouched) {
    char field[2] = {'x', 'y'};
    copyFixedText(field, 1, "abc");
    EXPECT_EQ(field[0], '\0');
    EXPECT_EQ(field[1], 'y');
    copyFixedText(field, 0, "abc");
    EXPECT_EQ(field[0], '\0');
}

} // namespace fixedtext_test
