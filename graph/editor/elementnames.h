// The names of element types and the texts of element flags that the element
// information dialog shows, and the name an element carries.
#pragma once
#include <cstdint>
#include <string>

struct GraphElement;

// Room for describeElementFlags' text: 300 characters and the terminator.
inline constexpr int32_t kElementFlagsTextSize = 301;

// The object-type name of an element type; "Unknown" for a type without one.
const char* getElementTypeName(int32_t type);
// Writes the texts of the set flags, in their fixed order and separated by
// ", ", into `text` (kElementFlagsTextSize bytes; cut at 300 characters) and
// returns it. No flag gives an empty text.
char* describeElementFlags(int32_t flags, char* text);
// The element's own name (property 10); empty without one.
std::string readElementName(GraphElement* element);
