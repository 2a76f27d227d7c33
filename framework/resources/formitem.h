// Form template items: the 24-byte tree records of dialog templates and menu
// trees, and the run-time records the resource library attaches to them.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/base/dynarray.h"

// One item of a template tree. In the library file the record is 24 bytes
// (data a 32-bit offset); loaded, data is a pointer whose target depends on
// the subkind and kind (see below) or, for plain boxes, a packed value.
// Items are owned by the tree that holds them (the resource library or the
// creator of an in-memory tree); indices are relative to the tree's root.
struct QplFormItem {
    int16_t next;  // next sibling; the parent's index for the last child; -1 for the root
    int16_t head;  // first child, -1 when none
    int16_t tail;  // last child, -1 when none
    uint16_t type; // high byte kind (QplItemKind), low byte subkind
    uint16_t flags;
    uint16_t state;
    void* data;
    int16_t x, y, w, h;
};

inline int itemKind(const QplFormItem& item) { return item.type >> 8; }
inline int itemSubkind(const QplFormItem& item) { return item.type & 0xFF; }

// Subkinds whose data the library fixes up.
enum QplItemSubkind : uint8_t {
    itemBox = 20,
    itemText = 21,
    itemBoxText = 22,
    itemImage = 23,
    itemButton = 26,
    itemString = 28,
    itemEntry = 29,
    itemBoxEntry = 30,
    itemIcon = 31,
    itemTitle = 32,
};

// Kinds that get run-time records.
enum QplItemKind : uint8_t {
    itemKindCaption = 19,
    itemKindUser = 40,
    itemKindNotebook = 42,
    itemKindSpin = 43,
    itemKindControl = 44,
};

// State bit: scale with 16 pixels per character row instead of the dialog font.
constexpr uint16_t kItemStateFixedScale = 0x0080;
// Flag bit of a static text (subkind 28) made by the program: the text is
// shown as it is, without a '[' or '~' taken for a mnemonic marker (message
// texts, which hold file names). No template sets it.
constexpr uint16_t kItemFlagLiteralText = 0x2000;

// Text record of subkinds 21, 22, 29, 30 (28 bytes in the file). The strings
// point into the loaded resource.
struct QplTextRecord {
    char* text;
    char* templ;
    char* validation;
    int16_t font; // 5 = small
    int16_t reserved1;
    int16_t justification; // 2 = centred
    int16_t colour;
    int16_t reserved2;
    int16_t thickness;
    int16_t textLength;
    int16_t templateLength;
};

// Icon record of subkind 31 (34 bytes in the file); mask and data are 16-bit
// image words in native order.
struct QplIconRecord {
    uint16_t* mask;
    uint16_t* data;
    char* text;
    int16_t character, charX, charY;
    int16_t iconX, iconY, iconWidth, iconHeight;
    int16_t textX, textY, textWidth, textHeight;
};

// Bitmap record of subkind 23 (14 bytes in the file).
struct QplBitmapRecord {
    uint16_t* data;
    int16_t widthBytes;
    int16_t height;
    int16_t x, y;
    int16_t colour;
};

// Run-time records, allocated zero-filled by the loader of a tree and freed
// with it; the item's data points to them.

// Entry fields (subkinds 29, 30): an owned, editable copy of the text.
struct QplEntryData {
    int16_t one;        // always 1
    char* text;         // owned by the tree, bufferSize bytes
    int16_t bufferSize; // max(text length, validation length) + 1
};

// Spin buttons (kind 43).
struct QplSpinData {
    int16_t value;
    int16_t minimum;
    int16_t maximum;
};

struct Vgc;
struct Rect;
using QplUserPaint = int (*)(Vgc* vgc, QplFormItem* item, int32_t x, int32_t y, void* userData, Rect* update);
using QplUserMouse = int (*)(QplFormItem* item, int16_t down, int16_t buttonEvent, int16_t x, int16_t y,
                             void* userData);

// User-drawn items (kind 40).
struct QplUserItemData {
    QplUserPaint paint;
    QplUserMouse mouse;
    void* userData;
    int16_t lastX, lastY;
};

// Images (subkind 23): the bitmap record's fields plus colours.
struct QplImageData {
    uint16_t* bits;
    int16_t widthBytes;
    int16_t height;
    int16_t x, y;
    ColourRecord foreground; // black {0, 0, 0, 255} at load
    ColourRecord background; // white {255, 255, 255, 0} at load
    int16_t transparent;
};

struct QplForm;
// A notebook page: the page's form and its id.
struct QplNotebookPage {
    QplForm* page;
    int32_t pageId;
};

// Notebooks (kind 42).
struct QplNotebookData {
    int32_t longestTab;
    DynArray pages; // of QplNotebookPage
    int16_t currentPage;
};

struct QplWindow;
// Window controls (kind 44).
struct QplControlData {
    QplWindow* window;
    int32_t reserved1;
    int32_t reserved2;
};
