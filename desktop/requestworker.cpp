// The desktop request worker.
#include "desktop/requestworker.h"

#include "rpcclient/qavorpc.h"

namespace {

// The sentence for a failed step: what Qavo could not do, with its reply.
std::string describe(const char* what, const std::string& file, int32_t reply, const std::string& where = {}) {
    // A broken pipe has no reply code worth showing, so it gets its own sentence. The text in
    // `where` follows the file name directly and must bring its own leading space.
    if (reply == QRPC_PIPE_FAILED)
        return "the connection to Qavo broke while it was to " + std::string(what) + " " + file + where + ".";
    return "Qavo could not " + std::string(what) + " " + file + where + " (reply " + std::to_string(reply) + ").";
}

// Open hidden, recalculate and save when asked, print when asked, close.
std::string runOnHiddenGraph(PipeClientSession* s, const DesktopRequest& r) {
    // Window numbers are positive, so 0 is a failure here, while the steps below fail only on a
    // negative reply.
    const int32_t window = QG_OPEN(s, 1, r.file.c_str());
    if (window <= 0) return describe("open", r.file, window);
    std::string failure;
    if (r.action == DesktopAction::recalculate || r.recalculate) {
        if (const int32_t reply = QG_RECALC(s, window); reply < 0) failure = describe("recalculate", r.file, reply);
        // After a failed recalculation the save is skipped, so the file keeps its old contents;
        // the 0 counts as success, which leaves the first failure in place.
        const int32_t saved = failure.empty() ? QG_SAVE(s, window, r.file.c_str()) : 0;
        if (saved < 0) failure = describe("save", r.file, saved);
    }
    if (failure.empty() && r.action == DesktopAction::print) {
        const int32_t printed = QG_PRINT(s, window, r.printer.c_str());
        if (printed < 0)
            failure =
                describe("print", r.file, printed, r.printer.empty() ? " on the default printer" : " on " + r.printer);
    }
    // Reached after a failed step too, since a hidden window would otherwise stay open with nobody
    // to close it. The reply is ignored, so `failure` still tells of the step that went wrong.
    QG_CLOSE(s, window);
    return failure;
}

} // namespace

std::string runDesktopRequest(PipeClientSession* s, const DesktopRequest& r) {
    std::string failure;
    switch (r.action) {
        case DesktopAction::openGraph:
            if (const int32_t window = QG_OPEN(s, 0, r.file.c_str()); window <= 0)
                failure = describe("open", r.file, window);
            break;
        case DesktopAction::openTable:
            if (const int32_t window = QT_OPEN(s, 0, r.file.c_str(), 0); window <= 0)
                failure = describe("open", r.file, window);
            break;
        case DesktopAction::recalculate:
        case DesktopAction::print: failure = runOnHiddenGraph(s, r); break;
        case DesktopAction::none: break;
    }
    // Each action comes through here, failed or not, so the session is ended exactly once.
    QS_ENDSESSION(s, 0);
    return failure;
}

std::thread startRequestWorker(PipeClientSession* session, const DesktopRequest& request, std::string* failure) {
    // The request is captured by copy, but `failure` is only a pointer, written without a lock
    // when the work is done: join the thread before reading it.
    return std::thread([session, request, failure] { *failure = runDesktopRequest(session, request); });
}
