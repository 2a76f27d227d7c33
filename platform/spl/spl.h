// The spooler: the printer queues of the CUPS server (the one CUPS_SERVER
// names, else the system's), their options and page, and print jobs.
// Nothing here waits for a server that does not answer: a missing server
// gives an empty queue list and failed jobs. Texts are code page 850 on this
// side and UTF-8 on the server's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spl {

// One CUPS option of a queue or a job ("copies", "media", ...).
struct Option {
    std::string name;
    std::string value;
};

// A queue as the server lists it. Plain values, copied freely.
struct Queue {
    std::string name;        // the CUPS destination
    std::string description; // printer-info; may be empty
    std::string driverName;  // printer-make-and-model
    bool isDefault = false;  // CUPS's default destination
    // The queue's job properties: its defaults of the options we offer
    // (copies, media, orientation-requested, sides), those it has.
    std::vector<Option> options;
};

// The job options a user can edit, in the order of the properties form.
inline constexpr const char* kJobOptionNames[] = {"copies", "media", "orientation-requested", "sides"};

// The queues of the server, in its order; empty when it cannot be reached or
// has none.
std::vector<Queue> listQueues();

// The page of a queue: its default media, or the medium the options name,
// else A4; sizes and margins in hundredths of a millimetre.
struct PageSize {
    int32_t width;
    int32_t length;
    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
    int16_t dotsPerInchX; // 600 unless the queue names a resolution
    int16_t dotsPerInchY;
};
PageSize queryPage(const std::string& queue, const std::vector<Option>& options);

// A medium a queue offers: the name its "media" option takes and the size
// in hundredths of a millimetre.
struct Medium {
    std::string name;
    int32_t width;
    int32_t length;
    bool borderless; // printed to the edges (no margins)
};
// The media the queue lists (its PPD's page sizes or the printer's own);
// empty for a queue that lists none (a raw queue) or a server that cannot be
// reached.
std::vector<Medium> listMedia(const std::string& queue);
// The name of the medium of `width` x `length` (hundredths of a millimetre,
// either way round, within a millimetre) among `media`, one with margins
// before a borderless one; where `media` is empty, the standard (PWG) name
// of that size. Empty when there is none.
std::string chooseMedia(const std::vector<Medium>& media, int32_t width, int32_t length);

// True when CUPS knows the medium by its PWG, legacy or PPD name.
bool isKnownMedia(const std::string& name);

// The value of an option in a list, or null.
const char* findOption(const std::vector<Option>& options, const char* name);
// Sets (or adds) an option in a list.
void setOption(std::vector<Option>& options, const char* name, const std::string& value);

// Submits the file as one job named `title` on `queue` with `options`. The
// job id, or 0 with the server's reason in `error`.
int32_t submitJob(const std::string& queue, const std::string& path, const std::string& title,
                  const std::vector<Option>& options, std::string* error);

} // namespace spl
