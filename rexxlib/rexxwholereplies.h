// Replies that carry a text of any length, read whole with the client's
// primitives: a cell's text and the name of a picked element.
#pragma once
#include <cstdint>
#include <string>

struct PipeClientSession;

// Command 16: the reply code; on 0 the cell text is in `text`.
int32_t readWholeCell(PipeClientSession* s, int32_t window, int32_t line, int32_t column, std::string& text);
// Command 46: the reply; when positive the picked name is in `name` and
// has been acknowledged.
int32_t pollWholeName(PipeClientSession* s, std::string& name);
