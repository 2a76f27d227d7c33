// Message texts of the resource library and the layout of their box: the
// text "kind@format@buttons@default@" split into its parts, and the box's
// lines and buttons laid out in character cells as form items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/resources/formitem.h"

// The kinds of message (field 1).
namespace messagekind {
constexpr int16_t information = 0;
constexpr int16_t question = 1;
constexpr int16_t warning = 2;
constexpr int16_t error = 3;
} // namespace messagekind

struct MessageParts {
    int16_t kind;
    std::string format;
    std::string buttons;
    int16_t defaultButton;
};

// Splits a message text at its four field marks ('@'); false when one is
// missing. A kind outside 0 to 3 counts as 0.
bool parseMessageText(const char* text, MessageParts& parts);

// The box of a message: its lines, button labels (with the '*' marks
// resolved), the default and Esc buttons, and the 31 form items in character
// cells (root 0, icon slot 1, corner item 2, buttons 3 to 7, lines 8 to 30).
struct MessageBoxLayout {
    std::vector<std::string> lines;
    std::vector<std::string> labels;
    int16_t defaultButton;
    int16_t escButton; // -1: no button answers Esc
    QplFormItem items[31];
    int16_t itemCount;
};

// Limits of the box.
constexpr int32_t kMessageTextWidth = 60;
constexpr int32_t kMessageMaxLines = 23;
constexpr int32_t kMessageMaxButtons = 5;

// Where the line that starts at text breaks, for lines of width characters:
// the index of the first '|' within the first width characters; else -1 when
// the rest is shorter than width; else the last blank or '-' scanning back
// from index width (index 0 not included); -1 when there is none.
int32_t findLineBreak(const char* text, int32_t width);
// Lays out a box; false (result -1) when the button list is longer than 100
// characters or the text longer than 700.
bool layoutMessageBox(const char* text, int16_t defaultButton, const char* buttons, MessageBoxLayout& out);
// The result of a box closed by the button item `item` (3 to 7), or without a
// button (item -1): the Esc button's index, or -3 when there is none.
int16_t messageBoxResult(const MessageBoxLayout& layout, int16_t item);
