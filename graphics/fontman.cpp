// The font table and name lookups of the font manager.
#include "graphics/fontman.h"

DynArray fontTable = {};

int16_t getFontIdByName(int16_t, int16_t, const char*, int16_t, int16_t) {
  // Font records and their matching come with the screen fonts; until then
  // every lookup ends at the fallback font 0.
  return 0;
}
