// The standard controls of the window system: class names, styles, messages
// and the notifications each sends to its owner (msg::control with
// makeParam(id, code) in mp1 and the control's data in mp2). The controls are
// registered with the window system's own classes; each keeps window word 0
// free for its user. Texts are code page 850; a '~' in a button or static
// text marks the next character as the mnemonic (drawn underlined).
#pragma once
#include <cstdint>

#include "platform/gpi/font.h"
#include "platform/gpi/ps.h"
#include "platform/win/messages.h"
#include "platform/win/types.h"

namespace win {

constexpr const char* kStaticClass = "#static";
constexpr const char* kButtonClass = "#button";
constexpr const char* kEntryFieldClass = "#entryfield";
constexpr const char* kMleClass = "#mle";
constexpr const char* kListBoxClass = "#listbox";
constexpr const char* kComboBoxClass = "#combobox";
constexpr const char* kSpinButtonClass = "#spinbutton";
constexpr const char* kNotebookClass = "#notebook";

// Messages every control of this header understands.
namespace ctlm {
// Sets the font of the control's texts: mp1 a gpi::UiFont. The control repaints.
constexpr uint32_t setFont = msg::firstControlMessage + 0x01;
constexpr uint32_t queryFont = msg::firstControlMessage + 0x02;
} // namespace ctlm

// The mnemonic of a text: the lower-case character after the first '~'
// ("~~" is a plain '~'), 0 when none.
char mnemonicOf(const char* text);

// ---- Static: text, group box, frame, image --------------------------------
namespace ss {
constexpr uint32_t text = 0x0001;
constexpr uint32_t groupBox = 0x0002;
constexpr uint32_t frame = 0x0003; // a thin rectangle
constexpr uint32_t image = 0x0004; // a 1-bit image set with smm::setImage
constexpr uint32_t kindMask = 0x000F;
} // namespace ss
// Text placement of static texts (with ss::text).
namespace dt {
constexpr uint32_t left = 0x0000;
constexpr uint32_t center = 0x0100;
constexpr uint32_t right = 0x0200;
constexpr uint32_t top = 0x0400;       // else vertically centred
constexpr uint32_t wordBreak = 0x0800; // wrap at blanks
constexpr uint32_t literal = 0x1000;   // shown as it is: a '~' marks no mnemonic (names, message texts)
} // namespace dt
// A 1-bit image: rows top first, `bytesPerRow` bytes each, bit 7 leftmost; a
// set bit is drawn in the foreground colour, a clear one in the background
// colour (or left alone when `transparent`). The control keeps its own copy.
struct MonoImage {
    const uint8_t* bits = nullptr;
    int32_t bytesPerRow = 0;
    int32_t rows = 0;
    gpi::Colour foreground = 0x000000;
    gpi::Colour background = 0xFFFFFF;
    bool transparent = false;
    bool halftone = false; // drawn greyed (every other pixel)
};
namespace smm {
constexpr uint32_t setImage = msg::firstControlMessage + 0x08; // mp1 const MonoImage*
} // namespace smm
// Draws a 1-bit image centred in `box` (shared by the image controls).
void drawMonoImage(gpi::PresSpace* ps, const MonoImage& image, const Bounds& box, int32_t dx, int32_t dy);

// ---- Buttons ---------------------------------------------------------------
namespace bs {
constexpr uint32_t pushButton = 0x0000;
constexpr uint32_t checkBox = 0x0001;        // the owner sets the check state
constexpr uint32_t autoCheckBox = 0x0002;    // a click toggles it
constexpr uint32_t radioButton = 0x0003;     // the owner does the exclusion
constexpr uint32_t autoRadioButton = 0x0004; // a click checks it and unchecks its radio siblings
constexpr uint32_t threeState = 0x0005;      // 0 unchecked, 1 checked, 2 undetermined; owner-set
constexpr uint32_t autoThreeState = 0x0006;  // a click cycles 0 -> 1 -> 2 -> 0
constexpr uint32_t userButton = 0x0007;      // owner-drawn: bn::paint asks the owner to draw
constexpr uint32_t typeMask = 0x000F;
constexpr uint32_t defaultButton = 0x0400;  // drawn with a heavy border
constexpr uint32_t noPointerFocus = 0x0800; // a click leaves the focus where it is
} // namespace bs
namespace bm {
// Clicks the button as the user would (auto styles change state, bn::clicked goes out).
constexpr uint32_t click = msg::firstControlMessage + 0x10;
constexpr uint32_t queryCheck = msg::firstControlMessage + 0x11; // result 0, 1 or 2
constexpr uint32_t setCheck = msg::firstControlMessage + 0x12;   // mp1 0, 1 or 2; result the old state
constexpr uint32_t queryHilite = msg::firstControlMessage + 0x13;
constexpr uint32_t setHilite = msg::firstControlMessage + 0x14;  // mp1 1 pressed look
constexpr uint32_t setDefault = msg::firstControlMessage + 0x15; // mp1 1 adds bs::defaultButton, 0 removes it
} // namespace bm
namespace bn {
constexpr uint16_t clicked = 1;
constexpr uint16_t dblClicked = 2;
constexpr uint16_t paint = 3; // mp2 UserButtonPaint*; the owner draws the button
} // namespace bn
struct UserButtonPaint {
    Hwnd hwnd = 0;
    gpi::PresSpace* ps = nullptr;
    Bounds rect; // the button in its own coordinates
    bool highlighted = false;
    bool disabled = false;
};

// ---- Entry field -----------------------------------------------------------
namespace es {
constexpr uint32_t left = 0x0000;
constexpr uint32_t center = 0x0001;
constexpr uint32_t right = 0x0002;
constexpr uint32_t autoScroll = 0x0004; // the text scrolls to keep the cursor in view
constexpr uint32_t margin = 0x0008;     // a sunken border around the text
constexpr uint32_t readOnly = 0x0010;
} // namespace es
namespace em {
constexpr uint32_t setTextLimit = msg::firstControlMessage + 0x20; // mp1 maximum length; longer text is cut
constexpr uint32_t queryTextLimit = msg::firstControlMessage + 0x21;
constexpr uint32_t setSel = msg::firstControlMessage + 0x22;   // mp1 makeParam(anchor, cursor); cursor -1: end
constexpr uint32_t querySel = msg::firstControlMessage + 0x23; // result makeParam(start, end)
constexpr uint32_t setReadOnly = msg::firstControlMessage + 0x24;
constexpr uint32_t queryReadOnly = msg::firstControlMessage + 0x25;
constexpr uint32_t queryChanged = msg::firstControlMessage + 0x26; // result 1 when edited since the last query
} // namespace em
namespace en {
constexpr uint16_t setFocus = 1;
constexpr uint16_t killFocus = 2;
constexpr uint16_t change = 4;   // the text changed (by the user or by setWindowText)
constexpr uint16_t overflow = 8; // typing met the text limit
} // namespace en

// ---- Multi-line edit -------------------------------------------------------
// The text is the window text; lines end with CR LF (a bare LF is a line end
// too). Enter inserts CR LF.
namespace mls {
constexpr uint32_t wordWrap = 0x0001;
constexpr uint32_t border = 0x0002;
constexpr uint32_t vScroll = 0x0004;
constexpr uint32_t ignoreTab = 0x0008; // Tab goes to the owner instead of into the text
constexpr uint32_t readOnly = 0x0010;
} // namespace mls
namespace mlm {
constexpr uint32_t setTextLimit = msg::firstControlMessage + 0x30; // mp1 maximum length
constexpr uint32_t queryTextLimit = msg::firstControlMessage + 0x31;
constexpr uint32_t setReadOnly = msg::firstControlMessage + 0x32;
constexpr uint32_t queryReadOnly = msg::firstControlMessage + 0x33;
// Length of the text with every line end counted as CR LF.
constexpr uint32_t queryFormatTextLength = msg::firstControlMessage + 0x34;
constexpr uint32_t setSel = msg::firstControlMessage + 0x35;         // mp1 anchor, mp2 cursor
constexpr uint32_t querySel = msg::firstControlMessage + 0x36;       // result makeParam(start, end)
constexpr uint32_t queryLineCount = msg::firstControlMessage + 0x37; // display lines after wrapping
constexpr uint32_t queryFirstLine = msg::firstControlMessage + 0x38;
} // namespace mlm
namespace mln {
constexpr uint16_t change = 4;
constexpr uint16_t overflow = 8;
} // namespace mln

// ---- List box --------------------------------------------------------------
namespace ls {
constexpr uint32_t multipleSel = 0x0001; // each click toggles an entry
constexpr uint32_t ownerDraw = 0x0002;   // the owner draws entries (msg drawItem)
// Without this style a list box shows whole rows: the height it is given
// (at creation and by setWindowPos) is trimmed down to its frame and the
// rows that fit, keeping its top edge; a change of its font or row height
// trims the given height again. A list lower than one row keeps its height.
constexpr uint32_t noAdjustPos = 0x0004;
} // namespace ls
namespace lit {
constexpr int32_t end = -1;           // insert at the end
constexpr int32_t sortAscending = -2; // insert in order
constexpr int32_t first = -1;         // querySelection from the start
constexpr int32_t none = -1;          // no (more) selected entry
constexpr int32_t error = -3;
} // namespace lit
namespace lm {
constexpr uint32_t queryItemCount = msg::firstControlMessage + 0x40;
constexpr uint32_t insertItem = msg::firstControlMessage + 0x41; // mp1 index or lit, mp2 const char*; result the index
constexpr uint32_t deleteItem = msg::firstControlMessage + 0x42; // mp1 index; result entries left
constexpr uint32_t deleteAll = msg::firstControlMessage + 0x43;  // result 1
constexpr uint32_t selectItem = msg::firstControlMessage + 0x44; // mp1 index (lit::none: deselect all), mp2 1/0
constexpr uint32_t querySelection = msg::firstControlMessage + 0x45; // mp1 lit::first or the index to search after
constexpr uint32_t queryItemText =
    msg::firstControlMessage + 0x46; // mp1 makeParam(index, buffer size), mp2 char*; result length
constexpr uint32_t queryItemTextLength = msg::firstControlMessage + 0x47;
constexpr uint32_t setItemText = msg::firstControlMessage + 0x48;   // mp1 index, mp2 const char*
constexpr uint32_t setItemHandle = msg::firstControlMessage + 0x49; // mp1 index, mp2 value
constexpr uint32_t queryItemHandle = msg::firstControlMessage + 0x4A;
constexpr uint32_t setTopIndex = msg::firstControlMessage + 0x4B; // mp1 index; result 1
constexpr uint32_t queryTopIndex = msg::firstControlMessage + 0x4C;
constexpr uint32_t setItemHeight = msg::firstControlMessage + 0x4D; // mp1 pixels
constexpr uint32_t queryItemHeight = msg::firstControlMessage + 0x4E;
} // namespace lm
namespace ln {
constexpr uint16_t select = 1; // the selection changed
constexpr uint16_t setFocus = 2;
constexpr uint16_t killFocus = 3;
constexpr uint16_t enter = 5; // Enter or a double click
} // namespace ln
// msg::drawItem (to the owner of an ls::ownerDraw list box): mp1 the id, mp2
// an OwnerItem*. Nonzero: drawn; 0: the list box draws the text itself.
struct OwnerItem {
    Hwnd hwnd = 0;
    gpi::PresSpace* ps = nullptr;
    int32_t index = 0;
    Bounds rect;
    bool selected = false;
    MsgParam handle = 0;
};
namespace ctlmsg {
constexpr uint32_t drawItem = msg::firstControlMessage + 0x03;
} // namespace ctlmsg

// ---- Combo box -------------------------------------------------------------
// An entry field with a list that drops down under it. It takes the lm
// messages of its list and the em messages of its entry field; its window
// text is the entry's text.
namespace cbs {
constexpr uint32_t dropDown = 0x0001;     // editable entry, list on request
constexpr uint32_t dropDownList = 0x0002; // the text is always the selected entry
} // namespace cbs
namespace cbm {
constexpr uint32_t showList = msg::firstControlMessage + 0x50; // mp1 1 drop down, 0 close
constexpr uint32_t isListShowing = msg::firstControlMessage + 0x51;
} // namespace cbm
namespace cbn {
constexpr uint16_t lbSelect = 1; // the list's selection changed (also ln::select)
constexpr uint16_t efChange = 4; // the entry's text changed
constexpr uint16_t enter = 5;
constexpr uint16_t showList = 6;
} // namespace cbn

// ---- Spin button -----------------------------------------------------------
namespace spbs {
constexpr uint32_t master = 0x0001;
constexpr uint32_t numericOnly = 0x0002;
constexpr uint32_t readOnly = 0x0004;
constexpr uint32_t justRight = 0x0008;
} // namespace spbs
namespace spbm {
constexpr uint32_t setLimits = msg::firstControlMessage + 0x60;       // mp1 upper, mp2 lower
constexpr uint32_t setCurrentValue = msg::firstControlMessage + 0x61; // mp1 value (lists: index); clamped
constexpr uint32_t queryValue = msg::firstControlMessage + 0x62; // mp1 int32_t* out; result 1 when the text is valid
constexpr uint32_t setArray = msg::firstControlMessage + 0x63;   // mp1 const char* const*, mp2 count: a list
constexpr uint32_t spinUp = msg::firstControlMessage + 0x64;     // mp1 steps
constexpr uint32_t spinDown = msg::firstControlMessage + 0x65;
constexpr uint32_t queryLimits = msg::firstControlMessage + 0x66; // result makeParam(lower, upper)
} // namespace spbm
namespace spbn {
constexpr uint16_t upArrow = 1;
constexpr uint16_t downArrow = 2;
constexpr uint16_t endSpin = 3;
constexpr uint16_t change = 4;
constexpr uint16_t setFocus = 5;
constexpr uint16_t killFocus = 6;
} // namespace spbn

// ---- Notebook --------------------------------------------------------------
// Pages in order, each with a tab (major tabs on the right edge) and a page
// window that the notebook sizes to its page area and shows while the page
// is on top. Page ids are handed out by bkm::insertPage and never reused.
namespace bks {
constexpr uint32_t backPagesBottomRight = 0x0001;
constexpr uint32_t majorTabRight = 0x0002;
constexpr uint32_t spiralBind = 0x0004;
constexpr uint32_t tabTextCenter = 0x0008;
} // namespace bks
namespace bkm {
constexpr uint32_t insertPage =
    msg::firstControlMessage + 0x70; // mp1 page to insert after (0: at the end); result the new id, 0 on failure
constexpr uint32_t deletePage = msg::firstControlMessage + 0x71;    // mp1 page id, mp2 bkm::deleteAll or 0; result 1
constexpr uint32_t setTabText = msg::firstControlMessage + 0x72;    // mp1 page id, mp2 const char*
constexpr uint32_t setPageWindow = msg::firstControlMessage + 0x73; // mp1 page id, mp2 Hwnd
constexpr uint32_t queryPageWindow = msg::firstControlMessage + 0x74;
constexpr uint32_t turnToPage = msg::firstControlMessage + 0x75; // mp1 page id; result 1
constexpr uint32_t queryPageCount = msg::firstControlMessage + 0x76;
constexpr uint32_t queryTopPage = msg::firstControlMessage + 0x77;  // result the id on top, 0 none
constexpr uint32_t queryPageId = msg::firstControlMessage + 0x78;   // mp1 index; result the id, 0 none
constexpr uint32_t setDimensions = msg::firstControlMessage + 0x79; // mp1 makeParam(w, h), mp2 bkdim
constexpr uint32_t setColour = msg::firstControlMessage + 0x7A;     // mp1 colour, mp2 bkcol
constexpr uint32_t queryPageArea = msg::firstControlMessage + 0x7B; // mp1 Bounds* out
constexpr MsgParam deleteAll = 2;
} // namespace bkm
namespace bkdim {
constexpr MsgParam majorTab = 0;
constexpr MsgParam pageButton = 2;
} // namespace bkdim
namespace bkcol {
constexpr MsgParam pageBackground = 0;
constexpr MsgParam majorTabBackground = 1;
} // namespace bkcol
namespace bkn {
constexpr uint16_t pageSelected = 1; // mp2 const PageSelectNotify*
constexpr uint16_t pageDeleted = 2;  // mp2 const PageDeleteNotify*
} // namespace bkn
struct PageSelectNotify {
    Hwnd notebook = 0;
    int32_t previousPage = 0; // 0 when none was on top
    int32_t newPage = 0;
};
struct PageDeleteNotify {
    Hwnd notebook = 0;
    int32_t pageId = 0;
    Hwnd pageWindow = 0;
};

// Registers the control classes (the window system does it at start).
bool registerControlClasses();

} // namespace win
