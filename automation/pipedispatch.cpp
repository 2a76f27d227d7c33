// The command table, the handlers' shared steps and the session commands.
#include <array>

#include "automation/pipechartops.h"
#include "automation/pipecommands.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"

namespace {

// Longest object name a session keeps, in bytes; QG_OBJNAME cuts longer names to this length
// instead of refusing them.
constexpr size_t kMaxObjectName = 255;

// Command 0 is answered by the connection thread itself; its row is never
// called in the main thread.
void serveQS_BEGINSESSION(PipeCommandCall&) {}

// Stores the name that later drawing commands of this session give to their elements. It stays in
// force until the next QG_OBJNAME; an empty name makes those elements unnamed, because the drawing
// side then passes null.
void serveQG_OBJNAME(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    std::string name = readPayloadText(call.payload);
    if (name.size() > kMaxObjectName) name.resize(kMaxObjectName);
    if (PipeServerSession* s = findPipeSession(call.sessionId)) s->objectName = name;
    replyPipe(call, pipereply::ok);
}

// The pick waits in the connection thread; nothing is replied now.
void serveQG_POLLOBJ(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    markPickPending(call.sessionId);
}

// The index is the command code, so the order of rows is part of the pipe protocol: a row inserted
// or removed in the middle shifts every later command. The array size follows pipecmd::last, and a
// missing row at the end would leave a null handler without a compile error.
constexpr std::array<PipeCommandEntry, pipecmd::last + 1> kCommands{{
    {serveQS_BEGINSESSION, 1},       // 0
    {serveQS_ENDSESSION, 0},         // 1
    {serveQT_OPEN, 0},               // 2
    {serveQT_WRITECELL, 0},          // 3
    {serveQT_SETTITLES, 0},          // 4
    {serveQT_USESTYLESHEET, 0},      // 5
    {serveCloseDocument, 0},         // 6
    {serveQG_OPEN, 0},               // 7
    {serveSaveDocument, 0},          // 8
    {serveQG_EXPORT, 0},             // 9
    {serveQG_IMPORT, 0},             // 10
    {serveQG_SETFORMAT, 0},          // 11
    {serveQT_SWAPMATRIX, 0},         // 12
    {serveQT_STATISTICS, 0},         // 13
    {serveQT_HISTOGRAM, 0},          // 14
    {serveQG_PRINT, 0},              // 15
    {serveQT_READCELL, 0},           // 16
    {serveQT_SELECTALL, 0},          // 17
    {serveQT_SELECTRECT, 0},         // 18
    {serveQT_NUMOFLINES, 0},         // 19
    {serveQT_NUMOFCOLUMNS, 0},       // 20
    {serveQT_GETCOLTYPE, 0},         // 21
    {serveQT_SETCOLTYPE, 0},         // 22
    {serveQG_RECALC, 0},             // 23
    {serveQG_TEXTBOX, 0},            // 24
    {serveQG_CHGLINK, 0},            // 25
    {serveQG_LINE, 0},               // 26
    {serveQG_BAR, 0},                // 27
    {serveQG_RFBOX, 0},              // 28
    {serveQG_ELLPIE, 0},             // 29
    {serveQG_POLYGON, 0},            // 30
    {serveQG_LINESTYLE, 0},          // 31
    {serveQG_FILLSTYLE, 0},          // 32
    {serveQG_CHGOBJSTYLE, 0},        // 33
    {serveQG_CHGOBJSTYLETO, 0},      // 34
    {serveQG_CHGOBJTEXT, 0},         // 35
    {serveQG_MOVEOBJ, 0},            // 36
    {serveQG_MOVEOBJTO, 0},          // 37
    {serveQG_SIZEOBJ, 0},            // 38
    {serveQG_SIZEOBJTO, 0},          // 39
    {serveQG_ROTATEOBJ, 0},          // 40
    {serveQG_COPYOBJ, 0},            // 41
    {serveQG_HIDEOBJ, 0},            // 42
    {serveQG_DELETEOBJ, 0},          // 43
    {serveQG_OBJNAME, 0},            // 44
    {serveQG_UPDATE, 0},             // 45
    {serveQG_POLLOBJ, 0},            // 46
    {serveQG_OPENEXTD, 0},           // 47
    {serveQG_OPTZOOMGRAPHWINDOW, 0}, // 48
    {serveQT_USESTYLESHEETEXTD, 0},  // 49
    {serveQG_CENTEROBJECTS, 0},      // 50
    {serveQG_CHGOBJTEXTCOLOR, 0},    // 51
}};

} // namespace

// The range is tested before the cast, since a negative code such as -1 would become a huge index.
// The pointer refers to the constant table and is not to be freed.
const PipeCommandEntry* findPipeCommand(int16_t command) {
    if (command < 0 || command > pipecmd::last) return nullptr;
    return &kCommands[static_cast<size_t>(command)];
}

bool isPipeRequestBuilt(int16_t command) {
    const PipeCommandEntry* entry = findPipeCommand(command);
    if (!entry) return false;
    // These four have a handler in the table but depend on operations installed at start-up, so
    // the answer can change after setPipeChartOps.
    switch (command) {
        case pipecmd::useStyleSheet:
        case pipecmd::useStyleSheetExtended:
        case pipecmd::statistics:
        case pipecmd::histogram: return offersPipeChartRequest(command);
        default: return true;
    }
}

// An unknown code or command 0 falls through without touching the call, so no reply is written
// here for them.
void dispatchPipeCommand(int16_t command, PipeCommandCall& call) {
    const PipeCommandEntry* entry = findPipeCommand(command);
    if (entry && !entry->inListeningThread) entry->handler(call);
}

// Consumes the session id, which leaves the payload at the command's first own field; call it once
// and before other reads. The read stands left of shortRead because only the read can reveal a
// payload that is too short.
bool checkPipeSession(PipeCommandCall& call) {
    if (readPayloadI32(call.payload) == call.sessionId && !call.payload.shortRead) return true;
    replyPipe(call, pipereply::wrongSession);
    return false;
}

// A handle cut off by a short payload is answered like a window the session does not own, not as a
// bad argument.
QplWindow* takeSessionWindow(PipeCommandCall& call, int16_t kind) {
    const int32_t handle = readPayloadI32(call.payload);
    QplWindow* w = call.payload.shortRead ? nullptr : sessionWindow(handle, call.sessionId);
    if (!w) {
        replyPipe(call, pipereply::notOwned);
        return nullptr;
    }
    // A negative kind accepts either document window; any other value must match exactly.
    const bool fits =
        kind >= 0 ? w->kindCode == kind : w->kindCode == kTableWindowKind || w->kindCode == kGraphWindowKind;
    if (!fits) {
        replyPipe(call, pipereply::badArgument);
        return nullptr;
    }
    return w;
}

// Handlers read a run of fields and then ask once here, before they act on the values.
bool checkPayloadComplete(PipeCommandCall& call) {
    if (!call.payload.shortRead) return true;
    replyPipe(call, pipereply::badArgument);
    return false;
}

// Clears first, so the reply holds one code and a later call replaces an earlier one.
void replyPipe(PipeCommandCall& call, int32_t code) {
    call.reply.clear();
    appendReplyI32(call.reply, code);
}

// Does not check a session id, as it also serves connections that end without sending command 1.
// The session is ended before the remaining ones are looked at, and the reply stays empty.
void serveQS_ENDSESSION(PipeCommandCall& call) {
    endPipeSession(call.sessionId);
    call.reply.clear();
    // A program that is attended goes on running unless its end was deferred; any session still
    // connected also keeps it alive.
    if (!(isUnattendedProgram() || isProgramEndDeferred()) || isAnySessionConnected()) return;
    // One visible table or graph window is enough to keep the program open.
    for (int16_t kind : {kTableWindowKind, kGraphWindowKind})
        if (countWindows(qpltype::document, kind, 1) > 0) return;
    closeMainWindow();
}
