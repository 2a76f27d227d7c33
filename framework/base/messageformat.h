// The values a message text formats, and the formatting itself: a text of
// the resource library is a printf format that a damaged or translated
// library may change, so its conversions are checked against the values the
// call really passed before any of them is read.
#pragma once
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// What a value is, as far as printf's conversions care.
enum class MessageArgKind : char {
    integer,     // int or smaller (after promotion): %d %i %o %u %x %X %c, with h or hh
    longInteger, // 64-bit integers: the same conversions with l, ll, j, z, t or q
    real,        // float or double: %e %E %f %F %g %G %a %A (l allowed)
    text,        // a NUL-terminated text: %s (a null pointer shows "(null)")
    pointer,     // any other pointer: %p
};

// One value as its caller passed it. A plain value that refers to the
// caller's text for the duration of the call only.
struct MessageArg {
    MessageArgKind kind;
    int64_t number = 0; // integer kinds, converted from the caller's type
    double real = 0;
    const void* pointer = nullptr; // text and pointer kinds
};

template <typename T>
requires std::integral<T> || std::is_enum_v<T> MessageArg makeMessageArg(T value) {
    if constexpr (std::is_enum_v<T>) {
        return makeMessageArg(static_cast<std::underlying_type_t<T>>(value));
    } else {
        static_assert(sizeof(T) <= sizeof(int64_t));
        return MessageArg{sizeof(T) <= sizeof(int) ? MessageArgKind::integer : MessageArgKind::longInteger,
                          static_cast<int64_t>(value)};
    }
}
inline MessageArg makeMessageArg(double value) { return MessageArg{MessageArgKind::real, 0, value}; }
inline MessageArg makeMessageArg(const char* text) { return MessageArg{MessageArgKind::text, 0, 0, text}; }
inline MessageArg makeMessageArg(const void* pointer) { return MessageArg{MessageArgKind::pointer, 0, 0, pointer}; }

// Formats `format` with `args` into `out`, as vsnprintf would with the same
// values, and answers true. When a conversion asks for a value the call did
// not pass (too few values, or a value of another kind), or the text holds a
// conversion that is never accepted (%n, positional arguments, long double,
// wide characters, unknown letters), nothing is read: `out` is the format as
// it stands and the answer is false. Values beyond the text's conversions are
// ignored, as printf ignores them.
bool formatMessageText(const char* format, std::span<const MessageArg> args, std::string& out);

// The kinds of the values that `format`'s conversions take, in order (a '*'
// width or precision takes an integer). False for a text with a conversion
// that is never accepted.
bool listMessageConversions(const char* format, std::vector<MessageArgKind>& kinds);
