// The names of element types and the texts of element flags that the element
// information dialog shows.
#pragma once
#include <cstdint>

// Room for describeElementFlags' text: 300 characters and the terminator.
inline constexpr int32_t kElementFlagsTextSize = 301;

// The object-type name of an element type; "Unknown" for a type without one.
const char* getElementTypeName(int32_t type);
// Writes the texts of the set flags, in their fixed order and separated by
// ", ", into `text` (kElementFlagsTextSize bytes; cut at 300 characters) and
// returns it. No flag gives an empty text.
char* describeElementFlags(int32_t flags, char* text);
