// Bytes converted by the C library's iconv, the published tables the
// program's own character tables are checked against.
#pragma once
#include <iconv.h>

#include <string>
#include <string_view>

// `in` converted from the character set `from` to `to`; false when iconv
// knows neither set or has no mapping for a byte.
inline bool iconvBytes(const char* from, const char* to, std::string_view in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string source(in);
    out.assign(source.size() * 4 + 4, '\0');
    char* ip = source.data();
    char* op = out.data();
    size_t il = source.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(static_cast<size_t>(op - out.data()));
    return r != static_cast<size_t>(-1);
}
