// Request texts of the desktop classes.
#include "desktop/desktoprequest.h"

// The option and the file are joined without a space, so printing /a/b gives "-p/a/b", and
// parseRequestText takes the file from offset 2. The printer is not part of the text.
std::string makeRequestText(const DesktopRequest& r) {
    switch (r.action) {
        case DesktopAction::recalculate: return "-r" + r.file;
        case DesktopAction::print: return "-p" + r.file;
        case DesktopAction::openGraph:
        case DesktopAction::openTable: return r.file;
        case DesktopAction::none: break;
    }
    return "-";
}

DesktopRequest parseRequestText(const std::string& text, bool tableClass) {
    DesktopRequest r;
    if (text.empty()) return r;
    if (text[0] != '-' || (tableClass && text == "-")) {
        r.action = tableClass ? DesktopAction::openTable : DesktopAction::openGraph;
        r.file = text;
    } else if (!tableClass && text.size() > 2 && text[1] == 'r') {
        // More than two characters are required, so a bare "-r" or "-p" without a file stays
        // DesktopAction::none.
        r.action = DesktopAction::recalculate;
        r.file = text.substr(2);
    } else if (!tableClass && text.size() > 2 && text[1] == 'p') {
        r.action = DesktopAction::print;
        r.file = text.substr(2);
    }
    return r;
}

bool fitsRequestText(const DesktopRequest& r) {
    // Strictly less leaves room for the NUL: 4095 bytes fit, 4096 do not.
    return makeRequestText(r).size() < kMaxRequestText && r.printer.size() < kMaxRequestText;
}
