// Arguments and results of the REXX functions.
#include "rexxlib/rexxarguments.h"

#include <charconv>
#include <cmath>
#include <cstring>

// A given but empty argument has a pointer and length 0; only an omitted one has none.
bool isRexxArgumentPresent(const RXSTRING& a) { return a.strptr != nullptr; }

// The view points into the interpreter's memory and is bounded by its length, so it must not
// outlive the argument.
std::string_view rexxArgumentText(const RXSTRING& a) {
    return a.strptr ? std::string_view(a.strptr, a.strlength) : std::string_view();
}

std::optional<int32_t> parseRexxWholeNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // The sign is already gone, so "-" alone fails here. Nine digits at most keep the value below
    // 2147483647, so the loop cannot overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

double parseRexxReal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars does not accept a leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

bool setRexxResult(PRXSTRING result, std::string_view text) {
    if (!result) return false;
    // On entry strlength is the buffer's size; the >= leaves room for the NUL, so 255 characters
    // fit into 256 bytes but 256 do not.
    if (!result->strptr || text.size() >= result->strlength) {
        auto* memory = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(text.size() + 1)));
        if (!memory) return false;
        result->strptr = memory;
    }
    if (!text.empty()) std::memcpy(result->strptr, text.data(), text.size());
    result->strptr[text.size()] = '\0';
    result->strlength = text.size();
    return true;
}
