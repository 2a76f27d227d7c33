// Print jobs and the connection to the CUPS server.
#include <cups/cups.h>

#include <vector>

#include "platform/os/cp850.h"
#include "platform/spl/server.h"
#include "platform/spl/spl.h"

namespace spl {

namespace {

// A connection attempt gives up after this many milliseconds.
constexpr int kConnectTimeout = 3000;

} // namespace

Connection::Connection() {
    cupsSetServer(nullptr); // take CUPS_SERVER as it is now
    http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeout, nullptr);
}

Connection::~Connection() {
    if (http) httpClose(http);
}

int32_t submitJob(const std::string& queue, const std::string& path, const std::string& title,
                  const std::vector<Option>& options, std::string* error) {
    Connection c;
    if (!c.http) {
        if (error) *error = "the print server cannot be reached";
        return 0;
    }
    cups_option_t* list = nullptr;
    int count = 0;
    for (const Option& o : options) count = cupsAddOption(o.name.c_str(), o.value.c_str(), count, &list);
    const int job = cupsPrintFile2(c.http, queue.c_str(), path.c_str(), os::cp850ToUtf8(title).c_str(), count, list);
    cupsFreeOptions(count, list);
    if (job <= 0 && error) *error = cupsLastErrorString();
    return job > 0 ? job : 0;
}

} // namespace spl
