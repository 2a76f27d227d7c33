// The exports of the remote-call client library: one request per call, in
// the field order of the pipe's command table.
#include "rpcclient/qavorpc.h"

#include <cstring>

#include "rpcclient/pipeclient.h"

namespace {

// Turns the exported calls into requests on a session's pipe: request() writes the command number
// and session id, the export appends its fields, and callPipe sends the whole and returns the
// program's 32-bit reply or QRPC_PIPE_FAILED. The order of the add calls is the wire format and
// often differs from the parameter order, so neither may be rearranged to match the other.
// QT_READCELL and QG_POLLOBJ have more bytes to read after the reply and must empty them from the
// pipe, since the next call would take leftovers for its own reply.
ClientRequest request(PipeClientSession* s, int16_t command) {
    ClientRequest r = beginClientRequest(command);
    // A null session gets id 0 here only so that the request can be built; callPipe then refuses
    // it before writing, and the export returns QRPC_PIPE_FAILED.
    addRequestI32(r, s ? s->sessionId : 0);
    return r;
}

// Serves the commands whose only field after the session id is the window, a payload of 8 bytes.
int32_t windowCommand(PipeClientSession* s, int16_t command, int32_t window) {
    ClientRequest r = request(s, command);
    addRequestI32(r, window);
    return callPipe(s, r);
}

// The text comes last and carries its own NUL, so no length field is sent for it.
int32_t windowTextCommand(PipeClientSession* s, int16_t command, int32_t window, const char* text) {
    ClientRequest r = request(s, command);
    addRequestI32(r, window);
    addRequestText(r, text);
    return callPipe(s, r);
}

int32_t windowU16Command(PipeClientSession* s, int16_t command, int32_t window, uint16_t value) {
    ClientRequest r = request(s, command);
    addRequestI32(r, window);
    addRequestU16(r, value);
    return callPipe(s, r);
}

// The doubles keep the order a, b, c, d; with session id and window the payload is 40 bytes.
int32_t fourDoubles(PipeClientSession* s, int16_t command, int32_t window, double a, double b, double c, double d) {
    ClientRequest r = request(s, command);
    addRequestI32(r, window);
    for (double v : {a, b, c, d}) addRequestF64(r, v);
    return callPipe(s, r);
}

// Commands whose payload ends in two texts: the first one's size goes
// before them.
void addTwoTexts(ClientRequest& r, const char* first, const char* second) {
    // The size counts the NUL, so it is also the distance from the start of the first text to the
    // second: "AB" and "C" send 3, then A, B, 0, C, 0.
    addRequestU16(r, requestTextSize(first));
    addRequestText(r, first);
    addRequestText(r, second);
}

// Red lands in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 255 + 32768
// = 33023. The largest result is 16777215, so it never turns negative.
int32_t packColour(uint8_t red, uint8_t green, uint8_t blue) { return red + 256 * green + 65536 * blue; }

} // namespace

extern "C" {

PipeClientSession* QS_BEGINSESSION(void) { return openClientSession(); }

int32_t QS_ENDSESSION(PipeClientSession* s, uint16_t flag) {
    // This frees the session block, so the pointer is dead after the call. The result is 0 even if
    // the closing request could not be sent.
    closeClientSession(s, flag);
    return 0;
}

int32_t QT_OPEN(PipeClientSession* s, uint16_t newWindow, const char* file, uint16_t importDialog) {
    ClientRequest r = request(s, 2);
    addRequestU16(r, newWindow);
    // Both 16-bit fields go before the file name, although importDialog is the last parameter.
    addRequestU16(r, importDialog);
    addRequestText(r, file);
    return callPipe(s, r);
}

int32_t QT_WRITECELL(PipeClientSession* s, int32_t window, int32_t line, int32_t column, const char* text) {
    ClientRequest r = request(s, 3);
    addRequestI32(r, window);
    addRequestI32(r, line);
    addRequestI32(r, column);
    addRequestText(r, text);
    return callPipe(s, r);
}

int32_t QT_SETTITLES(PipeClientSession* s, int32_t window, const char* title1, const char* title2, const char* title3) {
    ClientRequest r = request(s, 4);
    addRequestI32(r, window);
    // The three titles have no size fields and are told apart by their NULs alone. A null title
    // still sends one NUL, which keeps the later titles in their places.
    addRequestText(r, title1);
    addRequestText(r, title2);
    addRequestText(r, title3);
    return callPipe(s, r);
}

int32_t QT_USESTYLESHEET(PipeClientSession* s, int32_t window, const char* templateFile, uint16_t options,
                         uint16_t flag) {
    ClientRequest r = request(s, 5);
    addRequestI32(r, window);
    // The fixed-size fields precede the template name, the reverse of the parameter order.
    addRequestU16(r, options);
    addRequestU16(r, flag);
    addRequestText(r, templateFile);
    return callPipe(s, r);
}

// Closing a table window and closing a graph window are the same request; the program gets only
// the window number. QT_SAVE and QG_SAVE share command 8 in the same way.
int32_t QT_CLOSE(PipeClientSession* s, int32_t window) { return windowCommand(s, 6, window); }
int32_t QG_CLOSE(PipeClientSession* s, int32_t window) { return windowCommand(s, 6, window); }

int32_t QG_OPEN(PipeClientSession* s, uint16_t mode, const char* file) {
    ClientRequest r = request(s, 7);
    addRequestU16(r, mode);
    addRequestText(r, file);
    return callPipe(s, r);
}

int32_t QT_SAVE(PipeClientSession* s, int32_t window, const char* file) {
    return windowTextCommand(s, 8, window, file);
}
int32_t QG_SAVE(PipeClientSession* s, int32_t window, const char* file) {
    return windowTextCommand(s, 8, window, file);
}

int32_t QG_EXPORT(PipeClientSession* s, int32_t window, int32_t format, uint16_t resolution, uint16_t depth,
                  const char* file) {
    ClientRequest r = request(s, 9);
    addRequestI32(r, window);
    // The format travels as 32 bits, while resolution and depth take 16 each.
    addRequestI32(r, format);
    addRequestU16(r, resolution);
    addRequestU16(r, depth);
    addRequestText(r, file);
    return callPipe(s, r);
}

int32_t QG_IMPORT(PipeClientSession* s, int32_t window, int32_t format, double x, double y, double width, double height,
                  const char* file) {
    ClientRequest r = request(s, 10);
    addRequestI32(r, window);
    addRequestI32(r, format);
    // Position first, then size, each as a 64-bit double; the file name closes the request.
    for (double v : {x, y, width, height}) addRequestF64(r, v);
    addRequestText(r, file);
    return callPipe(s, r);
}

int32_t QG_SETFORMAT(PipeClientSession* s, int32_t window, uint16_t paper, uint16_t orientation) {
    ClientRequest r = request(s, 11);
    addRequestI32(r, window);
    addRequestU16(r, paper);
    addRequestU16(r, orientation);
    return callPipe(s, r);
}

int32_t QT_SWAPMATRIX(PipeClientSession* s, int32_t window) { return windowCommand(s, 12, window); }
int32_t QT_STATISTICS(PipeClientSession* s, int32_t window) { return windowCommand(s, 13, window); }
int32_t QT_HISTOGRAM(PipeClientSession* s, int32_t window) { return windowCommand(s, 14, window); }
int32_t QG_PRINT(PipeClientSession* s, int32_t window, const char* printer) {
    return windowTextCommand(s, 15, window, printer);
}

int32_t QT_READCELL(PipeClientSession* s, int32_t window, int32_t line, int32_t column, char* buffer) {
    ClientRequest r = request(s, 16);
    addRequestI32(r, window);
    addRequestI32(r, line);
    addRequestI32(r, column);
    const int32_t reply = callPipe(s, r);
    // A length and a text are read only after a reply of 0; any other reply goes back to the
    // caller as it is.
    if (reply != 0) return reply;
    int32_t n = 0;
    if (!PipeReadLong(s, &n) || n < 0) return QRPC_PIPE_FAILED;
    // The whole text is read; what the buffer holds is copied.
    const uint32_t keep =
        static_cast<uint32_t>(n) < QRPC_CELL_BUFFER - 1 ? static_cast<uint32_t>(n) : QRPC_CELL_BUFFER - 1;
    // The text is gathered in a local array first, so the caller's buffer stays untouched when the
    // transport fails halfway.
    char text[QRPC_CELL_BUFFER];
    // Bytes beyond the buffer are still taken off the pipe. A text of 2 * QRPC_CELL_BUFFER bytes
    // keeps QRPC_CELL_BUFFER - 1 of them and skips QRPC_CELL_BUFFER + 1.
    if (!PipeReadBytes(s, text, keep) || !skipReplyBytes(s, static_cast<uint32_t>(n) - keep)) return QRPC_PIPE_FAILED;
    text[keep] = '\0';
    // The copy includes the NUL, so the caller's buffer needs room for QRPC_CELL_BUFFER bytes. A
    // null buffer drops the text but still returns 0. Truncation is not reported.
    if (buffer) std::memcpy(buffer, text, keep + 1);
    return 0;
}

int32_t QT_SELECTALL(PipeClientSession* s, int32_t window, uint16_t flag) {
    return windowU16Command(s, 17, window, flag);
}

int32_t QT_SELECTRECT(PipeClientSession* s, int32_t window, int32_t line1, int32_t column1, int32_t line2,
                      int32_t column2) {
    ClientRequest r = request(s, 18);
    addRequestI32(r, window);
    // The corners go as line before column, first corner before second.
    for (int32_t v : {line1, column1, line2, column2}) addRequestI32(r, v);
    return callPipe(s, r);
}

int32_t QT_NUMOFLINES(PipeClientSession* s, int32_t window, uint16_t mode) {
    return windowU16Command(s, 19, window, mode);
}
int32_t QT_NUMOFCOLUMNS(PipeClientSession* s, int32_t window, uint16_t mode) {
    return windowU16Command(s, 20, window, mode);
}

int32_t QT_GETCOLTYPE(PipeClientSession* s, int32_t window, int32_t column) {
    ClientRequest r = request(s, 21);
    addRequestI32(r, window);
    addRequestI32(r, column);
    // The column type is the reply itself, so a transport failure comes back through the same
    // value.
    return callPipe(s, r);
}

int32_t QT_SETCOLTYPE(PipeClientSession* s, int32_t window, int32_t column, int32_t code) {
    ClientRequest r = request(s, 22);
    addRequestI32(r, window);
    addRequestI32(r, column);
    addRequestI32(r, code);
    return callPipe(s, r);
}

int32_t QG_RECALC(PipeClientSession* s, int32_t window) { return windowCommand(s, 23, window); }

int32_t QG_TEXTBOX(PipeClientSession* s, int32_t window, double x, double y, double width, double height,
                   uint16_t angle, const char* text) {
    ClientRequest r = request(s, 24);
    addRequestI32(r, window);
    for (double v : {x, y, width, height}) addRequestF64(r, v);
    // The angle follows the four doubles, directly before the text.
    addRequestU16(r, angle);
    addRequestText(r, text);
    return callPipe(s, r);
}

int32_t QG_CHGLINK(PipeClientSession* s, int32_t window, uint16_t chart, uint16_t optionBits, const char* file) {
    ClientRequest r = request(s, 25);
    addRequestI32(r, window);
    addRequestU16(r, chart);
    addRequestU16(r, optionBits);
    addRequestText(r, file);
    return callPipe(s, r);
}

// A line and a bar have the same payload, two corner points, and differ only in the command
// number.
int32_t QG_LINE(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2) {
    return fourDoubles(s, 26, window, x1, y1, x2, y2);
}
int32_t QG_BAR(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2) {
    return fourDoubles(s, 27, window, x1, y1, x2, y2);
}

int32_t QG_RFBOX(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2, double radius) {
    ClientRequest r = request(s, 28);
    addRequestI32(r, window);
    // The radius makes a fifth double, which is why fourDoubles does not serve here.
    for (double v : {x1, y1, x2, y2, radius}) addRequestF64(r, v);
    return callPipe(s, r);
}

int32_t QG_ELLPIE(PipeClientSession* s, int32_t window, double centreX, double centreY, uint16_t startAngle,
                  uint16_t endAngle, double radiusX, double radiusY) {
    ClientRequest r = request(s, 29);
    addRequestI32(r, window);
    // The angles are sent ahead of all the doubles, although the parameters place them between
    // centre and radii.
    addRequestU16(r, startAngle);
    addRequestU16(r, endAngle);
    for (double v : {centreX, centreY, radiusX, radiusY}) addRequestF64(r, v);
    return callPipe(s, r);
}

int32_t QG_POLYGON(PipeClientSession* s, int32_t window, uint32_t count, const double* points) {
    ClientRequest r = request(s, 30);
    addRequestI32(r, window);
    // The count field holds the number of doubles, not of points: 3 points send 6, followed by 48
    // bytes of coordinates. The points array must hold 2 * count values, x and y in turn.
    const uint32_t m = 2 * count;
    addRequestI32(r, static_cast<int32_t>(m));
    for (uint32_t i = 0; i < m; ++i) addRequestF64(r, points[i]);
    return callPipe(s, r);
}

// The request names no window; after the session id come only the style's fields. The style is
// read without a null check, so it must point to a filled block.
int32_t QG_LINESTYLE(PipeClientSession* s, const RemoteLineStyle* style) {
    ClientRequest r = request(s, 31);
    addRequestF64(r, style->width);
    addRequestI32(r, packColour(style->red, style->green, style->blue));
    addRequestU16(r, style->startEnd);
    addRequestU16(r, style->endEnd);
    addRequestU16(r, style->lineType);
    // The mask goes last, after the fields, which are all sent whatever it holds.
    addRequestU16(r, style->fieldMask);
    return callPipe(s, r);
}

int32_t QG_FILLSTYLE(PipeClientSession* s, const RemoteFillStyle* style) {
    ClientRequest r = request(s, 32);
    // Each colour is packed into one 32-bit field, the first colour ahead of the second.
    addRequestI32(r, packColour(style->red1, style->green1, style->blue1));
    addRequestI32(r, packColour(style->red2, style->green2, style->blue2));
    addRequestU16(r, style->fillStyle);
    addRequestU16(r, style->fillType);
    addRequestU16(r, style->fieldMask);
    return callPipe(s, r);
}

int32_t QG_CHGOBJSTYLE(PipeClientSession* s, int32_t window, uint16_t kind, const char* name) {
    ClientRequest r = request(s, 33);
    addRequestI32(r, window);
    addRequestU16(r, kind);
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_CHGOBJSTYLETO(PipeClientSession* s, int32_t window, uint16_t kind, const char* source, const char* target) {
    ClientRequest r = request(s, 34);
    addRequestI32(r, window);
    addRequestU16(r, kind);
    // The size written before the texts is that of source, so swapping the two would change both
    // the names' roles and the size.
    addTwoTexts(r, source, target);
    return callPipe(s, r);
}

int32_t QG_CHGOBJTEXT(PipeClientSession* s, int32_t window, const char* text, const char* name) {
    ClientRequest r = request(s, 35);
    addRequestI32(r, window);
    // The new text goes first and the object's name second, as in the parameter list.
    addTwoTexts(r, text, name);
    return callPipe(s, r);
}

int32_t QG_MOVEOBJ(PipeClientSession* s, int32_t window, double x, double y, uint16_t anchor, uint16_t mode,
                   const char* name) {
    ClientRequest r = request(s, 36);
    addRequestI32(r, window);
    addRequestF64(r, x);
    addRequestF64(r, y);
    // Anchor and mode are sent as two 16-bit fields between the coordinates and the name.
    addRequestU16(r, anchor);
    addRequestU16(r, mode);
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_MOVEOBJTO(PipeClientSession* s, int32_t window, uint16_t anchor, const char* name, const char* reference) {
    ClientRequest r = request(s, 37);
    addRequestI32(r, window);
    addRequestU16(r, anchor);
    // The object to be moved comes first and the reference object second; the size field belongs
    // to the first.
    addTwoTexts(r, name, reference);
    return callPipe(s, r);
}

int32_t QG_SIZEOBJ(PipeClientSession* s, int32_t window, double width, double height, uint16_t anchor,
                   uint16_t proportion, uint16_t mode, const char* name) {
    ClientRequest r = request(s, 38);
    addRequestI32(r, window);
    addRequestF64(r, width);
    addRequestF64(r, height);
    // Three 16-bit fields in a row, so a swap among them would still give a request of the right
    // length, only with the wrong meaning.
    addRequestU16(r, anchor);
    addRequestU16(r, proportion);
    addRequestU16(r, mode);
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_SIZEOBJTO(PipeClientSession* s, int32_t window, uint16_t anchor, uint16_t proportion, const char* name,
                     const char* reference) {
    ClientRequest r = request(s, 39);
    addRequestI32(r, window);
    addRequestU16(r, anchor);
    addRequestU16(r, proportion);
    // Unlike QG_SIZEOBJ, this sends no mode and no numbers for the size, only the reference name.
    addTwoTexts(r, name, reference);
    return callPipe(s, r);
}

int32_t QG_ROTATEOBJ(PipeClientSession* s, int32_t window, uint16_t anchor, uint16_t angle, const char* name) {
    ClientRequest r = request(s, 40);
    addRequestI32(r, window);
    // The anchor goes before the angle.
    addRequestU16(r, anchor);
    addRequestU16(r, angle);
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_COPYOBJ(PipeClientSession* s, int32_t window, const char* name) {
    return windowTextCommand(s, 41, window, name);
}

int32_t QG_HIDEOBJ(PipeClientSession* s, int32_t window, uint16_t flag, const char* name) {
    ClientRequest r = request(s, 42);
    addRequestI32(r, window);
    addRequestU16(r, flag);
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_DELETEOBJ(PipeClientSession* s, int32_t window, const char* name) {
    return windowTextCommand(s, 43, window, name);
}

int32_t QG_OBJNAME(PipeClientSession* s, const char* name) {
    ClientRequest r = request(s, 44);
    // The name directly follows the session id; no window is sent.
    addRequestText(r, name);
    return callPipe(s, r);
}

int32_t QG_UPDATE(PipeClientSession* s, int32_t window, uint16_t flag) { return windowU16Command(s, 45, window, flag); }

int32_t QG_POLLOBJ(PipeClientSession* s, char* buffer) {
    ClientRequest r = request(s, 46);
    const int32_t n = callPipe(s, r);
    // The reply doubles as the length of the name. At zero or below no name is read and no
    // acknowledgement is written.
    if (n <= 0) return n;
    // The whole name is read and acknowledged; what the buffer holds is
    // kept, the rest read and dropped (a length the reply gives costs no
    // memory of its size).
    char name[QRPC_NAME_BUFFER];
    const uint32_t keep =
        static_cast<uint32_t>(n) < QRPC_NAME_BUFFER - 1 ? static_cast<uint32_t>(n) : QRPC_NAME_BUFFER - 1;
    if (!PipeReadBytes(s, name, keep) || !skipReplyBytes(s, static_cast<uint32_t>(n) - keep)) return QRPC_PIPE_FAILED;
    // The buffer is filled before the acknowledgement, so it may hold the name even when the call
    // then returns QRPC_PIPE_FAILED. It needs room for QRPC_NAME_BUFFER bytes.
    if (buffer) {
        std::memcpy(buffer, name, keep);
        buffer[keep] = '\0';
    }
    // The acknowledgement is a bare 32-bit zero without a request header, written once the whole
    // name is off the pipe.
    if (!PipeWriteLong(s, 0)) return QRPC_PIPE_FAILED;
    // This is the full length, so a result above QRPC_NAME_BUFFER - 1 tells the caller that the
    // name was cut.
    return n;
}

int32_t QG_OPENEXTD(PipeClientSession* s, uint16_t mode, uint16_t fillScreen, uint16_t openOption, const char* file) {
    ClientRequest r = request(s, 47);
    addRequestU16(r, mode);
    addRequestU16(r, fillScreen);
    addRequestU16(r, openOption);
    addRequestText(r, file);
    return callPipe(s, r);
}

int32_t QG_OPTZOOMGRAPHWINDOW(PipeClientSession* s, int32_t window) { return windowCommand(s, 48, window); }

int32_t QT_USESTYLESHEETEXTD(PipeClientSession* s, int32_t window, const char* templateFile, uint16_t options,
                             uint16_t flag, uint16_t extra1, uint16_t extra2) {
    ClientRequest r = request(s, 49);
    addRequestI32(r, window);
    // The list order is the wire order: four 16-bit fields, all before the template name that
    // stands ahead of them in the parameters.
    for (uint16_t v : {options, flag, extra1, extra2}) addRequestU16(r, v);
    addRequestText(r, templateFile);
    return callPipe(s, r);
}

int32_t QG_CENTEROBJECTS(PipeClientSession* s, int32_t window) { return windowCommand(s, 50, window); }

int32_t QG_CHGOBJTEXTCOLOR(PipeClientSession* s, int32_t window, int32_t red, int32_t green, int32_t blue,
                           const char* name) {
    ClientRequest r = request(s, 51);
    addRequestI32(r, window);
    // The colour goes as three separate 32-bit fields, not packed as in the line and fill styles,
    // and the values are passed on without a range check.
    addRequestI32(r, red);
    addRequestI32(r, green);
    addRequestI32(r, blue);
    addRequestText(r, name);
    return callPipe(s, r);
}

} // extern "C"
