// What travels on the automation pipe "\PIPE\DOZODIZA": the request header,
// the command codes, the reply codes, and the reading of a request's payload
// field by field. All integers are little-endian, doubles IEEE 754, texts
// NUL-terminated bytes; nothing is padded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The pipe's name (without the "\PIPE\" prefix).
inline constexpr const char* kPipeName = "DOZODIZA";

// Command codes (`PipeCommand`).
namespace pipecmd {
constexpr int16_t beginSession = 0;
constexpr int16_t endSession = 1;
constexpr int16_t tableOpen = 2;
constexpr int16_t writeCell = 3;
constexpr int16_t setTitles = 4;
constexpr int16_t useStyleSheet = 5;
constexpr int16_t closeDocument = 6;
constexpr int16_t graphOpen = 7;
constexpr int16_t saveDocument = 8;
constexpr int16_t swapMatrix = 12;
constexpr int16_t statistics = 13;
constexpr int16_t histogram = 14;
constexpr int16_t readCell = 16;
constexpr int16_t selectAll = 17;
constexpr int16_t selectRect = 18;
constexpr int16_t lineCount = 19;
constexpr int16_t columnCount = 20;
constexpr int16_t getColumnType = 21;
constexpr int16_t setColumnType = 22;
constexpr int16_t lineStyle = 31;
constexpr int16_t fillStyle = 32;
constexpr int16_t objectName = 44;
constexpr int16_t pollObject = 46;
constexpr int16_t useStyleSheetExtended = 49;
constexpr int16_t last = 51;
} // namespace pipecmd

// Reply codes (`PipeReplyCode`); 0 and above is success.
namespace pipereply {
constexpr int32_t ok = 0;
constexpr int32_t failed = -1;
constexpr int32_t wrongSession = -2;
constexpr int32_t noMemory = -3;
constexpr int32_t badArgument = -4;
constexpr int32_t notOwned = -5;
// A formula the request reached does not compile: the request's answer,
// where a user at the screen would have seen the formula's error box.
constexpr int32_t formulaError = -6;
} // namespace pipereply

// `PipeRequestHeader`: 16-bit command code, 32-bit payload length.
struct PipeRequestHeader {
    int16_t command = 0;
    uint32_t length = 0;
};
inline constexpr size_t kPipeHeaderSize = 6;
// The longest payload the server takes; a longer one is answered -3 and ends
// the connection.
inline constexpr uint32_t kMaxPipePayload = uint32_t{16} << 20;

PipeRequestHeader decodePipeHeader(const uint8_t bytes[kPipeHeaderSize]);
void encodePipeHeader(const PipeRequestHeader& header, uint8_t out[kPipeHeaderSize]);

// A request's payload read field by field. A read past the end, or a text
// without its NUL, marks the payload short and gives 0 or "".
struct PipePayload {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    bool shortRead = false;
};
uint16_t readPayloadU16(PipePayload& p);
int32_t readPayloadI32(PipePayload& p);
double readPayloadF64(PipePayload& p);
// The text up to its NUL (the NUL is passed over).
std::string readPayloadText(PipePayload& p);

// A reply under construction.
using PipeReply = std::vector<uint8_t>;
void appendReplyI32(PipeReply& reply, int32_t value);
void appendReplyBytes(PipeReply& reply, const void* data, size_t count);

// Every "/n" of the text becomes a line feed.
std::string expandLineBreaks(const std::string& text);
