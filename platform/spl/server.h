// A connection to the CUPS server, seen only inside platform/spl.
#pragma once
#include <cups/cups.h>

namespace spl {

// Opens a connection to the server that CUPS_SERVER names (read afresh each
// time), else the system's; `http` is null when nothing answers. Closed by
// the destructor.
struct Connection {
    http_t* http = nullptr;
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

} // namespace spl
