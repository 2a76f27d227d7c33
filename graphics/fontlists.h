// The lists of the font dialogs: families and their styles in two list
// controls, with arrays beside them that map list positions back to family
// indexes and font identifiers. The dialog owns the arrays (initialised with
// initArray or zeroed) and frees them with freeArray. GUI thread.
#pragma once
#include <cstdint>

#include "framework/base/dynarray.h"
#include "framework/windows/listcontrol.h"

struct FontFamily;

// One entry of the style list (34 bytes: the name and the font).
struct StyleListEntry {
    char styleName[32];
    int16_t fontId;
};
static_assert(sizeof(StyleListEntry) == 34);

// One entry of the code page list.
struct CodepageListEntry {
    char label[32];
    int16_t codePage;
};

// PostScript families first (shown with " (PS)"), then the others; families
// without outlines only with includeAll. Selects the family of the font and
// puts its index out. 1, or 0 after a message.
int16_t fillFamilyList(DynArray* familyIndexes, ControlBlock* control, int16_t includeAll, int16_t fontId,
                       int16_t* familyIndex);
// The styles of the family (of that code page; -1 all), with the style
// closest to the font selected and its identifier put out (-1 when none).
int16_t fillStyleList(DynArray* styles, DynArray* familyIndexes, int16_t familyIndex, int16_t codePage,
                      ControlBlock* control, int16_t fontId, int16_t* outFontId);
// The family index at a list position; -1 and a debug line outside the list.
int16_t getFamilyIndexFromListItem(DynArray* familyIndexes, int16_t position);
// The font at a position of the style list; -1 and a debug line outside.
int16_t getFntStyleIdFromList(DynArray* styles, int16_t position);
// The family of an index that the list holds; null and a debug line otherwise.
FontFamily* getFamilyFromFamilyList(DynArray* familyIndexes, int16_t familyIndex);
// The position of the font in the style list, -1 when none.
int16_t findStyleListItem(DynArray* styles, int16_t fontId);
// The code pages of the family's styles (equal neighbours once) in a list box,
// with the entry of `codePage` selected, else the first (whose code page is
// put out).
int16_t fillCodepageList(DynArray* codepages, DynArray* familyIndexes, int16_t familyIndex, ListBoxBlock* listBox,
                         int16_t codePage, int16_t* outCodePage);
// The code page at a position; 0 and a debug line outside.
int16_t getCodepageFromList(DynArray* codepages, int16_t position);
