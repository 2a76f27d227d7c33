/* The remote-call client library: other programs drive a running Qavo over
 * its pipe. Every function but the two session functions sends one request
 * and returns the program's reply (0 or more success, -1 to -5 the program's
 * error codes). A request that cannot be written whole, or whose reply
 * cannot be read whole, returns QRPC_PIPE_FAILED; the session should then be
 * ended. A session block belongs to one thread at a time. */
#ifndef QAVORPC_H
#define QAVORPC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The reply of a call whose request or reply did not travel whole. */
#define QRPC_PIPE_FAILED (-9)
/* QT_READCELL copies at most this many text bytes plus a NUL: its buffer
 * holds QRPC_CELL_BUFFER bytes. Longer cell texts are cut; their bytes are
 * read all the same. */
#define QRPC_CELL_BUFFER 257
/* QG_POLLOBJ copies at most QRPC_NAME_BUFFER - 1 name bytes plus a NUL and
 * returns the name's whole length. */
#define QRPC_NAME_BUFFER 256

typedef struct PipeClientSession PipeClientSession;

typedef struct RemoteLineStyle {
    uint8_t red, green, blue;
    double width; /* centimetres */
    uint16_t startEnd, endEnd, lineType;
    uint16_t fieldMask; /* 1 colour, 2 width, 4 end styles, 8 line type */
} RemoteLineStyle;

typedef struct RemoteFillStyle {
    uint8_t red1, green1, blue1;
    uint8_t red2, green2, blue2;
    uint16_t fillStyle, fillType;
    uint16_t fieldMask; /* 1 colour 1, 2 colour 2, 4 fill style, 8 fill type */
} RemoteFillStyle;

/* Returns the session, or null when no program serves the pipe or when it
   refuses the connection (every connection it allows is in the middle of a
   request). */
PipeClientSession* QS_BEGINSESSION(void);
/* Returns 0. */
int32_t QS_ENDSESSION(PipeClientSession* s, uint16_t flag);

/* Returns the table's window; an empty file name opens a new table. */
int32_t QT_OPEN(PipeClientSession* s, uint16_t newWindow, const char* file, uint16_t importDialog);
int32_t QT_CLOSE(PipeClientSession* s, int32_t window);
int32_t QT_SAVE(PipeClientSession* s, int32_t window, const char* file);
int32_t QT_WRITECELL(PipeClientSession* s, int32_t window, int32_t line, int32_t column, const char* text);
int32_t QT_SETTITLES(PipeClientSession* s, int32_t window, const char* title1, const char* title2, const char* title3);
/* Returns the window of the new graph. */
int32_t QT_USESTYLESHEET(PipeClientSession* s, int32_t window, const char* templateFile, uint16_t options,
                         uint16_t flag);
int32_t QT_SWAPMATRIX(PipeClientSession* s, int32_t window);
/* Returns the window of the statistics table of the selection. */
int32_t QT_STATISTICS(PipeClientSession* s, int32_t window);
/* Returns the window of the histogram of the selection. */
int32_t QT_HISTOGRAM(PipeClientSession* s, int32_t window);
/* Returns the number of lines: mode 0 used, 1 selected, 2 chosen and used. */
int32_t QT_NUMOFLINES(PipeClientSession* s, int32_t window, uint16_t mode);
/* Returns the number of columns: mode 0 used, 1 selected, 2 chosen and used, 3 with a role. */
int32_t QT_NUMOFCOLUMNS(PipeClientSession* s, int32_t window, uint16_t mode);
int32_t QT_SETCOLTYPE(PipeClientSession* s, int32_t window, int32_t column, int32_t code);
/* Returns the column's role code (0 none, 1 Y, 2 X, 3 Z, 4 to 6 deviations), 7 more for a column of the right axis. */
int32_t QT_GETCOLTYPE(PipeClientSession* s, int32_t window, int32_t column);
int32_t QT_SELECTALL(PipeClientSession* s, int32_t window, uint16_t flag);
int32_t QT_SELECTRECT(PipeClientSession* s, int32_t window, int32_t line1, int32_t column1, int32_t line2,
                      int32_t column2);
/* buffer holds QRPC_CELL_BUFFER bytes. Returns 0, the cell's text in buffer. */
int32_t QT_READCELL(PipeClientSession* s, int32_t window, int32_t line, int32_t column, char* buffer);
/* Returns the graph's window; an empty file name opens a new graph. */
int32_t QG_OPEN(PipeClientSession* s, uint16_t mode, const char* file);
int32_t QG_CLOSE(PipeClientSession* s, int32_t window);
int32_t QG_SAVE(PipeClientSession* s, int32_t window, const char* file);
int32_t QG_PRINT(PipeClientSession* s, int32_t window, const char* printer);
int32_t QG_RECALC(PipeClientSession* s, int32_t window);
int32_t QG_EXPORT(PipeClientSession* s, int32_t window, int32_t format, uint16_t resolution, uint16_t depth,
                  const char* file);
int32_t QG_IMPORT(PipeClientSession* s, int32_t window, int32_t format, double x, double y, double width, double height,
                  const char* file);
int32_t QG_SETFORMAT(PipeClientSession* s, int32_t window, uint16_t paper, uint16_t orientation);
int32_t QG_CHGLINK(PipeClientSession* s, int32_t window, uint16_t chart, uint16_t optionBits, const char* file);
int32_t QG_LINE(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2);
int32_t QG_BAR(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2);
int32_t QG_RFBOX(PipeClientSession* s, int32_t window, double x1, double y1, double x2, double y2, double radius);
int32_t QG_ELLPIE(PipeClientSession* s, int32_t window, double centreX, double centreY, uint16_t startAngle,
                  uint16_t endAngle, double radiusX, double radiusY);
int32_t QG_TEXTBOX(PipeClientSession* s, int32_t window, double x, double y, double width, double height,
                   uint16_t angle, const char* text);
/* points holds 2 * count doubles, x and y alternating. */
int32_t QG_POLYGON(PipeClientSession* s, int32_t window, uint32_t count, const double* points);
int32_t QG_LINESTYLE(PipeClientSession* s, const RemoteLineStyle* style);
int32_t QG_FILLSTYLE(PipeClientSession* s, const RemoteFillStyle* style);
int32_t QG_CHGOBJSTYLE(PipeClientSession* s, int32_t window, uint16_t kind, const char* name);
int32_t QG_CHGOBJSTYLETO(PipeClientSession* s, int32_t window, uint16_t kind, const char* source, const char* target);
int32_t QG_CHGOBJTEXT(PipeClientSession* s, int32_t window, const char* text, const char* name);
int32_t QG_MOVEOBJ(PipeClientSession* s, int32_t window, double x, double y, uint16_t anchor, uint16_t mode,
                   const char* name);
int32_t QG_MOVEOBJTO(PipeClientSession* s, int32_t window, uint16_t anchor, const char* name, const char* reference);
int32_t QG_SIZEOBJ(PipeClientSession* s, int32_t window, double width, double height, uint16_t anchor,
                   uint16_t proportion, uint16_t mode, const char* name);
int32_t QG_SIZEOBJTO(PipeClientSession* s, int32_t window, uint16_t anchor, uint16_t proportion, const char* name,
                     const char* reference);
int32_t QG_ROTATEOBJ(PipeClientSession* s, int32_t window, uint16_t anchor, uint16_t angle, const char* name);
int32_t QG_COPYOBJ(PipeClientSession* s, int32_t window, const char* name);
int32_t QG_HIDEOBJ(PipeClientSession* s, int32_t window, uint16_t flag, const char* name);
int32_t QG_DELETEOBJ(PipeClientSession* s, int32_t window, const char* name);
int32_t QG_OBJNAME(PipeClientSession* s, const char* name);
int32_t QG_UPDATE(PipeClientSession* s, int32_t window, uint16_t flag);
/* buffer holds QRPC_NAME_BUFFER bytes. Returns the length of the picked element's name, the name in buffer. */
int32_t QG_POLLOBJ(PipeClientSession* s, char* buffer);
/* Returns the graph's window; an empty file name opens a new graph. */
int32_t QG_OPENEXTD(PipeClientSession* s, uint16_t mode, uint16_t fillScreen, uint16_t openOption, const char* file);
int32_t QG_OPTZOOMGRAPHWINDOW(PipeClientSession* s, int32_t window);
/* Returns the window of the new graph. */
int32_t QT_USESTYLESHEETEXTD(PipeClientSession* s, int32_t window, const char* templateFile, uint16_t options,
                             uint16_t flag, uint16_t extra1, uint16_t extra2);
int32_t QG_CENTEROBJECTS(PipeClientSession* s, int32_t window);
int32_t QG_CHGOBJTEXTCOLOR(PipeClientSession* s, int32_t window, int32_t red, int32_t green, int32_t blue,
                           const char* name);

#ifdef __cplusplus
}
#endif
#endif
