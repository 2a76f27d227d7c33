// The X11 drag protocol (XDND) on the x11 presenter's connection: as a
// target, files dragged from other programs arrive as text/uri-list and
// become drag messages to the window under the pointer; as a source, a file
// dragged out of the program is offered as text/uri-list. Internal to
// platform/drag; GUI thread.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/drag/drag.h"

namespace drag {

// Whether drags can leave the program (the x11 presenter runs).
bool canDragOut();
// The source side of a drag that the drag loop carries: it starts with the
// drag, follows the pointer outside the program's desktop, drops or leaves.
void beginDragOut(const DragInfo* info);
void moveDragOut(win::Point desktop);
// The pointer came back onto the desktop: the other program hears it left.
void leaveDragOut();
// Whether the other program under the pointer takes the drop.
bool dragOutAccepted();
// Drops on the other program under the pointer and waits for it to finish;
// true when it took the files.
bool dropDragOut();
void endDragOut();

// text/uri-list of file paths (code page 850), and back: the file paths of
// the file URIs (nullopt for a URI that is not a local file or whose name is
// not in code page 850).
std::string makeUriList(const std::vector<std::string>& paths);
std::vector<std::optional<std::string>> parseUriList(std::string_view list);

} // namespace drag
