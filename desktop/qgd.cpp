// The entry points of libqgd.so.
#include "desktop/qgd.h"

#include "desktop/desktoprequest.h"
#include "desktop/launcher.h"
#include "desktop/recalcflags.h"

namespace {

// Opening, recalculating and printing share one path: the arguments become a DesktopRequest, and
// launchAndSend blocks until its worker is done. A null or empty file gives 0 before anything is
// started. The two flag functions never use the pipe and go straight to the stored flags.
int send(DesktopAction action, const char* file, const char* printer) {
    if (!file || !*file) return 0;
    DesktopRequest request;
    request.action = action;
    request.file = file;
    if (printer) request.printer = printer;
    if (action == DesktopAction::print) request.recalculate = queryRecalcFlag(request.file) != 0;
    return fitsRequestText(request) && launchAndSend(request) ? 1 : 0;
}

} // namespace

extern "C" {

int QgdOpen(const char* file) { return send(DesktopAction::openGraph, file, nullptr); }
int QgdRecalculate(const char* file) { return send(DesktopAction::recalculate, file, nullptr); }
int QgdPrint(const char* file, const char* printer) { return send(DesktopAction::print, file, printer); }
int QgdQueryRecalc(const char* file) { return file && queryRecalcFlag(file) ? 1 : 0; }
// A nonzero flag of whatever value is stored as 1; the answer tells whether the store succeeded,
// not the flag.
int QgdSetRecalc(const char* file, int flag) { return file && setRecalcFlag(file, flag ? 1 : 0) ? 1 : 0; }

} // extern "C"
