// Operations on the elements that carry a given name: collecting their
// positions (with or without the members of named groups), restyling,
// new texts and text colours, moving, sizing, rotating, copying, hiding
// and deleting them. Names compare byte for byte, case counts; an element
// without a name is never found. Each operation grows the caller's pending
// area by the boxes of the elements it touches, before and after the
// change, so that the caller redraws once. Finding no element is success.
#pragma once
#include <cstdint>

#include "framework/base/colourrecord.h"
#include "framework/base/dynarray.h"
#include "framework/base/rect.h"

struct GraphDocument;
struct RecordList;

// Anchor codes of a box (x, y, w, h): the point that a move aims with and
// that a resize keeps in place. Any other code counts as upperLeft.
namespace anchorcode {
constexpr int16_t upperLeft = 0;
constexpr int16_t upperRight = 1;
constexpr int16_t lowerRight = 2;
constexpr int16_t lowerLeft = 3;
constexpr int16_t centre = 4;
} // namespace anchorcode

namespace placemode {
constexpr int16_t absolute = 0;
constexpr int16_t relative = 1;
} // namespace placemode

// x and y in centimetres: a point from the page corner (absolute) or an
// offset (relative). With a reference name the target is the anchor point
// of the first element of that name, and the mode is absolute.
struct MoveRequest {
    double x, y;
    int16_t anchor;
    int16_t mode;
    const char* reference; // null or "" for none
};

// Width and height in centimetres (absolute) or as factors (relative).
// Proportion 1: the width follows the height's scale; 2: the height follows
// the width's. With a reference name the target size is that of the first
// element of that name, and the mode is absolute.
struct SizeRequest {
    double width, height;
    int16_t anchor;
    int16_t proportion;
    int16_t mode;
    const char* reference; // null or "" for none
};

// The kinds of style setNamedStyle and copyNamedStyle give.
namespace namedstyle {
constexpr int16_t line = 1;     // ElementLineAttr
constexpr int16_t fill = 2;     // ElementFillAttr
constexpr int16_t textAttr = 3; // ElementTextAttr, by its change mask
} // namespace namedstyle

// The anchor point of a box.
void getAnchorPoint(const Rect& box, int16_t anchor, int32_t* x, int32_t* y);

// Appends to `positions` (int32 list positions, from 1) every element of
// `list` named `name`, in list order; with `withMembers` the members of
// each named group follow it, nested groups' members included. No position
// is taken twice. 1, or 0 when memory ran out (the array is then freed).
int16_t collectNamedElements(DynArray* positions, RecordList* list, const char* name, int16_t withMembers);
// Appends the positions of the members of the group at `groupPosition`,
// nested groups' members included. 1, or 0 when memory ran out (freed).
int16_t collectGroupMembers(DynArray* positions, RecordList* list, int32_t groupPosition);

// Every element of the name, members of named groups included, takes the
// style. 0 only when memory ran out.
int16_t setNamedStyle(GraphDocument* document, const char* name, int16_t kind, const void* style, Rect* pending);
// The style of the first element of the source name goes to the elements of
// the target name (a text style with all its parts). 0 for another kind or
// when memory ran out; 1 with no change when the source has no such style.
int16_t copyNamedStyle(GraphDocument* document, const char* source, const char* target, int16_t kind, Rect* pending);
// The texts of the name get the markup, or the colour (all characters).
int16_t setNamedText(GraphDocument* document, const char* name, const char* text, Rect* pending);
int16_t setNamedTextColor(GraphDocument* document, const char* name, ColourRecord colour, Rect* pending);
// Moves the top-level elements of the name (a group with its members); a
// member of a group is not moved by its own name.
int16_t moveNamedElements(GraphDocument* document, const char* name, const MoveRequest& request, Rect* pending);
// Moves every element by (dx, dy) page units. 1.
int16_t moveAllElements(GraphDocument* document, int32_t dx, int32_t dy, Rect* pending);
// Sizes the top-level elements of the name (a group with its members),
// keeping the anchor point of each in place.
int16_t resizeNamedElements(GraphDocument* document, const char* name, const SizeRequest& request, Rect* pending);
// Turns every element of the name (a group with its members, a member
// alone) by the angle in tenths of a degree about the anchor point of its
// own box.
int16_t rotateNamedElements(GraphDocument* document, const char* name, int16_t angle, int16_t anchor, Rect* pending);
// Copies the elements of the name with the members of named groups onto
// themselves at the end of the list; copied groups form new groups of the
// copied members, and copies that carried the name carry `newName`. 0 when
// a copy failed (after the out-of-memory box).
int16_t copyNamedElements(GraphDocument* document, const char* name, const char* newName, Rect* pending);
// Sets (flag nonzero) or clears the hidden flag of the elements of the name
// and of the members of named groups.
int16_t hideNamedElements(GraphDocument* document, const char* name, int16_t flag, Rect* pending);
// Removes the elements of the name with the members of named groups.
int16_t deleteNamedElements(GraphDocument* document, const char* name, Rect* pending);
