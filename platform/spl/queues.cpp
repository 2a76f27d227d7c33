// The queue list and the page of a queue, read from the CUPS server.
#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/cp850.h"
#include "platform/spl/spl.h"
#include "platform/spl/server.h"

namespace spl {

namespace {

// Asks the CUPS server for queues, pages and media, each query over a Connection of its own, and
// searches option and media lists locally. queryPage works in layers: A4 at 600 dpi, then the
// server's answer for the medium, then CUPS's tables of media names. chooseMedia works on a list
// such as listMedia returns and needs no server.
constexpr int32_t kA4Width = 21000;
constexpr int32_t kA4Length = 29700;
constexpr int16_t kDefaultResolution = 600;

Queue queueOf(const cups_dest_t& d) {
    Queue q;
    q.name = d.name;
    if (const char* v = cupsGetOption("printer-info", d.num_options, d.options)) os::utf8ToCp850(v, q.description);
    if (const char* v = cupsGetOption("printer-make-and-model", d.num_options, d.options))
        os::utf8ToCp850(v, q.driverName);
    q.isDefault = d.is_default != 0;
    for (const char* name : kJobOptionNames)
        if (const char* v = cupsGetOption(name, d.num_options, d.options)) q.options.push_back({name, v});
    return q;
}

// "600dpi", "300x600dpi": the two resolutions; false for anything else.
bool parseResolution(const char* text, int16_t* x, int16_t* y) {
    int a = 0, b = 0;
    char unit[8] = {};
    // "300x600dpi" matches the first form. "600dpi" stops at the missing 'x', so the second form
    // reads it with b back at 0, and b then takes 600 from a.
    if (std::sscanf(text, "%dx%d%7s", &a, &b, unit) == 3 || (b = 0, std::sscanf(text, "%d%7s", &a, unit) == 2)) {
        if (b == 0) b = a;
        // The bounds also make the casts to int16_t lossless. On failure the outputs stay
        // unwritten, so queryPage keeps its 600.
        if (std::strcmp(unit, "dpi") != 0 || a < 72 || b < 72 || a > 9600 || b > 9600) return false;
        *x = static_cast<int16_t>(a);
        *y = static_cast<int16_t>(b);
        return true;
    }
    return false;
}

const pwg_media_t* mediaNamed(const char* name) {
    if (const pwg_media_t* m = pwgMediaForPWG(name)) return m;
    if (const pwg_media_t* m = pwgMediaForLegacy(name)) return m;
    return pwgMediaForPPD(name);
}

} // namespace

std::vector<Queue> listQueues() {
    std::vector<Queue> out;
    Connection c;
    if (!c.http) return out;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(c.http, &dests);
    // A destination with an instance is a saved set of options for the same printer, so listing it
    // would show the queue twice.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out.push_back(queueOf(dests[i]));
    cupsFreeDests(n, dests);
    return out;
}

PageSize queryPage(const std::string& queue, const std::vector<Option>& options) {
    PageSize page{kA4Width, kA4Length, 0, 0, 0, 0, kDefaultResolution, kDefaultResolution};
    Connection c;
    cups_dest_t* dest = c.http ? cupsGetNamedDest(c.http, queue.c_str(), nullptr) : nullptr;
    const char* media = findOption(options, "media");
    // The caller's option wins over the queue's default. If neither names a medium, media stays
    // null and CUPS is asked for the default size below.
    if (!media && dest) media = cupsGetOption("media", dest->num_options, dest->options);
    bool found = false;
    if (dest) {
        cups_dinfo_t* info = cupsCopyDestInfo(c.http, dest);
        cups_size_t size{};
        if (info && (media ? cupsGetDestMediaByName(c.http, dest, info, media, 0, &size)
                           : cupsGetDestMediaDefault(c.http, dest, info, 0, &size))) {
            // The whole struct is replaced, so the resolution is carried over from the old value.
            page = {size.width, size.length, size.left,         size.bottom,
                    size.right, size.top,    page.dotsPerInchX, page.dotsPerInchY};
            found = size.width > 0 && size.length > 0;
        }
        if (info) cupsFreeDestInfo(info);
        const char* resolution = cupsGetOption("printer-resolution", dest->num_options, dest->options);
        if (!resolution) resolution = cupsGetOption("Resolution", dest->num_options, dest->options);
        if (resolution) parseResolution(resolution, &page.dotsPerInchX, &page.dotsPerInchY);
    }
    // Reached with a medium's name but no usable size from the server, for instance when it cannot
    // be reached. The name alone then gives the size, with margins of 0.
    if (!found && media) {
        if (const pwg_media_t* m = mediaNamed(media)) {
            page.width = m->width;
            page.length = m->length;
            page.left = page.bottom = page.right = page.top = 0;
        }
    }
    // media may point into dest's options, so dest is freed only after the lookup by name.
    if (dest) cupsFreeDests(1, dest);
    return page;
}

std::vector<Medium> listMedia(const std::string& queue) {
    std::vector<Medium> out;
    Connection c;
    cups_dest_t* dest = c.http ? cupsGetNamedDest(c.http, queue.c_str(), nullptr) : nullptr;
    if (!dest) return out;
    if (cups_dinfo_t* info = cupsCopyDestInfo(c.http, dest)) {
        const int n = cupsGetDestMediaCount(c.http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
        for (int i = 0; i < n; ++i) {
            cups_size_t size{};
            // Entries without a positive width and length are dropped, so callers never see a
            // medium of size zero.
            if (cupsGetDestMediaByIndex(c.http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size) && size.width > 0 &&
                size.length > 0)
                out.push_back({size.media, size.width, size.length,
                               size.left == 0 && size.right == 0 && size.top == 0 && size.bottom == 0});
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return out;
}

std::string chooseMedia(const std::vector<Medium>& media, int32_t width, int32_t length) {
    constexpr int32_t kTolerance = 100; // a millimetre: standard sizes are rounded
    if (width <= 0 || length <= 0) return {};
    // Both sizes are turned upright before comparing: a request for 29700 x 21000 becomes 21000 x
    // 29700 and matches A4. Letter, 21590 wide, is 590 off and fails the tolerance of 100.
    if (width > length) std::swap(width, length);
    auto sameSize = [&](int32_t w, int32_t l) {
        if (w > l) std::swap(w, l);
        return std::abs(w - width) <= kTolerance && std::abs(l - length) <= kTolerance;
    };
    const Medium* found = nullptr;
    // The first match is kept; a later one replaces it only if the kept one is borderless and the
    // new one has margins.
    for (const Medium& m : media)
        if (sameSize(m.width, m.length) && (!found || (found->borderless && !m.borderless))) found = &m;
    if (found) return found->name;
    // The queue lists its media and none fits, so no standard name is offered that the queue did
    // not list.
    if (!media.empty()) return {};
    const pwg_media_t* m = pwgMediaForSize(width, length);
    // pwgMediaForSize can make up a "custom_" entry for a size it does not know; such names are
    // refused, and the size is checked again.
    if (m && m->pwg && std::strncmp(m->pwg, "custom_", 7) != 0 && sameSize(m->width, m->length)) return m->pwg;
    return {};
}

bool isKnownMedia(const std::string& name) { return !name.empty() && mediaNamed(name.c_str()) != nullptr; }

// The pointer belongs to the option's string: it holds only until that value or the list changes,
// for example through setOption. Among duplicates the first one counts.
const char* findOption(const std::vector<Option>& options, const char* name) {
    for (const Option& o : options)
        if (o.name == name) return o.value.c_str();
    return nullptr;
}

void setOption(std::vector<Option>& options, const char* name, const std::string& value) {
    for (Option& o : options)
        if (o.name == name) {
            o.value = value;
            return;
        }
    options.push_back({name, value});
}

} // namespace spl
