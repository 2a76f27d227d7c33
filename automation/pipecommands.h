// The command table of the pipe server and the handlers' shared steps. Every
// handler runs in the main thread, reads its fields from the call's payload
// (after the session id) and writes its reply into the call.
#pragma once
#include <cstdint>

#include "automation/pipeserver.h"

struct GraphDocument;

// A handler of one command.
using PipeCommandHandler = void (*)(PipeCommandCall& call);

// `PipeCommandEntry`: a row of the command table.
struct PipeCommandEntry {
    PipeCommandHandler handler;
    int16_t inListeningThread; // only command 0
};
// The row of a command code 0 to 51 (null outside).
const PipeCommandEntry* findPipeCommand(int16_t command);
// Whether the request is built: its handler does the work rather than
// answering -1 ("not built") for a part still to come, and the operations
// of other parts it reaches are installed. False outside 0 to 51.
bool isPipeRequestBuilt(int16_t command);
// Runs the command's handler on the call.
void dispatchPipeCommand(int16_t command, PipeCommandCall& call);

// Step 1 of every handler from command 2 on: reads the payload's session id;
// false (and the reply -2) when it is not the connection's.
bool checkPipeSession(PipeCommandCall& call);
// Step 2: reads the window handle; the session's window of the kind (-1: a
// table or a graph window), or null after the reply -5 or -4.
QplWindow* takeSessionWindow(PipeCommandCall& call, int16_t kind);
// Replies one code.
void replyPipe(PipeCommandCall& call, int32_t code);
// A field missing from the payload: false after the reply -4.
bool checkPayloadComplete(PipeCommandCall& call);

// A graph window of the session with its document and session record.
struct PipeGraphTarget {
    QplWindow* window;
    GraphDocument* document;
    PipeServerSession* session;
};
// Steps 1 and 2 for a graph window: false after the reply -2, -5 or -4.
// The session's drawing styles are taken from the defaults the first time.
bool takeGraphTarget(PipeCommandCall& call, PipeGraphTarget* target);
// The session record of a call whose session id was checked, its drawing
// styles taken from the defaults the first time.
PipeServerSession* sessionForDrawing(PipeCommandCall& call);
// Centimetres on the pipe: a value is taken only when it is finite and its
// page units, with room for the page origin and a box's size, fit in 32
// bits.
inline constexpr double kMaxPipeCentimetres = 100000.0;
bool isPipeCentimetres(double value);
// Ends a command that changed elements: a changed document is marked so,
// the pending area is redrawn when automatic redraw is on, and the reply is
// 0. `before` is the pending area before the change.
void finishElementChange(PipeCommandCall& call, PipeGraphTarget& target, const Rect& before);

// The session's end (command 1, and a connection that ends without it):
// its windows go back to the user; an unattended program without sessions
// and without visible documents then closes.
void serveQS_ENDSESSION(PipeCommandCall& call);

// A session closed the last visible document window: the program, which
// would have ended then, ends when the last session has ended.
void deferProgramEnd();
bool isProgramEndDeferred();

// Server internals the handlers use.
void markPickPending(int32_t sessionId);
void endPipeSession(int32_t sessionId);
int16_t isUnattendedProgram();

// The table commands.
void serveQT_OPEN(PipeCommandCall& call);
void serveQT_WRITECELL(PipeCommandCall& call);
void serveQT_SETTITLES(PipeCommandCall& call);
void serveQT_USESTYLESHEET(PipeCommandCall& call);
void serveQT_USESTYLESHEETEXTD(PipeCommandCall& call);
void serveCloseDocument(PipeCommandCall& call);
void serveSaveDocument(PipeCommandCall& call);
void serveQT_SWAPMATRIX(PipeCommandCall& call);
void serveQT_STATISTICS(PipeCommandCall& call);
void serveQT_HISTOGRAM(PipeCommandCall& call);
void serveQT_READCELL(PipeCommandCall& call);
void serveQT_SELECTALL(PipeCommandCall& call);
void serveQT_SELECTRECT(PipeCommandCall& call);
void serveQT_NUMOFLINES(PipeCommandCall& call);
void serveQT_NUMOFCOLUMNS(PipeCommandCall& call);
void serveQT_GETCOLTYPE(PipeCommandCall& call);
void serveQT_SETCOLTYPE(PipeCommandCall& call);

// The graph commands on documents: open, export, import, page format,
// printing, charts, automatic redraw, zoom and centring.
void serveQG_OPEN(PipeCommandCall& call);
void serveQG_OPENEXTD(PipeCommandCall& call);
void serveQG_EXPORT(PipeCommandCall& call);
void serveQG_IMPORT(PipeCommandCall& call);
void serveQG_SETFORMAT(PipeCommandCall& call);
void serveQG_PRINT(PipeCommandCall& call);
void serveQG_RECALC(PipeCommandCall& call);
void serveQG_CHGLINK(PipeCommandCall& call);
void serveQG_UPDATE(PipeCommandCall& call);
void serveQG_OPTZOOMGRAPHWINDOW(PipeCommandCall& call);
void serveQG_CENTEROBJECTS(PipeCommandCall& call);
// The drawing commands and the session's styles.
void serveQG_TEXTBOX(PipeCommandCall& call);
void serveQG_LINE(PipeCommandCall& call);
void serveQG_BAR(PipeCommandCall& call);
void serveQG_RFBOX(PipeCommandCall& call);
void serveQG_ELLPIE(PipeCommandCall& call);
void serveQG_POLYGON(PipeCommandCall& call);
void serveQG_LINESTYLE(PipeCommandCall& call);
void serveQG_FILLSTYLE(PipeCommandCall& call);
// The commands on named elements.
void serveQG_CHGOBJSTYLE(PipeCommandCall& call);
void serveQG_CHGOBJSTYLETO(PipeCommandCall& call);
void serveQG_CHGOBJTEXT(PipeCommandCall& call);
void serveQG_CHGOBJTEXTCOLOR(PipeCommandCall& call);
void serveQG_MOVEOBJ(PipeCommandCall& call);
void serveQG_MOVEOBJTO(PipeCommandCall& call);
void serveQG_SIZEOBJ(PipeCommandCall& call);
void serveQG_SIZEOBJTO(PipeCommandCall& call);
void serveQG_ROTATEOBJ(PipeCommandCall& call);
void serveQG_COPYOBJ(PipeCommandCall& call);
void serveQG_HIDEOBJ(PipeCommandCall& call);
void serveQG_DELETEOBJ(PipeCommandCall& call);
