// Formatting message texts with checked conversions: the text is cut into
// literal runs and conversions, every conversion is matched with a value of
// its kind, and only then is each conversion formatted on its own.
#include "framework/base/messageformat.h"

#include <cstdio>
#include <cstring>

namespace {

// The widest field a conversion may ask for: a box holds far fewer
// characters, and a width of two thousand million would take its time.
constexpr int kMaxFieldWidth = 1125;

// One conversion of a format: its text without the length modifier, what it
// takes, and how many '*' integers precede its value.
struct Conversion {
    std::string spec;   // '%', flags, width, precision (the length modifier left out)
    std::string length; // the length modifier as written
    char letter = 0;
    int stars = 0;
    MessageArgKind kind = MessageArgKind::integer;
};

// One piece of a format: literal text, or a conversion.
struct Piece {
    std::string literal;
    bool isConversion = false;
    Conversion conversion;
};

bool isIntegerLetter(char c) { return std::strchr("diouxXc", c) != nullptr; }
bool isRealLetter(char c) { return std::strchr("eEfFgGaA", c) != nullptr; }

// Reads the conversion whose '%' is at p[0]; *used is set to its length.
// False for a conversion that is never accepted.
bool readConversion(const char* p, size_t* used, Conversion& c) {
    size_t i = 1;
    c.spec = "%";
    while (p[i] && std::strchr("-+ #0'", p[i])) c.spec += p[i++];
    auto readCount = [&]() -> bool {
        if (p[i] == '*') {
            ++c.stars;
            c.spec += p[i++];
            return true;
        }
        long value = 0;
        while (p[i] >= '0' && p[i] <= '9') {
            value = value * 10 + (p[i] - '0');
            if (value > kMaxFieldWidth) return false;
            c.spec += p[i++];
        }
        return p[i] != '$'; // positional arguments are never accepted
    };
    if (!readCount()) return false;
    if (p[i] == '.') {
        c.spec += p[i++];
        if (!readCount()) return false;
    }
    while (p[i] && std::strchr("hljztqL", p[i])) c.length += p[i++];
    c.letter = p[i];
    if (!c.letter) return false;
    ++i;
    *used = i;
    const std::string& len = c.length;
    if (isIntegerLetter(c.letter)) {
        if (len.empty() || len == "h" || len == "hh")
            c.kind = MessageArgKind::integer;
        else if (len == "l" || len == "ll" || len == "j" || len == "z" || len == "t" || len == "q")
            c.kind = MessageArgKind::longInteger;
        else
            return false;
        if (c.letter == 'c' && !len.empty()) return false; // %lc is a wide character
        return true;
    }
    if (isRealLetter(c.letter)) {
        c.kind = MessageArgKind::real;
        return len.empty() || len == "l";
    }
    if (c.letter == 's') {
        c.kind = MessageArgKind::text;
        return len.empty();
    }
    if (c.letter == 'p') {
        c.kind = MessageArgKind::pointer;
        return len.empty();
    }
    return false; // %n, %m, %C, %S and every unknown letter
}

bool splitFormat(const char* format, std::vector<Piece>& pieces) {
    Piece literal;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            literal.literal += *p++;
            continue;
        }
        if (p[1] == '%') {
            literal.literal += '%';
            p += 2;
            continue;
        }
        Piece piece;
        piece.isConversion = true;
        size_t used = 0;
        if (!readConversion(p, &used, piece.conversion)) return false;
        p += used;
        if (!literal.literal.empty()) pieces.push_back(std::move(literal));
        literal = Piece{};
        pieces.push_back(std::move(piece));
    }
    if (!literal.literal.empty()) pieces.push_back(std::move(literal));
    return true;
}

bool fits(MessageArgKind wanted, const MessageArg& arg) {
    if (wanted == arg.kind) return true;
    return wanted == MessageArgKind::pointer && arg.kind == MessageArgKind::text;
}

// Formats one checked conversion with its values.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
template <typename Value>
void formatOne(std::string& out, const std::string& spec, const int* stars, int starCount, Value value) {
    char buffer[512];
    int n;
    if (starCount == 0)
        n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    else if (starCount == 1)
        n = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], value);
    else
        n = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], stars[1], value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    if (starCount == 0)
        std::snprintf(big.data(), big.size(), spec.c_str(), value);
    else if (starCount == 1)
        std::snprintf(big.data(), big.size(), spec.c_str(), stars[0], value);
    else
        std::snprintf(big.data(), big.size(), spec.c_str(), stars[0], stars[1], value);
    big.resize(static_cast<size_t>(n));
    out += big;
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void formatConversion(std::string& out, const Conversion& c, const int* stars, const MessageArg& arg) {
    const bool isSigned = c.letter == 'd' || c.letter == 'i';
    switch (c.kind) {
        case MessageArgKind::integer: {
            // h and hh take an int too; printf narrows the value itself.
            const std::string spec = c.spec + c.length + c.letter;
            if (isSigned || c.letter == 'c')
                formatOne(out, spec, stars, c.stars, static_cast<int>(arg.number));
            else
                formatOne(out, spec, stars, c.stars, static_cast<unsigned>(arg.number));
            break;
        }
        case MessageArgKind::longInteger: {
            const std::string spec = c.spec + "ll" + c.letter;
            if (isSigned)
                formatOne(out, spec, stars, c.stars, static_cast<long long>(arg.number));
            else
                formatOne(out, spec, stars, c.stars, static_cast<unsigned long long>(arg.number));
            break;
        }
        case MessageArgKind::real: formatOne(out, c.spec + c.letter, stars, c.stars, arg.real); break;
        case MessageArgKind::text: {
            const char* text = arg.pointer ? static_cast<const char*>(arg.pointer) : "(null)";
            formatOne(out, c.spec + 's', stars, c.stars, text);
            break;
        }
        case MessageArgKind::pointer: formatOne(out, c.spec + 'p', stars, c.stars, arg.pointer); break;
    }
}

} // namespace

bool listMessageConversions(const char* format, std::vector<MessageArgKind>& kinds) {
    kinds.clear();
    std::vector<Piece> pieces;
    if (!splitFormat(format ? format : "", pieces)) return false;
    for (const Piece& piece : pieces) {
        if (!piece.isConversion) continue;
        for (int k = 0; k < piece.conversion.stars; ++k) kinds.push_back(MessageArgKind::integer);
        kinds.push_back(piece.conversion.kind);
    }
    return true;
}

bool formatMessageText(const char* format, std::span<const MessageArg> args, std::string& out) {
    if (!format) format = "";
    out.clear();
    std::vector<Piece> pieces;
    std::vector<MessageArgKind> kinds;
    bool usable = splitFormat(format, pieces) && listMessageConversions(format, kinds) && kinds.size() <= args.size();
    for (size_t k = 0; usable && k < kinds.size(); ++k) usable = fits(kinds[k], args[k]);
    if (!usable) {
        out = format;
        return false;
    }
    size_t next = 0;
    for (const Piece& piece : pieces) {
        if (!piece.isConversion) {
            out += piece.literal;
            continue;
        }
        int stars[2] = {};
        for (int k = 0; k < piece.conversion.stars; ++k) {
            const int64_t star = args[next++].number;
            stars[k] = static_cast<int>(star < -kMaxFieldWidth  ? -kMaxFieldWidth
                                        : star > kMaxFieldWidth ? kMaxFieldWidth
                                                                : star);
        }
        formatConversion(out, piece.conversion, stars, args[next++]);
    }
    return true;
}
