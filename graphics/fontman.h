// The font manager's table of installed outline fonts, as far as the
// graphics context needs it.
#pragma once
#include <cstdint>

#include "framework/dynarray.h"

// The installed outline fonts (FontRecord elements), sorted by face name and
// filled by the first screen open; empty until then.
extern DynArray fontTable;

// Identifier of the first font whose face name matches; 0 (the fallback font)
// when nothing matches, and at once for generic kind 1.
int16_t getFontIdByName(int16_t styleFlags, int16_t genericKind, const char* name, int16_t codePage,
                        int16_t notify);
