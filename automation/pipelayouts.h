// The fields of every command's payload after the session id, as a layout
// string: 'h' a 16-bit integer, 'i' a 32-bit integer, 'd' a double, 't' a
// NUL-terminated text, 'P' a 32-bit count m and m doubles. Command 0 has no
// payload at all. Reading a payload by its layout checks it against the
// protocol without running the command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "automation/pipeprotocol.h"

// The layout of a command 1 to 51 ("" for 46; null outside).
const char* pipeCommandLayout(int16_t command);

// One field as read.
struct PipeField {
    char kind;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<double> reals;
};
// Reads the session id and the fields of the layout; the payload is marked
// short when they do not fit.
std::vector<PipeField> readPipeFields(PipePayload& payload, int32_t* sessionId, const char* layout);
// The bytes of the session id and the fields, as a client sends them.
std::vector<uint8_t> writePipeFields(int32_t sessionId, const std::vector<PipeField>& fields);
