// Message texts formatted with checked conversions: every text of the
// shipped library can be formatted, texts that fit their values format as
// vsnprintf does, and texts that ask for values the call did not pass (a
// damaged or translated library) are shown as they stand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/messageformat.h"
#include "framework/resources/messagetext.h"
#include "tests/support/messagebox_double.h"
#include "tools/qrc/qrcmodel.h"

namespace {

template <typename... Values>
std::string format(const char* text, const Values&... values) {
    const MessageArg args[] = {makeMessageArg(values)..., makeMessageArg(0)};
    std::string out;
    EXPECT_TRUE(formatMessageText(text, std::span<const MessageArg>(args, sizeof...(Values)), out)) << text;
    return out;
}

template <typename... Values>
std::string refused(const char* text, const Values&... values) {
    const MessageArg args[] = {makeMessageArg(values)..., makeMessageArg(0)};
    std::string out;
    EXPECT_FALSE(formatMessageText(text, std::span<const MessageArg>(args, sizeof...(Values)), out)) << text;
    return out;
}

} // namespace

TEST(MessageFormat, TextsThatFitTheirValuesFormatAsPrintfDoes) {
    char expected[256];
    std::snprintf(expected, sizeof expected, "%s has %d lines, %5.2f%% done, %-4u|%x|%c|%ld|%+.3e", "PLAN.QGF", -12,
                  99.5, 7u, 255u, 'A', 1L << 40, 12345.678);
    EXPECT_EQ(format("%s has %d lines, %5.2f%% done, %-4u|%x|%c|%ld|%+.3e", "PLAN.QGF", -12, 99.5, 7u, 255u, 'A',
                     1L << 40, 12345.678),
              expected);
    // Small integers, enumerations and booleans are ints; 64-bit ones need l.
    enum Colour { red = 3 };
    EXPECT_EQ(format("%hd %d %d %hhu", int16_t{-5}, red, true, uint8_t{200}), "-5 3 1 200");
    EXPECT_EQ(format("%lld %llu %zu %ju", INT64_MIN, UINT64_MAX, size_t{42}, uint64_t{7}),
              "-9223372036854775808 18446744073709551615 42 7");
    // An int given to %u shows as printf shows it: the unsigned of the same bits.
    EXPECT_EQ(format("%u", -1), "4294967295");
    // Widths and precisions from the values, clamped to what a box can hold.
    EXPECT_EQ(format("[%*d|%-*.*s]", 5, 42, 6, 2, "abcdef"), "[   42|ab    ]");
    EXPECT_EQ(format("%*d", 1000000, 1).size(), 1125u);
    // No conversions: the text, with %% as one %.
    EXPECT_EQ(format("100%% sure"), "100% sure");
    // More values than conversions: the rest are ignored, as by printf.
    EXPECT_EQ(format("only %s", "one", "two", 3), "only one");
    // A null text shows as glibc shows it; %p takes texts too.
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(format("%p", static_cast<const void*>(nullptr)), "(nil)");
    // Non-ASCII code page 850 bytes pass through unchanged.
    EXPECT_EQ(format("\x81"
                     "ber %s",
                     "M\x94glich"),
              "\x81"
              "ber M\x94glich");
    // A result far longer than the first buffer.
    EXPECT_EQ(format("%s!", std::string(5000, 'x').c_str()), std::string(5000, 'x') + "!");
}

TEST(MessageFormat, TextsThatDoNotFitTheirValuesStandAsWritten) {
    struct Case {
        const char* text;
        const char* why;
    } noValues[] = {
        {"File %s is gone.", "a text where none was passed"},
        {"%d lines", "a number where none was passed"},
        {"%*d", "a width where none was passed"},
        {"50% done", "a stray % is a conversion ('% d') without a value"},
        {"trailing %", "a % at the end"},
    };
    for (const Case& c : noValues) EXPECT_EQ(refused(c.text), c.text) << c.why;
    EXPECT_EQ(refused("%s and %s", "one"), "%s and %s");
    EXPECT_EQ(refused("%s", 42), "%s") << "a number for a text";
    EXPECT_EQ(refused("%d", "text"), "%d") << "a text for a number";
    EXPECT_EQ(refused("%d", 1L << 40), "%d") << "64 bits for an int";
    EXPECT_EQ(refused("%ld", 5), "%ld") << "an int for 64 bits";
    EXPECT_EQ(refused("%f", 5), "%f") << "an int for a double";
    EXPECT_EQ(refused("%d", 2.5), "%d") << "a double for an int";
    EXPECT_EQ(refused("%.*s", "x", "y"), "%.*s") << "a text for a precision";
    // Conversions that are never accepted, whatever is passed.
    int count = 0;
    EXPECT_EQ(refused("%n", &count), "%n");
    EXPECT_EQ(refused("%1$s", "x"), "%1$s");
    EXPECT_EQ(refused("%Lf", 1.0), "%Lf");
    EXPECT_EQ(refused("%ls", "x"), "%ls");
    EXPECT_EQ(refused("%lc", 65), "%lc");
    EXPECT_EQ(refused("%m"), "%m");
    EXPECT_EQ(refused("%k", 1), "%k");
    EXPECT_EQ(refused("%hhhd", 1), "%hhhd");
    EXPECT_EQ(refused("%2000000000d", 1), "%2000000000d") << "a width that takes its time";
    EXPECT_EQ(count, 0);
}

TEST(MessageFormat, ConversionsAreListedByKind) {
    std::vector<MessageArgKind> kinds;
    ASSERT_TRUE(listMessageConversions("%s: %*.*f %ld %p %% %c", kinds));
    using K = MessageArgKind;
    EXPECT_EQ(kinds,
              (std::vector<K>{K::text, K::integer, K::integer, K::real, K::longInteger, K::pointer, K::integer}));
    EXPECT_FALSE(listMessageConversions("%n", kinds));
}

// The values reach the alert sink with their kinds, so that a recorder (or
// the window library) sees exactly what the call passed.
TEST(MessageFormat, ShowMessagePassesEveryValueWithItsKind) {
    clearShownMessages();
    const char* path = "/data/plan.qgf";
    char name[16] = "name";
    showMessage(0x0A010001, 1, path, name, 7, int16_t{-2}, 2.5);
    showMessage(0x0A010002, 0);
    showPlainMessage(0x0A010003);
    ASSERT_EQ(shownMessages().size(), 3u);
    EXPECT_EQ(shownMessages()[0].args, (std::vector<std::string>{path, "name", "7", "-2", "2.5"}));
    EXPECT_EQ(shownMessages()[0].beep, 1);
    EXPECT_TRUE(shownMessages()[1].args.empty());
    EXPECT_TRUE(shownMessages()[2].args.empty());
    clearShownMessages();
}

// Every message text of the shipped library (the sources in resources/) can
// be formatted: its conversions are all of kinds a call can pass.
TEST(MessageFormat, EveryShippedMessageTextHasAcceptedConversions) {
    namespace fs = std::filesystem;
    const fs::path strings = fs::path(QAVO_FIXTURES).parent_path().parent_path() / "resources" / "strings";
    qrc::Library lib;
    for (const auto& file : fs::directory_iterator(strings)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        qrc::parseSource(text.str(), file.path().string(), lib);
    }
    int messages = 0;
    for (const qrc::StringTable& table : lib.tables) {
        for (size_t i = 0; i < table.texts.size(); ++i) {
            MessageParts parts;
            if (table.texts[i].empty() || !parseMessageText(table.texts[i].c_str(), parts)) continue;
            ++messages;
            std::vector<MessageArgKind> kinds;
            EXPECT_TRUE(listMessageConversions(parts.format.c_str(), kinds))
                << std::hex << table.group << ":" << i << " " << parts.format;
        }
    }
    EXPECT_GT(messages, 10);
}
