// The pipe's header and payload fields, and the command table's first step:
// a request whose session id is not the connection's changes nothing and is
// answered -2.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/pipecommands.h"
#include "automation/pipeprotocol.h"

namespace {

std::vector<uint8_t> le32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

int32_t replyCode(const PipeReply& reply) {
    int32_t v = 0;
    if (reply.size() >= 4)
        v = static_cast<int32_t>(reply[0] | reply[1] << 8 | reply[2] << 16 | uint32_t{reply[3]} << 24);
    return v;
}

TEST(PipeProtocol, HeaderIsSixLittleEndianBytes) {
    uint8_t bytes[kPipeHeaderSize];
    encodePipeHeader({39, 18}, bytes);
    const uint8_t expected[] = {39, 0, 18, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    const uint8_t big[] = {0x63, 0, 0, 0, 0, 0x80};
    const PipeRequestHeader h = decodePipeHeader(big);
    EXPECT_EQ(h.command, 99);
    EXPECT_EQ(h.length, 0x80000000u);
}

TEST(PipeProtocol, PayloadFieldsAreReadInOrderAndShortReadsAreMarked) {
    // u16 7, i32 -5, f64 2.5, "ä/n", then a text without its NUL.
    std::vector<uint8_t> bytes = {7, 0};
    for (uint8_t b : le32(-5)) bytes.push_back(b);
    double d = 2.5;
    uint8_t raw[8];
    std::memcpy(raw, &d, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
    const std::string text = "\xc3\xa4/n";
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    bytes.push_back('x');
    PipePayload p{bytes};
    EXPECT_EQ(readPayloadU16(p), 7);
    EXPECT_EQ(readPayloadI32(p), -5);
    EXPECT_EQ(readPayloadF64(p), 2.5);
    EXPECT_EQ(readPayloadText(p), text);
    EXPECT_FALSE(p.shortRead);
    EXPECT_EQ(readPayloadText(p), "");
    EXPECT_TRUE(p.shortRead);
    EXPECT_EQ(readPayloadI32(p), 0);
}

TEST(PipeProtocol, SlashNBecomesALineFeed) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a/nb", "a\nb"}, {"/n/n", "\n\n"}, {"a/", "a/"}, {"/x", "/x"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(expandLineBreaks(c.in), c.out) << c.in;
}

// Every command from 2 on checks the session id before anything else, so a
// wrong id is answered -2 even without any window open; command 46 too.
TEST(PipeCommands, AWrongSessionIdIsAnsweredMinusTwoByEveryCommandFromTwoOn) {
    for (int16_t command = 2; command <= pipecmd::last; ++command) {
        ASSERT_NE(findPipeCommand(command), nullptr) << command;
        std::vector<uint8_t> payload = le32(7);
        payload.resize(64, 0);
        PipeCommandCall call;
        call.sessionId = 3;
        call.payload.bytes = payload;
        dispatchPipeCommand(command, call);
        EXPECT_EQ(call.reply.size(), 4u) << command;
        EXPECT_EQ(replyCode(call.reply), pipereply::wrongSession) << command;
    }
    // A payload too short to hold a session id is not the session either.
    PipeCommandCall call;
    call.sessionId = 1;
    dispatchPipeCommand(pipecmd::readCell, call);
    EXPECT_EQ(replyCode(call.reply), pipereply::wrongSession);
    EXPECT_EQ(findPipeCommand(-1), nullptr);
    EXPECT_EQ(findPipeCommand(pipecmd::last + 1), nullptr);
    EXPECT_EQ(findPipeCommand(0)->inListeningThread, 1);
}

} // namespace
