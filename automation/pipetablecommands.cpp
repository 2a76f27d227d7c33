// The table commands of the pipe server, and the closing and saving of any
// window of a session.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/pipechartops.h"
#include "automation/pipecommands.h"
#include "framework/base/memory.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "framework/windows/window.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "table/columnroles.h"
#include "table/linkoptions.h"
#include "table/tablecells.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablelines.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"
#include "text/markuptag.h"

namespace {

// File types whose files open with the default link options when the name
// carries none: unknown, DIF, plain text, PRN. A CSV file opens as the Open
// command opens it, split at the separator its first lines use.
constexpr FileType kLinkOptionTypes[] = {0, 10, 14, 34};
// Titles longer than this many bytes are cut by serveQT_SETTITLES before they reach the document's
// fields.
constexpr size_t kTitleLength = 128;
// Role codes on the pipe run from 0 to this value; serveQT_SETCOLTYPE refuses the rest.
constexpr int32_t kMaxRoleCode = 14;
// Added to a column's role kind when the column uses the right axis, so that a single number
// carries both: kind 2 on the right axis is answered as 9.
constexpr int32_t kRightAxisOffset = 7;

// Checks the session before it looks for a window of the table kind. On null the callers return at
// once and add no reply of their own.
QplWindow* takeTableWindow(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return nullptr;
    return takeSessionWindow(call, kTableWindowKind);
}

// A field missing from the payload: the arguments are out of range.
bool payloadComplete(PipeCommandCall& call) {
    // The callers read all their fields first and ask here once, before they act on any of them,
    // so a request cut short changes nothing in the table.
    if (!call.payload.shortRead) return true;
    replyPipe(call, pipereply::badArgument);
    return false;
}

// Common end of the commands that create a window: null becomes the failure answer, and any other
// window is tied to the session so that the reply can carry its handle.
void replyNewWindow(PipeCommandCall& call, QplWindow* w) {
    if (!w) {
        replyPipe(call, pipereply::failed);
        return;
    }
    replyPipe(call, giveWindowToSession(w, call.sessionId));
}

// Serves both style sheet commands. The extended form carries two more 16-bit values between the
// flag and the file name; the reads must keep this order, since each one takes the next bytes of
// the payload. In the plain form both values are 0.
void serveStyleSheet(PipeCommandCall& call, bool extended) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const uint16_t options = readPayloadU16(call.payload);
    const uint16_t flag = readPayloadU16(call.payload);
    const uint16_t extra1 = extended ? readPayloadU16(call.payload) : 0;
    const uint16_t extra2 = extended ? readPayloadU16(call.payload) : 0;
    const std::string file = readPayloadText(call.payload);
    if (!payloadComplete(call)) return;
    // Asked before the chart operation is called, with the code of the very command being served,
    // so that a request the program does not offer is answered as failed.
    if (!offersPipeChartRequest(extended ? pipecmd::useStyleSheetExtended : pipecmd::useStyleSheet)) {
        replyPipe(call, pipereply::failed);
        return;
    }
    replyNewWindow(call, getPipeChartOps().createChartsFromTemplate(w, file.c_str(), options, flag, extra1, extra2));
}

// Serves statistics and histogram alike: only the request code and the chart operation differ.
// Both operations take the same arguments, so one call expression picks between them.
void serveSelectionResult(PipeCommandCall& call, bool histogram) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    // Not built: "not built" (-1) without touching the table.
    if (!offersPipeChartRequest(histogram ? pipecmd::histogram : pipecmd::statistics)) {
        replyPipe(call, pipereply::failed);
        return;
    }
    const PipeChartOps& ops = getPipeChartOps();
    replyNewWindow(call, (histogram ? ops.showSelectionHistogram : ops.showSelectionStatistics)(w, 1));
}

} // namespace

// Opens a table file and answers the handle of its window. Link options come from the name itself
// when it ends in "<...>", else from the defaults of its file type.
void serveQT_OPEN(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    const uint16_t newWindow = readPayloadU16(call.payload);
    const uint16_t useDialog = readPayloadU16(call.payload);
    std::string name = readPayloadText(call.payload);
    if (!payloadComplete(call)) return;
    // The type is taken from the full name, before any options are split off; it is used only when
    // the name holds no "<".
    const FileType type = getFileType(name.c_str());
    std::string options;
    if (const size_t open = name.find('<'); open != std::string::npos) {
        // "file<options>" only when the name ends in ">"; else the whole name.
        if (name.back() == '>') {
            // For "data.txt<opts>" the "<" is at 8 and the size is 14, so 4 characters from
            // position 9 give "opts" and the name shrinks to "data.txt". The count cannot fall
            // below zero, because the closing ">" lies after the "<". An empty "<>" gives empty
            // options and so bypasses the defaults of the file type.
            options = name.substr(open + 1, name.size() - open - 2);
            name.resize(open);
        }
    } else {
        // Reached only for a name without "<". A type outside the list leaves the options empty.
        for (FileType t : kLinkOptionTypes)
            if (t == type) options = defaultLinkOptions(type);
    }
    // Nobody is there to answer a question about a missing file.
    int16_t flags = tableopen::noQuestion;
    if (newWindow) flags |= tableopen::newWindow;
    QplWindow* w = openTableWindow(name.c_str(), options.c_str(), useDialog ? 1 : 0, flags);
    if (!w) {
        replyPipe(call, pipereply::failed);
        return;
    }
    // A file the session has open already answers its window; one that
    // another session holds is not the session's to take (-1, as ever).
    if (w->ownerTag != 0) {
        // The session's own window is answered by its handle alone; giving it to the session a
        // second time would empty its undo list.
        replyPipe(call, w->ownerTag == call.sessionId ? handleOfWindow(w) : pipereply::failed);
        return;
    }
    replyPipe(call, giveWindowToSession(w, call.sessionId));
}

// Writes one cell. Line and column 0 are accepted here, although counting and selecting all start
// at 1.
void serveQT_WRITECELL(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const int32_t line = readPayloadI32(call.payload);
    const int32_t column = readPayloadI32(call.payload);
    const std::string text = expandLineBreaks(readPayloadText(call.payload));
    if (!payloadComplete(call)) return;
    // A cell beyond the largest table is a bad argument, not a lack of memory.
    if (line < 0 || column < 0 || line >= kMaxTableLines || column >= kMaxTableColumns) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    TableDocument* doc = tableDocumentOf(w);
    const bool outside = line >= doc->lineCount || column >= doc->columnCount;
    if (!setCellText(doc, line, column, text.c_str(), 0)) {
        replyPipe(call, pipereply::noMemory);
        return;
    }
    invalidateCell(w, line, column);
    if (outside) updateTableScrollRange(w);
    replyPipe(call, pipereply::ok);
}

// Reads all three titles before it stores the first, so that an incomplete payload leaves the old
// titles in place.
void serveQT_SETTITLES(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    std::string titles[3];
    for (auto& t : titles) t = expandLineBreaks(readPayloadText(call.payload));
    if (!payloadComplete(call)) return;
    TableDocument* doc = tableDocumentOf(w);
    for (size_t i = 0; i < 3; ++i) {
        // The cut comes after line breaks were expanded, so it counts the bytes that are stored.
        // The snprintf below also keeps to the size of the field and ends the text with a zero.
        if (titles[i].size() > kTitleLength) titles[i].resize(kTitleLength);
        std::snprintf(doc->titles[i], sizeof doc->titles[i], "%s", titles[i].c_str());
    }
    doc->flags |= tableflag::modified;
    replyPipe(call, pipereply::ok);
}

void serveQT_USESTYLESHEET(PipeCommandCall& call) { serveStyleSheet(call, false); }
void serveQT_USESTYLESHEETEXTD(PipeCommandCall& call) { serveStyleSheet(call, true); }

// Closes a window of any kind, hence -1 where the table commands pass their window kind.
void serveCloseDocument(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    QplWindow* w = takeSessionWindow(call, -1);
    if (!w) return;
    // While sessions are connected, closing one of their windows does not
    // end the program under them: the window is hidden before it goes.
    if (isAnySessionConnected() && w->visible) {
        // The count has to be taken while the window is still visible and counts itself: a result
        // of 1 then means that no other document window is left, and the program's end is deferred
        // before the window disappears.
        if (w->type == qpltype::document && countWindows(qpltype::document, -1, 1) == 1) deferProgramEnd();
        hideWindow(w);
    }
    destroyWindow(w);
    replyPipe(call, pipereply::ok);
}

// Saves a table or graph window under the given name. The window's kind decides both the default
// extension and the writer.
void serveSaveDocument(PipeCommandCall& call) {
    if (!checkPipeSession(call)) return;
    QplWindow* w = takeSessionWindow(call, -1);
    if (!w) return;
    std::string given = readPayloadText(call.payload);
    if (!payloadComplete(call)) return;
    // The name as given; the default extension only for a name without one.
    if (given.size() + 5 >= static_cast<size_t>(kMaxPath)) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    char path[kMaxPath];
    std::snprintf(path, sizeof path, "%s", given.c_str());
    addDefaultExtension(path, w->kindCode == kTableWindowKind ? "QTF" : "QGF");
    if (w->kindCode == kTableWindowKind) {
        TableDocument* doc = tableDocumentOf(w);
        // The path is set first because the table is written to the document's own path, not to
        // the local buffer.
        setTablePath(w, path);
        replyPipe(call, writeTableFile(doc, doc->path) ? pipereply::ok : pipereply::failed);
        return;
    }
    // A window that is neither a table nor holds a graph document ends here as a bad argument.
    GraphDocument* d = graphDocumentOf(w);
    if (!d) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    setGraphFileName(w, path);
    replyPipe(call, saveGraphDocument(d, path, 0, 0) ? pipereply::ok : pipereply::failed);
}

void serveQT_SWAPMATRIX(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    // A transposition that fails leaves the table as it was.
    replyPipe(call, transposeTable(tableDocumentOf(w)) ? pipereply::ok : pipereply::failed);
}

void serveQT_STATISTICS(PipeCommandCall& call) { serveSelectionResult(call, false); }
void serveQT_HISTOGRAM(PipeCommandCall& call) { serveSelectionResult(call, true); }

// Answers the status, then the length as a 32-bit number, then the text without a final zero; the
// client needs the length to find the end of the text.
void serveQT_READCELL(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const int32_t line = readPayloadI32(call.payload);
    const int32_t column = readPayloadI32(call.payload);
    if (!payloadComplete(call)) return;
    if (line < 0 || column < 0) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    // The plain text is the cell's own when it holds no markup.
    const char* text = getCellText(tableDocumentOf(w), line, column);
    char* plain = markupToPlainText(text);
    const size_t n = std::strlen(plain);
    replyPipe(call, pipereply::ok);
    appendReplyI32(call.reply, static_cast<int32_t>(n));
    appendReplyBytes(call.reply, plain, n);
    // Only a converted copy is freed. When the pointer is the cell's own text it belongs to the
    // table, and freeing it would leave the cell pointing at released memory. The release comes
    // last because the reply is filled from this buffer.
    if (plain != text) freeMem(plain);
}

void serveQT_SELECTALL(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const uint16_t all = readPayloadU16(call.payload);
    if (!payloadComplete(call)) return;
    const TableDocument* doc = tableDocumentOf(w);
    if (all)
        selectCells(w, 1, 1, doc->lineCount - 1, doc->columnCount - 1, 0, 0);
    else
        selectCells(w, doc->selLine1, doc->selColumn1, doc->selLine1, doc->selColumn1, 0, 0);
    replyPipe(call, pipereply::ok);
}

// The four numbers are line, column, line, column, in the order selectCells takes them.
void serveQT_SELECTRECT(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    int32_t corner[4];
    for (auto& c : corner) c = readPayloadI32(call.payload);
    if (!payloadComplete(call)) return;
    selectCells(w, corner[0], corner[1], corner[2], corner[3], 1, 1);
    replyPipe(call, pipereply::ok);
}

// Mode 1 counts the selected lines, mode 2 those that are both selected and used, and every other
// value the used lines.
void serveQT_NUMOFLINES(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const uint16_t mode = readPayloadU16(call.payload);
    if (!payloadComplete(call)) return;
    const TableDocument* doc = tableDocumentOf(w);
    int32_t count = 0;
    if (mode == 1) {
        count = selectedLineCount(doc);
    } else if (mode == 2) {
        for (int32_t line = 1; line < doc->lineCount; ++line)
            if (isChosenLineSelected(doc, line) && isLineUsed(doc, line)) ++count;
    } else {
        count = usedLineCount(doc);
    }
    replyPipe(call, count);
}

// Works like serveQT_NUMOFLINES for modes 1 and 2, with mode 3 added for the columns that have a
// role. Other values count the used columns.
void serveQT_NUMOFCOLUMNS(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const uint16_t mode = readPayloadU16(call.payload);
    if (!payloadComplete(call)) return;
    const TableDocument* doc = tableDocumentOf(w);
    int32_t count = 0;
    if (mode == 1) {
        count = selectedColumnCount(doc);
    } else if (mode == 2) {
        for (int32_t column = 1; column < doc->columnCount; ++column)
            if (isDefinedColumnSelected(doc, column) && isColumnUsed(doc, column)) ++count;
    } else if (mode == 3) {
        for (int32_t column = 1; column < doc->columnCount; ++column)
            if (doc->columnRecords[static_cast<size_t>(column)].roleKind != 0) ++count;
    } else {
        count = usedColumnCount(doc);
    }
    replyPipe(call, count);
}

// Answers the column's role as one code. Column 0 is a valid argument.
void serveQT_GETCOLTYPE(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const int32_t column = readPayloadI32(call.payload);
    if (!payloadComplete(call)) return;
    const TableDocument* doc = tableDocumentOf(w);
    if (column < 0 || column >= doc->columnCount) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    const ColumnRecord& record = doc->columnRecords[static_cast<size_t>(column)];
    // The axis flag counts only together with a role, so a column without one is answered as 0 and
    // never as a bare 7.
    const bool right = record.roleKind != 0 && (record.roleFlags & kRightAxisFlag);
    replyPipe(call, record.roleKind + (right ? kRightAxisOffset : 0));
}

// A positive column changes that column, a negative one changes all selected columns, and 0
// changes nothing yet is answered as ok.
void serveQT_SETCOLTYPE(PipeCommandCall& call) {
    QplWindow* w = takeTableWindow(call);
    if (!w) return;
    const int32_t column = readPayloadI32(call.payload);
    const int32_t code = readPayloadI32(call.payload);
    if (!payloadComplete(call)) return;
    TableDocument* doc = tableDocumentOf(w);
    // Negative columns pass this check on purpose of the branch below. The bounds on the code also
    // make the narrowing to 16 bits lossless.
    if (code < 0 || code > kMaxRoleCode || column >= doc->columnCount) {
        replyPipe(call, pipereply::badArgument);
        return;
    }
    const auto role = static_cast<int16_t>(code);
    if (column >= 0) {
        if (column > 0) setColumnRole(doc, column, role, 1);
    } else {
        for (int32_t c = 1; c < doc->columnCount; ++c)
            if (isColumnSelected(doc, c)) setColumnRole(doc, c, role, 1);
    }
    replyPipe(call, pipereply::ok);
}
