// The entry point of libqtd.so.
#include "desktop/qtd.h"

#include "desktop/desktoprequest.h"
#include "desktop/launcher.h"

// Packs the file into an openTable request and blocks until launchAndSend returns; null or empty
// gives 0.
extern "C" int QtdOpen(const char* file) {
    if (!file || !*file) return 0;
    DesktopRequest request;
    request.action = DesktopAction::openTable;
    request.file = file;
    return fitsRequestText(request) && launchAndSend(request) ? 1 : 0;
}
