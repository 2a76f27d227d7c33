// The desktop request worker.
#include "desktop/requestworker.h"

#include "rpcclient/qavorpc.h"

void runDesktopRequest(PipeClientSession* s, const DesktopRequest& r) {
    const char* file = r.file.c_str();
    switch (r.action) {
        case DesktopAction::openGraph: QG_OPEN(s, 0, file); break;
        case DesktopAction::openTable: QT_OPEN(s, 0, file, 0); break;
        case DesktopAction::recalculate:
        case DesktopAction::print: {
            const int32_t window = QG_OPEN(s, 1, file);
            if (window <= 0) break;
            if (r.action == DesktopAction::recalculate || r.recalculate) {
                QG_RECALC(s, window);
                QG_SAVE(s, window, file);
            }
            if (r.action == DesktopAction::print) QG_PRINT(s, window, r.printer.c_str());
            QG_CLOSE(s, window);
            break;
        }
        case DesktopAction::none: break;
    }
    QS_ENDSESSION(s, 0);
}

std::thread startRequestWorker(PipeClientSession* session, const DesktopRequest& request) {
    return std::thread([session, request] { runDesktopRequest(session, request); });
}
