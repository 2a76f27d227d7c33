// The description of a context menu of the graph view: the main list, four
// sections the element classes and the editor fill, and a name line.
#pragma once
#include <cstdint>

#include "framework/base/stringid.h"

inline constexpr int16_t kContextMenuEntries = 40;
inline constexpr int16_t kContextMenuSections = 4;

// One entry. `id` -1: a separator; below -1: a disabled entry showing the
// text of -id. `value` 0: an entry of the top level; negative: the entry
// opens submenu number -value; positive: the entry lies in submenu `value`.
struct ContextMenuEntry {
    int32_t value;
    int32_t id;
};

// A plain record on the caller's stack; owns nothing.
struct ContextMenuSpec {
    ContextMenuEntry main[kContextMenuEntries];
    int16_t mainCount;
    ContextMenuEntry sections[kContextMenuSections][kContextMenuEntries];
    int16_t sectionCounts[kContextMenuSections];
    char nameLine[256]; // "" for none
};

// Appends an entry to the main list (section 0) or to section 1 to 4; 1, or
// 0 when the list is full or the section does not exist.
inline int16_t appendMenuEntry(ContextMenuSpec* spec, int16_t section, int32_t value, int32_t id) {
    if (section < 0 || section > kContextMenuSections) return 0;
    ContextMenuEntry* list = section == 0 ? spec->main : spec->sections[section - 1];
    int16_t* count = section == 0 ? &spec->mainCount : &spec->sectionCounts[section - 1];
    if (*count >= kContextMenuEntries) return 0;
    list[(*count)++] = ContextMenuEntry{value, id};
    return 1;
}
