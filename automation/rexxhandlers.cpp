// The handlers of the REXX functions. Each runs in the main thread while a
// macro runs, on a window the dispatcher has looked up (a table window of
// kind 2 or a graph window of kind 7, else the call fails).
#include "automation/rexxhandlers.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/pipechartops.h"
#include "automation/pipecommands.h"
#include "automation/pipeserver.h"
#include "framework/base/alert.h"
#include "framework/files/directories.h"
#include "framework/files/paths.h"
#include "framework/files/targetname.h"
#include "resources/stringids.h"
#include "framework/windows/window.h"
#include "graph/editor/graphcommandops.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "table/columnroles.h"
#include "table/tablecells.h"
#include "table/tablecommands.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/tablelines.h"
#include "table/window/tablekeys.h"
#include "table/window/tableopen.h"
#include "table/window/tableview.h"
#include "table/window/tablewindowframe.h"

namespace {

// Lets a macro open, save, close, select, read and change table and graph windows, and start
// charts, printing and recalculation. The row table near the end ties each function name to its
// argument limits and its handler. A call's window handle is resolved through findMacroWindow; the
// handler then checks the window's kind, reads the remaining arguments, may write a result, and
// returns 1, or 0 to fail the call. Handlers that create a window finish in answerNewWindow.
// Between calls the code keeps the host's operations, the start window and the request to end the
// program; this empty table serves until a host installs its own.
constexpr RexxHostOps kNoHost{};
// Global: the program's table of what the functions ask of it.
const RexxHostOps* host = &kNoHost;
// Global: QR_ENDPROG was called by the running macro.
bool endRequested = false;
// Global: the window the running macro was started for.
QplWindow* startWindow = nullptr;

constexpr size_t kRexxHandlersTitleLength = 128;
// Distance in kColumnTypes from a left-axis role to its right-axis twin: "YL" is 1 and "YR" is 8,
// "DEVXL" is 7 and "DEVXR" is 14.
constexpr int16_t kRexxHandlersRightAxisOffset = 7;
constexpr int16_t kRecalculateCommand = 137;
// The position in this list is the role code that qrGetColTyp and qrSetColTyp translate, so the
// order must match the values of `roleKind`, with the right-axis names following the left ones in
// the same order.
constexpr std::array<const char*, 15> kColumnTypes = {"NONE",     "YL",        "XL",       "ZL",        "DEVL",
                                                      "DEVPLUSL", "DEVMINUSL", "DEVXL",    "YR",        "XR",
                                                      "ZR",       "DEVR",      "DEVPLUSR", "DEVMINUSR", "DEVXR"};

// Takes null as well, and asks for the document too, so a handler that has passed this test can
// use tableDocumentOf without checking it again.
bool isTable(const QplWindow* w) { return w && w->kindCode == kTableWindowKind && tableDocumentOf(w); }
bool isGraph(const QplWindow* w) { return w && w->kindCode == kGraphWindowKind && graphDocumentOf(w); }

// A window the macro opened: owned by the macro until it ends; its handle.
int16_t answerNewWindow(RexxCallBlock& call, QplWindow* w) {
    // Callers hand over the outcome of an open or create call unchecked; a null window fails the
    // macro's call here.
    if (!w) return 0;
    w->ownerTag = kMacroOwner;
    setRexxResultNumber(call, handleOfWindow(w));
    return 1;
}

// A file name of the macro, a relative one joined to the current folder: a
// macro named on the command line runs in the folder it was started from,
// and the program works from its own once the macro has ended, where the
// document's later saves must still reach the file. false when it does not
// fit a path (with room for an extension).
bool takeFileName(const RexxCallBlock& call, std::string& name) {
    // An empty name stays empty, which the open functions use for a window without a file.
    name = rexxArg(call, 0);
    if (!name.empty() && name[0] != '/') {
        char folder[kMaxPath];
        // Joined only when the current folder is known and absolute; otherwise the name stays
        // relative. "/home/a" and "x.qtf" give "/home/a/x.qtf", while the root folder "/" gets no
        // second slash.
        if (getCurrentDir(folder) == 0 && folder[0] == '/')
            name.insert(0, std::string(folder) + (folder[std::strlen(folder) - 1] == '/' ? "" : "/"));
    }
    // An extension such as ".QTF" and the closing zero take the five bytes. takeTargetName copies
    // without a check of its own and relies on this one.
    return name.size() + 5 < static_cast<size_t>(kMaxPath);
}

int16_t qrOpenTab(RexxCallBlock& call) {
    std::string name;
    if (!takeFileName(call, name)) return 0;
    int32_t dialog = 0;
    // An omitted second argument leaves `dialog` at 0, but one that is given and is not a number
    // fails the call before a window opens.
    if (hasRexxArg(call, 1) && !readRexxNumber(call, 1, &dialog)) return 0;
    QplWindow* w = openTableWindow(name.c_str(), "", dialog > 0 ? 1 : 0, tableopen::noQuestion);
    // A window that already carries an owner's tag is not taken over: the call fails and the tag
    // stays as it is.
    if (!w || w->ownerTag != 0) return 0;
    return answerNewWindow(call, w);
}

int16_t qrSetTitles(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    TableDocument* doc = tableDocumentOf(call.window);
    // `count` leaves out the window, so the row's limits of 2 to 4 arguments mean one to three
    // titles here. Titles after the last one given keep their text, but one omitted between commas
    // is set to empty.
    for (int16_t i = 0; i < call.count && i < 3; ++i) {
        std::string title(rexxArg(call, i));
        // Cut to 128 characters first; snprintf then also keeps the text within the document's
        // field and ends it with a zero.
        if (title.size() > kRexxHandlersTitleLength) title.resize(kRexxHandlersTitleLength);
        std::snprintf(doc->titles[i], sizeof doc->titles[i], "%s", title.c_str());
    }
    doc->flags |= tableflag::modified;
    return 1;
}

int16_t qrOpenGraph(RexxCallBlock& call) {
    std::string name;
    if (!takeFileName(call, name)) return 0;
    // The macro is named as owner while the window is being opened; answerNewWindow then sets the
    // same tag again and returns the handle.
    return answerNewWindow(call, openGraphWindow(name.c_str(), 0, name.empty() ? 1 : 0, 1, kMacroOwner, 0, 0));
}

// The file a save of the macro writes: the name as given, with the default
// extension only when it has none. false for a name too long for a path.
bool takeTargetName(const RexxCallBlock& call, const char* ext, char* out) {
    std::string name;
    if (!takeFileName(call, name)) return false;
    // `out` must hold kMaxPath bytes. takeFileName has already made sure that the name, an
    // extension and the closing zero fit.
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    addDefaultExtension(out, ext);
    return true;
}

int16_t qrSaveTab(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    char name[kMaxPath];
    if (!takeTargetName(call, "QTF", name)) return 0;
    TableDocument* doc = tableDocumentOf(call.window);
    // The window takes the new name before the write, because writeTableFile is given the
    // document's own path. Nothing here puts the old name back when the write fails.
    setTablePath(call.window, name);
    // A failed write is an answer of "0" that the macro can test, while a wrong window or an
    // overlong name fails the call itself.
    setRexxResult(call, writeTableFile(doc, doc->path) ? "1" : "0");
    return 1;
}

int16_t qrSaveGraph(RexxCallBlock& call) {
    if (!isGraph(call.window)) return 0;
    char name[kMaxPath];
    if (!takeTargetName(call, "QGF", name)) return 0;
    // As in qrSaveTab, the name changes before the write and a failed save is answered with "0".
    setGraphFileName(call.window, name);
    setRexxResult(call, saveGraphDocument(graphDocumentOf(call.window), name, 0, 0) ? "1" : "0");
    return 1;
}

int16_t qrCloseWindow(RexxCallBlock& call) {
    // The window the macro was started for cannot be closed by the macro; the call fails and the
    // window stays open.
    if ((!isTable(call.window) && !isGraph(call.window)) || call.window == startWindow) return 0;
    // The pointer in the call block is dead from here on, so nothing may use the window after this
    // line.
    destroyWindow(call.window);
    return 1;
}

int16_t qrEndProg(RexxCallBlock&) {
    // Only notes the wish, so the macro runs on after this call. takeProgramEndRequest hands it
    // over later.
    endRequested = true;
    return 1;
}

int16_t qrSelect(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    const TableDocument* doc = tableDocumentOf(call.window);
    // The number of arguments after the window picks the form: two are the words for the whole
    // table, four are the corners of a block, and three fail below.
    if (call.count == 2) {
        const std::string what = rexxKeyword(call, 0), how = rexxKeyword(call, 1);
        if (what != "ALL") return 0;
        if (how == "SELECT") {
            selectCells(call.window, 1, 1, doc->lineCount - 1, doc->columnCount - 1, 0, 0);
            return 1;
        }
        if (how == "DESELECT") {
            collapseTableSelection(call.window);
            return 1;
        }
        return 0;
    }
    if (call.count != 4) return 0;
    // An omitted corner stays 0, the same as a 0 written out.
    int32_t corner[4] = {};
    for (int16_t i = 0; i < 4; ++i)
        if (hasRexxArg(call, i) && !readRexxNumber(call, i, &corner[i])) return 0;
    // The macro gives both lines and then both columns, whereas selectCells wants them as two
    // corners, line and column in turn.
    auto [line1, line2, column1, column2] = corner;
    if (line2 == 0) line2 = doc->lineCount - 1;
    if (column2 == 0) column2 = doc->columnCount - 1;
    if (line1 < 0 || line2 < line1 || line2 >= doc->lineCount) return 0;
    if (column1 < 0 || column2 < column1 || column2 >= doc->columnCount) return 0;
    selectCells(call.window, line1, column1, line2, column2, 1, 1);
    return 1;
}

int16_t qrReadCell(RexxCallBlock& call) {
    int32_t line = 0, column = 0;
    if (!isTable(call.window) || !readRexxNumber(call, 0, &line) || !readRexxNumber(call, 1, &column)) return 0;
    // setRexxResult cuts the text to 255 characters, so a longer cell reaches the macro shortened.
    setRexxResult(call, getCellText(tableDocumentOf(call.window), line, column));
    return 1;
}

int16_t qrWriteCell(RexxCallBlock& call) {
    int32_t line = 0, column = 0;
    if (!isTable(call.window) || !readRexxNumber(call, 0, &line) || !readRexxNumber(call, 1, &column) ||
        !hasRexxArg(call, 2))
        return 0;
    // The bounds are the largest table allowed, not the present size, so a macro may write beyond
    // the current last line or column.
    if (line < 0 || column < 0 || line >= kMaxTableLines || column >= kMaxTableColumns) return 0;
    TableDocument* doc = tableDocumentOf(call.window);
    // Worked out before the store, which may change the counts it is compared with.
    const bool outside = line >= doc->lineCount || column >= doc->columnCount;
    const std::string_view text = rexxArg(call, 2);
    if (!storeCellText(doc, line, column, text.data(), static_cast<int32_t>(text.size()), 0)) return 0;
    doc->flags |= tableflag::modified;
    invalidateCell(call.window, line, column);
    // The scroll range depends on the size of the table, so it is renewed only when the cell lay
    // outside the old one.
    if (outside) updateTableScrollRange(call.window);
    return 1;
}

int16_t qrNumOfLines(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    const TableDocument* doc = tableDocumentOf(call.window);
    const std::string key = rexxKeyword(call, 0);
    int32_t count = 0;
    if (!hasRexxArg(call, 0)) {
        count = usedLineCount(doc);
    } else if (key == "CHOSEN") {
        for (int32_t line = 1; line < doc->lineCount; ++line)
            if (isChosenLineSelected(doc, line) && isLineUsed(doc, line)) ++count;
    } else if (key == "SELECTED") {
        count = selectedLineCount(doc);
    } else {
        // A word that is none of the known ones fails the call instead of counting as 0.
        return 0;
    }
    setRexxResultNumber(call, count);
    return 1;
}

// Role kind 0 means the column has no role. The caller must pass a column below columnCount, as
// nothing is checked here.
bool hasRole(const TableDocument* doc, int32_t column) {
    return doc->columnRecords[static_cast<size_t>(column)].roleKind != 0;
}

int16_t qrNumOfColumns(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    const TableDocument* doc = tableDocumentOf(call.window);
    const std::string key = rexxKeyword(call, 0);
    int32_t count = 0;
    if (!hasRexxArg(call, 0)) {
        count = usedColumnCount(doc);
    } else if (key == "DEFINED") {
        // "DEFINED" goes by the role alone, so a column with a role counts even when it is not in
        // use.
        for (int32_t column = 1; column < doc->columnCount; ++column)
            if (hasRole(doc, column)) ++count;
    } else if (key == "CHOSEN") {
        for (int32_t column = 1; column < doc->columnCount; ++column)
            if (isDefinedColumnSelected(doc, column) && isColumnUsed(doc, column)) ++count;
    } else if (key == "SELECTED") {
        count = selectedColumnCount(doc);
    } else {
        return 0;
    }
    setRexxResultNumber(call, count);
    return 1;
}

// QR_GETLINENUM and QR_GETCOLNUM: the n-th line or column of a kind, the
// table grown by one for "UNUSED" when they run out.
int16_t findNth(RexxCallBlock& call, bool columns) {
    int32_t n = 0;
    if (!isTable(call.window) || !readRexxNumber(call, 0, &n) || !hasRexxArg(call, 1)) return 0;
    TableDocument* doc = tableDocumentOf(call.window);
    const std::string key = rexxKeyword(call, 1);
    // Stays null for a word that does not fit the axis, such as "DEFINED" for lines, and the call
    // then fails. The lambdas capture nothing, which is what lets them be stored in a plain
    // function pointer.
    bool (*matches)(const TableDocument*, int32_t) = nullptr;
    if (!columns) {
        if (key == "USED") matches = [](const TableDocument* d, int32_t i) { return isLineUsed(d, i) != 0; };
        if (key == "UNUSED") matches = [](const TableDocument* d, int32_t i) { return isLineUsed(d, i) == 0; };
        if (key == "CHOSEN")
            matches = [](const TableDocument* d, int32_t i) { return isChosenLineSelected(d, i) && isLineUsed(d, i); };
        if (key == "SELECTED") matches = [](const TableDocument* d, int32_t i) { return isLineSelected(d, i) != 0; };
    } else {
        if (key == "USED") matches = [](const TableDocument* d, int32_t i) { return isColumnUsed(d, i) != 0; };
        if (key == "UNUSED") matches = [](const TableDocument* d, int32_t i) { return isColumnUsed(d, i) == 0; };
        if (key == "DEFINED") matches = [](const TableDocument* d, int32_t i) { return hasRole(d, i); };
        if (key == "CHOSEN")
            matches = [](const TableDocument* d, int32_t i) {
                return isDefinedColumnSelected(d, i) && isColumnUsed(d, i);
            };
        if (key == "SELECTED") matches = [](const TableDocument* d, int32_t i) { return isColumnSelected(d, i) != 0; };
    }
    if (!matches) return 0;
    // One past the last index, since the counts include line and column 0, which the search skips.
    const int32_t end = columns ? doc->columnCount : doc->lineCount;
    int32_t found = 0;
    for (int32_t i = 1; i < end && n > 0; ++i)
        if (matches(doc, i) && ++found == n) {
            setRexxResultNumber(call, i);
            return 1;
        }
    // Running out of matches is an ordinary answer of "0"; only "UNUSED" with a positive n goes on
    // to enlarge the table.
    if (key != "UNUSED" || n <= 0) {
        setRexxResult(call, "0");
        return 1;
    }
    // One more line or column, unused by definition.
    if (!resizeTableWindow(doc, doc->lineCount + (columns ? 0 : 1), doc->columnCount + (columns ? 1 : 0))) {
        showMessage(ids::graph::outOfMemory, 1);
        return 0;
    }
    // The counts are read again after the resize, so this is the index of the line or column just
    // added: growing from 11 lines to 12 answers 11.
    setRexxResultNumber(call, columns ? doc->columnCount - 1 : doc->lineCount - 1);
    return 1;
}

int16_t qrGetLineNum(RexxCallBlock& call) { return findNth(call, false); }
int16_t qrGetColNum(RexxCallBlock& call) { return findNth(call, true); }

int16_t qrGetColTyp(RexxCallBlock& call) {
    int32_t column = 0;
    if (!isTable(call.window) || !readRexxNumber(call, 0, &column)) return 0;
    const TableDocument* doc = tableDocumentOf(call.window);
    if (column < 0 || column >= doc->columnCount) return 0;
    const ColumnRecord& record = doc->columnRecords[static_cast<size_t>(column)];
    // The axis flag counts only for a column with a role. Otherwise a column without one would get
    // 0 + 7 and be reported as "DEVXL" instead of "NONE".
    const bool right = record.roleKind != 0 && (record.roleFlags & kRightAxisFlag);
    const size_t code = record.roleKind + (right ? kRexxHandlersRightAxisOffset : 0);
    // Kind 2 on the right axis gives 2 + 7 = 9, "XR". A code beyond the list is answered with
    // "NONE" instead of being read past its end.
    setRexxResult(call, code < kColumnTypes.size() ? kColumnTypes[code] : "NONE");
    return 1;
}

int16_t qrSetColTyp(RexxCallBlock& call) {
    if (!isTable(call.window)) return 0;
    TableDocument* doc = tableDocumentOf(call.window);
    int16_t code = 1; // no argument: "YL"
    if (call.count >= 1) {
        code = 0;
        const std::string key = rexxKeyword(call, 0);
        // A word not in the list, or an omitted role followed by a column, leaves the code at 0,
        // which is "NONE".
        for (size_t i = 0; i < kColumnTypes.size(); ++i)
            if (key == kColumnTypes[i]) code = static_cast<int16_t>(i);
    }
    if (call.count >= 2) {
        int32_t column = 0;
        if (!readRexxNumber(call, 1, &column) || column < 0 || column >= doc->columnCount) return 0;
        // Column 0 is accepted but left alone: the call succeeds without setting a role.
        return column == 0 || setColumnRole(doc, column, code, 1) ? 1 : 0;
    }
    // Without a column argument the role goes to each selected column from 1 on. A failure ends
    // the loop at once, and the columns already done keep their new role.
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (isColumnSelected(doc, c) && !setColumnRole(doc, c, code, 1)) return 0;
    return 1;
}

int16_t qrSwapMatrix(RexxCallBlock& call) {
    return isTable(call.window) && transposeTable(tableDocumentOf(call.window));
}

int16_t qrUseStyleSheet(RexxCallBlock& call) {
    int32_t flag = 0;
    // The flag is required: readRexxNumber refuses an omitted argument, so the call fails without
    // it.
    if (!isTable(call.window) || !hasRexxArg(call, 0) || !readRexxNumber(call, 1, &flag)) return 0;
    // Asked first because the operation below is called without a test of its own pointer.
    if (!offersPipeChartRequest(pipecmd::useStyleSheet)) return 0;
    const std::string file(rexxArg(call, 0));
    // The two values differ in the bit worth 4, which a positive flag sets: 11 + 4 = 15.
    const uint16_t options = flag > 0 ? 15 : 11;
    return answerNewWindow(call,
                           getPipeChartOps().createChartsFromTemplate(call.window, file.c_str(), options, 0, 0, 0));
}

int16_t selectionResult(RexxCallBlock& call, bool histogram) {
    if (!isTable(call.window)) return 0;
    // Checks the very operation that is picked below, since either one may be on offer without the
    // other.
    if (!offersPipeChartRequest(histogram ? pipecmd::histogram : pipecmd::statistics)) return 0;
    const PipeChartOps& ops = getPipeChartOps();
    return answerNewWindow(call,
                           (histogram ? ops.showSelectionHistogram : ops.showSelectionStatistics)(call.window, 0));
}
int16_t qrStatistics(RexxCallBlock& call) { return selectionResult(call, false); }
int16_t qrHistogram(RexxCallBlock& call) { return selectionResult(call, true); }

int16_t qrPrintGraph(RexxCallBlock& call) {
    // The empty host table has no print function, so until a host installs one the call fails
    // instead of calling through null.
    return isGraph(call.window) && host->printGraph && host->printGraph(call.window) ? 1 : 0;
}

int16_t qrRecalc(RexxCallBlock& call) {
    if (!isGraph(call.window)) return 0;
    const GraphCommandOps* ops = getGraphCommandOps();
    GraphDocument* d = graphDocumentOf(call.window);
    // The command goes to the document's view window, not to the window the macro named, so a
    // graph without a view cannot be recalculated.
    if (!ops || !ops->runChartCommand || !d->viewWindow) return 0;
    return ops->runChartCommand(d->viewWindow, kRecalculateCommand) ? 1 : 0;
}

constexpr uint16_t W = rexxflag::window;
constexpr uint16_t R = rexxflag::result;
// The limits count the window where a row takes one, but `count` in the call block does not:
// QR_SELECT's 3 to 5 reach the handler as 2 to 4. A row without the result flag answers "0", so a
// handler that writes a result needs the flag in its row.
constexpr RexxFunctionEntry kRows[] = {
    {R, 0, 2, "QR_OPENTAB", qrOpenTab, "[file name [, 1: with the import dialog]]", "the window of the table"},
    {W, 2, 4, "QR_SETTITLES", qrSetTitles, "window, title 1 [, title 2 [, title 3]]", "0"},
    {R, 0, 1, "QR_OPENGRAPH", qrOpenGraph, "[file name]", "the window of the graph"},
    {W | R, 2, 2, "QR_SAVETAB", qrSaveTab,
     "window, file name (kept as given; \".qtf\" added to a name without extension)", "1 written, 0 not"},
    {W | R, 2, 2, "QR_SAVEGRAPH", qrSaveGraph,
     "window, file name (kept as given; \".qgf\" added to a name without extension)", "1 written, 0 not"},
    {W, 1, 1, "QR_CLOSEWINDOW", qrCloseWindow, "window", "0"},
    {0, 0, 0, "QR_ENDPROG", qrEndProg, "", "0; the program ends when the macro returns"},
    {W, 3, 5, "QR_SELECT", qrSelect,
     "window, \"ALL\", \"SELECT\" or \"DESELECT\"; or window, first line, last line, first column, last column", "0"},
    {W | R, 3, 3, "QR_READCELL", qrReadCell, "window, line, column", "the cell's text"},
    {W, 4, 4, "QR_WRITECELL", qrWriteCell, "window, line, column, text", "0"},
    {W | R, 1, 2, "QR_NUMOFLINES", qrNumOfLines, "window [, \"CHOSEN\" or \"SELECTED\"]", "the number of used lines"},
    {W | R, 1, 2, "QR_NUMOFCOLUMNS", qrNumOfColumns, "window [, \"DEFINED\", \"CHOSEN\" or \"SELECTED\"]",
     "the number of used columns"},
    {W | R, 3, 3, "QR_GETLINENUM", qrGetLineNum, "window, n, \"USED\", \"UNUSED\", \"CHOSEN\" or \"SELECTED\"",
     "the number of the n-th such line; 0 none"},
    {W | R, 3, 3, "QR_GETCOLNUM", qrGetColNum,
     "window, n, \"USED\", \"UNUSED\", \"DEFINED\", \"CHOSEN\" or \"SELECTED\"",
     "the number of the n-th such column; 0 none"},
    {W | R, 2, 2, "QR_GETCOLTYP", qrGetColTyp, "window, column",
     "the column's role (NONE, YL, XL, ZL, DEVL, ... DEVXR)"},
    {W, 1, 3, "QR_SETCOLTYP", qrSetColTyp, "window [, role [, column]]", "0"},
    {W, 3, 5, "QR_SELECT", qrSelect,
     "window, \"ALL\", \"SELECT\" or \"DESELECT\"; or window, first line, last line, first column, last column", "0"},
    {W, 1, 1, "QR_SWAPMATRIX", qrSwapMatrix, "window", "0"},
    {W | R, 3, 3, "QR_USESTYLESHEET", qrUseStyleSheet, "window, template graph file, flag",
     "the window of the new graph"},
    {W | R, 1, 1, "QR_STATISTICS", qrStatistics, "window", "the window of the statistics table"},
    {W | R, 1, 1, "QR_HISTOGRAM", qrHistogram, "window", "the window of the histogram"},
    {W, 1, 1, "QR_PRINTGRAPH", qrPrintGraph, "window", "0"},
    {W, 1, 1, "QR_RECALC", qrRecalc, "window", "0"},
};

// A handle of a window the macro may use: an open window of the program
// that no pipe session owns.
QplWindow* findMacroWindow(int32_t handle) {
    // Tags of 0 and below pass and positive ones are refused. Both an unknown handle and a refused
    // window come back as null.
    QplWindow* w = findHandleWindow(handle);
    return w && w->ownerTag <= 0 ? w : nullptr;
}

constexpr RexxFunctionTable kTable{
    .rows = kRows, .count = static_cast<int16_t>(std::size(kRows)), .findWindow = findMacroWindow};

} // namespace

// Null brings back the empty table, so `host` can always be followed without a test. Only the
// pointer is kept, so the caller's table must outlive its use here.
void setRexxHostOps(const RexxHostOps* ops) { host = ops ? ops : &kNoHost; }

const RexxFunctionTable& qavoRexxFunctions() { return kTable; }

void registerRexxFunctions() { registerRexxFunctionTable(kTable); }

// Kept only to be compared in qrCloseWindow; the window is neither owned nor used through this
// pointer.
void setMacroStartWindow(QplWindow* window) { startWindow = window; }

// Reading clears the request, so one QR_ENDPROG is reported once and does not carry over to a
// later macro.
bool takeProgramEndRequest() {
    const bool requested = endRequested;
    endRequested = false;
    return requested;
}
