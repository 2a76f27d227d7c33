// The command table, the handlers' shared steps and the session commands.
#include <array>

#include "automation/pipechartops.h"
#include "automation/pipecommands.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"

namespace {

constexpr size_t kMaxObjectName = 255;

// Command 0 is answered by the listening thread itself; its row is never
// called in the main thread.
void serveQS_BEGINSESSION(PipeCommandCall&) {}

void serveQG_OBJNAME(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    std::string name = readPayloadText(call.payload);
    if (name.size() > kMaxObjectName) name.resize(kMaxObjectName);
    if (PipeServerSession* s = findPipeSession(call.sessionId)) s->objectName = name;
    replyPipe(call, pipereply::ok);
}

// The pick waits in the listening thread; nothing is replied now.
void serveQG_POLLOBJ(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    markPickPending(call.sessionId);
}

// The graph commands are served by the graph command handlers once they are
// installed; until then a request of the session fails.
void serveGraphCommandStandIn(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    replyPipe(call, pipereply::failed);
}

constexpr PipeCommandHandler G = serveGraphCommandStandIn;
constexpr std::array<PipeCommandEntry, pipecmd::last + 1> kCommands{{
    {serveQS_BEGINSESSION, 1},      // 0
    {serveQS_ENDSESSION, 0},        // 1
    {serveQT_OPEN, 0},              // 2
    {serveQT_WRITECELL, 0},         // 3
    {serveQT_SETTITLES, 0},         // 4
    {serveQT_USESTYLESHEET, 0},     // 5
    {serveCloseDocument, 0},        // 6
    {G, 0},                         // 7 QG_OPEN
    {serveSaveDocument, 0},         // 8
    {G, 0},                         // 9 QG_EXPORT
    {G, 0},                         // 10 QG_IMPORT
    {G, 0},                         // 11 QG_SETFORMAT
    {serveQT_SWAPMATRIX, 0},        // 12
    {serveQT_STATISTICS, 0},        // 13
    {serveQT_HISTOGRAM, 0},         // 14
    {G, 0},                         // 15 QG_PRINT
    {serveQT_READCELL, 0},          // 16
    {serveQT_SELECTALL, 0},         // 17
    {serveQT_SELECTRECT, 0},        // 18
    {serveQT_NUMOFLINES, 0},        // 19
    {serveQT_NUMOFCOLUMNS, 0},      // 20
    {serveQT_GETCOLTYPE, 0},        // 21
    {serveQT_SETCOLTYPE, 0},        // 22
    {G, 0},                         // 23 QG_RECALC
    {G, 0},                         // 24 QG_TEXTBOX
    {G, 0},                         // 25 QG_CHGLINK
    {G, 0},                         // 26 QG_LINE
    {G, 0},                         // 27 QG_BAR
    {G, 0},                         // 28 QG_RFBOX
    {G, 0},                         // 29 QG_ELLPIE
    {G, 0},                         // 30 QG_POLYGON
    {G, 0},                         // 31 QG_LINESTYLE
    {G, 0},                         // 32 QG_FILLSTYLE
    {G, 0},                         // 33 QG_CHGOBJSTYLE
    {G, 0},                         // 34 QG_CHGOBJSTYLETO
    {G, 0},                         // 35 QG_CHGOBJTEXT
    {G, 0},                         // 36 QG_MOVEOBJ
    {G, 0},                         // 37 QG_MOVEOBJTO
    {G, 0},                         // 38 QG_SIZEOBJ
    {G, 0},                         // 39 QG_SIZEOBJTO
    {G, 0},                         // 40 QG_ROTATEOBJ
    {G, 0},                         // 41 QG_COPYOBJ
    {G, 0},                         // 42 QG_HIDEOBJ
    {G, 0},                         // 43 QG_DELETEOBJ
    {serveQG_OBJNAME, 0},           // 44
    {G, 0},                         // 45 QG_UPDATE
    {serveQG_POLLOBJ, 0},           // 46
    {G, 0},                         // 47 QG_OPENEXTD
    {G, 0},                         // 48 QG_OPTZOOMGRAPHWINDOW
    {serveQT_USESTYLESHEETEXTD, 0}, // 49
    {G, 0},                         // 50 QG_CENTEROBJECTS
    {G, 0},                         // 51 QG_CHGOBJTEXTCOLOR
}};

} // namespace

const PipeCommandEntry* findPipeCommand(int16_t command) {
    if (command < 0 || command > pipecmd::last) return nullptr;
    return &kCommands[static_cast<size_t>(command)];
}

bool isPipeRequestBuilt(int16_t command) {
    const PipeCommandEntry* entry = findPipeCommand(command);
    if (!entry || entry->handler == G) return false;
    switch (command) {
        case pipecmd::useStyleSheet:
        case pipecmd::useStyleSheetExtended:
        case pipecmd::statistics:
        case pipecmd::histogram: return offersPipeChartRequest(command);
        default: return true;
    }
}

void dispatchPipeCommand(int16_t command, PipeCommandCall& call) {
    const PipeCommandEntry* entry = findPipeCommand(command);
    if (entry && !entry->inListeningThread) entry->handler(call);
}

bool checkPipeSession(PipeCommandCall& call) {
    if (readPayloadI32(call.payload) == call.sessionId && !call.payload.shortRead) return true;
    replyPipe(call, pipereply::wrongSession);
    return false;
}

QplWindow* takeSessionWindow(PipeCommandCall& call, int16_t kind) {
    const int32_t handle = readPayloadI32(call.payload);
    QplWindow* w = call.payload.shortRead ? nullptr : sessionWindow(handle, call.sessionId);
    if (!w) {
        replyPipe(call, pipereply::notOwned);
        return nullptr;
    }
    const bool fits =
        kind >= 0 ? w->kindCode == kind : w->kindCode == kTableWindowKind || w->kindCode == kGraphWindowKind;
    if (!fits) {
        replyPipe(call, pipereply::badArgument);
        return nullptr;
    }
    return w;
}

void replyPipe(PipeCommandCall& call, int32_t code) {
    call.reply.clear();
    appendReplyI32(call.reply, code);
}

void serveQS_ENDSESSION(PipeCommandCall& call) {
    endPipeSession(call.sessionId);
    call.reply.clear();
    if (!(isUnattendedProgram() || isProgramEndDeferred()) || isAnySessionConnected()) return;
    for (int16_t kind : {kTableWindowKind, kGraphWindowKind})
        if (countWindows(qpltype::document, kind, 1) > 0) return;
    closeMainWindow();
}
