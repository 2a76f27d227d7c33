// The family, style and code page lists of the font dialogs.
#include "graphics/fontlists.h"

#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"

namespace {

// Fills the family, style and code page lists of a font dialog and translates list positions back
// into family indexes, fonts and code pages. Rows are inserted in the order of a parallel array,
// so a position in the control is also an index into that array, and the two must be refilled
// together. fillFamilyList has to run first, because the style and code page lists accept only a
// family index found in the array it builds. Failures to add an entry or row are reported to the
// user here, so callers need only look at the result.
FontFamily* familyAt(int32_t index) { return static_cast<FontFamily*>(getArrayItem(&fontFamilies, index)); }

int16_t familyIndexAt(DynArray* list, int32_t position) { return *static_cast<int16_t*>(getArrayItem(list, position)); }

// A fresh array of entries of that size (a zeroed one is set up first).
void restartArray(DynArray* array, int32_t elementSize) {
    // An array already set up for this entry size is only emptied, so the same array can serve
    // each refill of a list.
    if (array->elementSize != elementSize) {
        freeArray(array);
        initArray(array, elementSize);
    }
    resizeArray(array, 0);
}

// Appends without emptying the list first, which lets fillFamilyList call it once per kind and get
// both groups in one array.
bool collectFamilies(DynArray* list, int16_t postScript, int16_t includeAll) {
    for (int32_t i = 0; i < fontFamilies.count; ++i) {
        const FontFamily* f = familyAt(i);
        // Both sides are reduced to zero or non-zero, so differing non-zero values still count as
        // the same kind.
        if ((f->postScript != 0) != (postScript != 0)) continue;
        if (!f->outline && !includeAll) continue;
        const auto index = static_cast<int16_t>(i);
        // The item is handed over by address, so its type must match the element size given to
        // restartArray, here int16_t.
        if (!appendArrayItem(list, &index)) return false;
    }
    return true;
}

bool buildStyleList(DynArray* styles, DynArray* familyIndexes, int16_t familyIndex, int16_t codePage) {
    FontFamily* family = getFamilyFromFamilyList(familyIndexes, familyIndex);
    if (!family) return false;
    restartArray(styles, sizeof(StyleListEntry));
    for (int32_t i = 0; i < family->styles.count; ++i) {
        const auto* s = static_cast<const FontStyleEntry*>(getArrayItem(&family->styles, i));
        if (codePage != -1 && s->codePage != codePage) continue;
        StyleListEntry entry{};
        // At most 31 characters are copied; the zeroed entry supplies the terminator.
        const size_t n = strnlen(s->styleName, sizeof entry.styleName - 1);
        std::memcpy(entry.styleName, s->styleName, n);
        entry.fontId = s->fontId;
        if (!appendArrayItem(styles, &entry)) {
            alertMessage(ids::framework::outOfMemory);
            return false;
        }
    }
    return true;
}

bool fillStyleListControl(DynArray* styles, ControlBlock* control) {
    clearListControl(control);
    // Updates stay off while rows are inserted. Each way out after this point must switch them on
    // again, the failure path included.
    enableListUpdate(control, 0);
    for (int32_t i = 0; i < styles->count; ++i) {
        const auto* entry = static_cast<const StyleListEntry*>(getArrayItem(styles, i));
        if (!insertListControlItem(control, i, entry->styleName)) {
            alertMessage(ids::framework::systemFailed);
            enableListUpdate(control, 1);
            return false;
        }
    }
    enableListUpdate(control, 1);
    return true;
}

void selectSimilarStyle(DynArray* styles, DynArray* familyIndexes, int16_t familyIndex, ControlBlock* control,
                        int16_t fontId, int16_t codePage, int16_t* outFontId) {
    *outFontId = -1;
    FontFamily* family = getFamilyFromFamilyList(familyIndexes, familyIndex);
    if (!family) return;
    // The result is null for a font that belongs to no family, so it must be tested before its
    // name is read.
    const FontStyleEntry* own = getFamilyStyle(fontId);
    findSimilarStyle(family, own ? own->styleName : "", fontId, codePage, outFontId);
    // The similar style is sought in the whole family, while the list may hold one code page only.
    // The font put out can thus be absent from the list, and then no row is selected.
    const int16_t position = findStyleListItem(styles, *outFontId);
    if (position >= 0) selectListControlItem(control, position, 1);
}

} // namespace

// familyIndex receives an index into fontFamilies, not a list position, and is written only on
// success.
int16_t fillFamilyList(DynArray* familyIndexes, ControlBlock* control, int16_t includeAll, int16_t fontId,
                       int16_t* familyIndex) {
    int32_t ownFamily = -1, ownStyle = -1;
    if (!findFontInFamilies(fontId, &ownFamily, &ownStyle)) ownFamily = -1;
    restartArray(familyIndexes, sizeof(int16_t));
    enableListUpdate(control, 0);
    clearListControl(control);
    // The order of the two calls puts the PostScript families first; a failed first call skips the
    // second.
    if (!collectFamilies(familyIndexes, 1, includeAll) || !collectFamilies(familyIndexes, 0, includeAll)) {
        alertMessage(ids::framework::outOfMemory);
        enableListUpdate(control, 1);
        return 0;
    }
    int16_t selected = -1;
    for (int32_t i = 0; i < familyIndexes->count; ++i) {
        const int16_t index = familyIndexAt(familyIndexes, i);
        const FontFamily* f = familyAt(index);
        char text[48];
        // The suffix is for display only. Rows are mapped back through familyIndexes, so the text
        // can be cut or changed without affecting lookups.
        std::snprintf(text, sizeof text, "%s%s", f->name, f->postScript ? " (PS)" : "");
        if (!insertListControlItem(control, i, text)) {
            alertMessage(ids::framework::systemFailed);
            enableListUpdate(control, 1);
            return 0;
        }
        if (index == ownFamily && selected < 0) selected = static_cast<int16_t>(i);
    }
    // A font listed in no family: the first family.
    if (selected < 0) {
        selected = 0;
        // This also covers a family left out for lack of outlines. The index is read from the
        // array because row 0 need not be family 0: if family 2 is the first PostScript one, row 0
        // stands for 2. An empty list gives -1.
        ownFamily = familyIndexes->count > 0 ? familyIndexAt(familyIndexes, 0) : -1;
    }
    *familyIndex = static_cast<int16_t>(ownFamily);
    if (familyIndexes->count > 0) selectListControlItem(control, selected, 1);
    enableListUpdate(control, 1);
    return 1;
}

int16_t fillStyleList(DynArray* styles, DynArray* familyIndexes, int16_t familyIndex, int16_t codePage,
                      ControlBlock* control, int16_t fontId, int16_t* outFontId) {
    *outFontId = -1;
    // The steps depend on each other: the control is filled from the array, and the selection
    // searches that same array. outFontId is already -1, so an early return leaves no stale font.
    if (!buildStyleList(styles, familyIndexes, familyIndex, codePage)) return 0;
    if (!fillStyleListControl(styles, control)) return 0;
    selectSimilarStyle(styles, familyIndexes, familyIndex, control, fontId, codePage, outFontId);
    return 1;
}

int16_t getFamilyIndexFromListItem(DynArray* familyIndexes, int16_t position) {
    // Positions equal to the count are refused too, since valid rows run from 0 to count - 1.
    if (position < 0 || position >= familyIndexes->count) {
        debugMessage("getFamilyIndexFromListItem() qdlgfont item%i 0<>%i", position, familyIndexes->count);
        return -1;
    }
    return familyIndexAt(familyIndexes, position);
}

int16_t getFntStyleIdFromList(DynArray* styles, int16_t position) {
    if (position < 0 || position >= styles->count) {
        debugMessage("getFntStyleIdFromList() qdlgfont index%i 0<>%i", position, styles->count);
        return -1;
    }
    return static_cast<const StyleListEntry*>(getArrayItem(styles, position))->fontId;
}

FontFamily* getFamilyFromFamilyList(DynArray* familyIndexes, int16_t familyIndex) {
    // Searching the list refuses families that were filtered out of it, and the comparison with
    // the current family count keeps an index from an older, longer table from being used.
    for (int32_t i = 0; i < familyIndexes->count; ++i)
        if (familyIndexAt(familyIndexes, i) == familyIndex && familyIndex < fontFamilies.count)
            return familyAt(familyIndex);
    debugMessage("no family found in getFamilyFromFamilyList() for familyIndex:%i", familyIndex);
    return nullptr;
}

int16_t findStyleListItem(DynArray* styles, int16_t fontId) {
    for (int32_t i = 0; i < styles->count; ++i)
        if (static_cast<const StyleListEntry*>(getArrayItem(styles, i))->fontId == fontId)
            return static_cast<int16_t>(i);
    return -1;
}

int16_t fillCodepageList(DynArray* codepages, DynArray* familyIndexes, int16_t familyIndex, ListBoxBlock* listBox,
                         int16_t codePage, int16_t* outCodePage) {
    FontFamily* family = getFamilyFromFamilyList(familyIndexes, familyIndex);
    if (!family) return 0;
    restartArray(codepages, sizeof(CodepageListEntry));
    for (int32_t i = 0; i < family->styles.count; ++i) {
        const auto* s = static_cast<const FontStyleEntry*>(getArrayItem(&family->styles, i));
        // The page comes from getFontCodepage, whereas buildStyleList compares the style's own
        // codePage. The two must agree for a page picked here to bring up its styles.
        const int16_t page = getFontCodepage(s->fontId);
        // Only the last entry is compared, so a page can return later: 850, 850, 437, 850 becomes
        // 850, 437, 850.
        if (codepages->count > 0 &&
            static_cast<const CodepageListEntry*>(getArrayItem(codepages, codepages->count - 1))->codePage == page)
            continue;
        CodepageListEntry entry{};
        std::snprintf(entry.label, sizeof entry.label, "Codepage: %i", page);
        entry.codePage = page;
        if (!appendArrayItem(codepages, &entry)) {
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
    }
    clearListBox(listBox);
    int16_t ok = 1;
    for (int32_t i = 0; i < codepages->count; ++i) {
        if (!insertListBoxItem(listBox, static_cast<int>(i),
                               static_cast<const CodepageListEntry*>(getArrayItem(codepages, i))->label)) {
            alertMessage(ids::framework::systemFailed);
            // The loop ends here, but the selection below still runs on the rows inserted so far;
            // the caller learns of the failure from the 0 returned.
            ok = 0;
            break;
        }
    }
    int16_t position = 0;
    // The search does not stop at a match, so the last equal entry wins: looking for 850 in 850,
    // 437, 850 selects position 2.
    for (int32_t i = 0; i < codepages->count; ++i)
        if (static_cast<const CodepageListEntry*>(getArrayItem(codepages, i))->codePage == codePage)
            position = static_cast<int16_t>(i);
    if (codepages->count > 0) {
        // Position 0 can mean a match or just the default, so the page is compared again.
        // outCodePage is written only when the wanted page is absent; on a match or an empty list
        // the caller's value stays.
        if (static_cast<const CodepageListEntry*>(getArrayItem(codepages, position))->codePage != codePage)
            *outCodePage = static_cast<const CodepageListEntry*>(getArrayItem(codepages, 0))->codePage;
        selectListBoxItem(listBox, position, 1);
    }
    return ok;
}

int16_t getCodepageFromList(DynArray* codepages, int16_t position) {
    if (position < 0 || position >= codepages->count) {
        debugMessage("getCodepageFromList() qdlgfont index%i 0<>%i", position, codepages->count);
        // A result of -1 would mean all code pages if passed on to fillStyleList; 0 does not.
        return 0;
    }
    return static_cast<const CodepageListEntry*>(getArrayItem(codepages, position))->codePage;
}
