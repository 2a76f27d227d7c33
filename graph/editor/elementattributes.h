// The element attributes dialog of the element menu: the hidden, not printed
// and locked flags of the selected elements and the name of the directly
// selected ones.
#pragma once
#include <cstdint>

struct GraphDocument;

// What the dialog hands back; a plain value record.
struct ElementAttributeChoices {
    int16_t hidden;     // 1 set, 0 clear
    int16_t notPrinted; //
    int16_t locked;     //
    int16_t mask;       // the flags (0x10, 0x40, 0x08) the menu lets change
    int16_t rename;     // 1: the directly selected elements get `name`
    char name[256];
};

// Shows the flags of the selected elements (checked when any has it), their
// kind and the name of the first directly selected one. Only the flags of
// `mask` can be changed. On OK fills `choices` and answers 1; otherwise 0.
int16_t editElementAttributes(GraphDocument* document, int16_t mask, ElementAttributeChoices* choices);

// The element menu's command: the dialog, then on OK the flags of the mask
// set and, when asked, the directly selected, unlocked elements renamed, as
// one undo step. 1 when the dialog was confirmed.
int16_t elementAttributesCommand(GraphDocument* document, int16_t mask);

// Gives every directly selected, unlocked element whose name differs the
// name; how many were renamed. The document is marked modified when any was.
int32_t renameSelectedElements(GraphDocument* document, const char* name);
