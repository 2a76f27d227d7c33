// Boxes of texts that are not library texts, shown with a title of their
// own (what a macro says): the message recorder keeps them in its list of
// shown boxes, under kTitledBoxId with the title and the text as values.
#pragma once
#include <string>
#include <vector>

#include "framework/base/stringid.h"

inline constexpr StringId kTitledBoxId = 0;
// Records a titled box (the slot a test installs where such boxes go).
void recordTitledBox(const char* title, const char* text);
// The titled boxes since the last clearShownMessages, oldest first:
// {title, text} each.
std::vector<std::vector<std::string>> shownTitledBoxes();
