// The reads of ByteReader that are more than a load.
#include "platform/os/byteorder.h"

#include <cstring>

namespace os {

std::string ByteReader::text(int64_t pos) const {
    need(pos, 1);
    const void* end = std::memchr(data + pos, 0, size - static_cast<size_t>(pos));
    if (!end) throw ByteRangeError{};
    return std::string(reinterpret_cast<const char*>(data + pos), static_cast<const uint8_t*>(end) - (data + pos));
}

} // namespace os
