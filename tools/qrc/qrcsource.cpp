// The source format of the resource library, line by line:
//   # comment                    (blank lines are ignored too)
//   strings 0x07B4 framework     a string table of that group follows; the
//                                group's name is optional
//   0x0000 "text"                the text of one index of the table
//   0x0000 outOfMemory "text"    a text and the name the code knows it by
//   resource NAME                a template resource follows (a name with
//                                blanks or other bytes is quoted: "A B")
//   version 1                    its version word (optional)
//   tree                         the next tree of the resource
//   item kind=18 sub=26 ...      an item; two blanks of indentation per level
//                                make it a child of the item above
// Names: the code refers to a named text as ids::<group name>::<text name>
// (a StringId constant of the header that `qrc --ids` writes). A name is
// letters, digits and '_', begins with a letter, and is no C++ keyword. A
// text's name is unique within its group (over every section of the group)
// and names a non-empty text; only a named group has named texts; every
// section of a group gives the group the same name (or none), and no two
// groups share one.
// Item attributes: kind, sub, flags, state, x, y, w, h (character cells, with
// an optional signed pixel offset: x=3+2), value (data of plain items), text
// (strings and text records), tmpl, valid, font, just, colour, thick, res1,
// res2 (text records), mask, data, ichar and the placement fields of icons,
// bits, wbytes, height, bx, by, bcolour (images), and at (the item's index in
// the tree, where a tree's indices carry a meaning, as a menu tree's command
// ids do; items without it take the lowest free indices in source order, and
// a tree's indices must run from 0 without a gap). Texts are quoted UTF-8 with
// \" \\ and \xNN escapes, stored in code page 850; a text cannot hold a NUL.
// What the program's library reader refuses is refused here, with its line:
// an empty tree, items nested deeper than 64 levels, negative icon sizes,
// entry texts longer than 32766 bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/os/cp850.h"
#include "tools/qrc/qrcmodel.h"

namespace qrc {

DataKind dataKindOf(const Item& item) {
    switch (item.type & 0xFF) {
        case 21:
        case 22:
        case 29:
        case 30: return DataKind::textRecord;
        case 23: return DataKind::bitmap;
        case 31: return DataKind::icon;
        case 26:
        case 28:
        case 32: return DataKind::string;
        default: return DataKind::value;
    }
}

std::string quoteText(const std::string& cp850) {
    std::string out = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : cp850) {
        auto c = static_cast<uint8_t>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += os::cp850ToUtf8(std::string(1, ch));
        }
    }
    return out + "\"";
}

namespace {

// Limits of the program's library reader.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxEntryText = 32766;

// Words that cannot name a constant: the keywords of C++20 and the macros of
// the C library that an identifier would collide with.
const std::set<std::string>& reservedWords() {
    static const std::set<std::string> words = {
        "alignas",     "alignof",   "and",        "and_eq",    "asm",      "auto",         "bitand",
        "bitor",       "bool",      "break",      "case",      "catch",    "char",         "char8_t",
        "char16_t",    "char32_t",  "class",      "compl",     "concept",  "const",        "consteval",
        "constexpr",   "constinit", "const_cast", "continue",  "co_await", "co_return",    "co_yield",
        "decltype",    "default",   "delete",     "do",        "double",   "dynamic_cast", "else",
        "enum",        "explicit",  "export",     "extern",    "false",    "float",        "for",
        "friend",      "goto",      "if",         "inline",    "int",      "long",         "mutable",
        "namespace",   "new",       "noexcept",   "not",       "not_eq",   "nullptr",      "operator",
        "or",          "or_eq",     "private",    "protected", "public",   "register",     "reinterpret_cast",
        "requires",    "return",    "short",      "signed",    "sizeof",   "static",       "static_assert",
        "static_cast", "struct",    "switch",     "template",  "this",     "thread_local", "throw",
        "true",        "try",       "typedef",    "typeid",    "typename", "union",        "unsigned",
        "using",       "virtual",   "void",       "volatile",  "wchar_t",  "while",        "xor",
        "xor_eq",      "NULL",      "EOF",        "errno",     "stdin",    "stdout",       "stderr",
        "assert"};
    return words;
}

std::string groupText(uint16_t group) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", group);
    return buf;
}

struct Parser {
    const std::string& file;
    int line = 0;
    Library& lib;
    enum { none, strings, resource } mode = none;
    Tree* tree = nullptr;
    std::vector<int> stack;           // item index of each open level
    std::vector<long> placedAt;       // the at= of each item of the tree, -1 when none
    int treeLine = 0;                 // line of the open tree's "tree"
    std::set<std::string> takenNames; // text names of the current group, over all its sections

    // Moves the items of the finished tree to their at= indices.
    void placeTree() {
        if (!tree || std::all_of(placedAt.begin(), placedAt.end(), [](long a) { return a < 0; })) return;
        size_t n = tree->items.size();
        std::vector<int16_t> finalIndex(n, -1);
        std::vector<bool> taken(n, false);
        for (size_t i = 0; i < n; ++i) {
            long a = placedAt[i];
            if (a < 0) continue;
            if (static_cast<size_t>(a) >= n)
                error("at=" + std::to_string(a) + " leaves a gap: the tree has " + std::to_string(n) + " items");
            if (taken[static_cast<size_t>(a)]) error("at=" + std::to_string(a) + " given twice");
            taken[static_cast<size_t>(a)] = true;
            finalIndex[i] = static_cast<int16_t>(a);
        }
        size_t free = 0;
        for (size_t i = 0; i < n; ++i) {
            if (finalIndex[i] >= 0) continue;
            while (taken[free]) ++free;
            taken[free] = true;
            finalIndex[i] = static_cast<int16_t>(free);
        }
        if (finalIndex[0] != 0) error("the root of a tree must be item 0");
        auto map = [&](int16_t link) { return link < 0 ? link : finalIndex[static_cast<size_t>(link)]; };
        std::vector<Item> placed(n);
        for (size_t i = 0; i < n; ++i) {
            Item item = std::move(tree->items[i]);
            item.next = map(item.next);
            item.head = map(item.head);
            item.tail = map(item.tail);
            placed[static_cast<size_t>(finalIndex[i])] = std::move(item);
        }
        tree->items = std::move(placed);
    }

    // Ends the tree being read (at a new tree, resource, table or the end).
    // The library reader refuses a tree without items: one may not be left.
    void endTree() {
        int saved = line;
        line = treeLine;
        if (tree && tree->items.empty()) error("empty tree");
        placeTree();
        line = saved;
        placedAt.clear();
        tree = nullptr;
    }

    [[noreturn]] void error(const std::string& what) const {
        throw QrcError(file + ":" + std::to_string(line) + ": " + what);
    }

    // Checks a group or text name (see the top of this file).
    void checkName(const std::string& name, const char* what) const {
        bool ok = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
        for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!ok || reservedWords().count(name)) error(std::string("bad ") + what + ": " + name);
    }

    long number(const std::string& s, long lo, long hi) const {
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 0);
        if (s.empty() || *end) error("not a number: " + s);
        if (v < lo || v > hi) error("out of range: " + s);
        return v;
    }

    // Reads a quoted text at s[i] into code page 850 bytes.
    std::string quoted(const std::string& s, size_t& i) const {
        if (i >= s.size() || s[i] != '"') error("expected a quoted text");
        std::string out, utf8;
        auto flush = [&] {
            std::string bytes;
            if (!os::utf8ToCp850(utf8, bytes)) error("text has a character outside code page 850");
            out += bytes;
            utf8.clear();
        };
        for (++i; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                flush();
                ++i;
                return out;
            }
            if (c == '\0') error("a text cannot hold a NUL byte");
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            flush();
            if (++i >= s.size()) break;
            if (s[i] == 'x' && i + 2 < s.size()) {
                const long byte = number("0x" + s.substr(i + 1, 2), 0, 255);
                if (byte == 0) error("a text cannot hold a NUL byte");
                out += static_cast<char>(byte);
                i += 2;
            } else if (s[i] == '"' || s[i] == '\\') {
                out += s[i];
            } else {
                error("unknown escape");
            }
        }
        error("unterminated text");
    }

    // Splits "key=value" attributes; values may be quoted.
    std::map<std::string, std::string> attributes(const std::string& s, size_t i) const {
        std::map<std::string, std::string> out;
        while (true) {
            while (i < s.size() && s[i] == ' ') ++i;
            if (i >= s.size()) return out;
            size_t eq = s.find('=', i);
            if (eq == std::string::npos) error("expected key=value");
            std::string key = s.substr(i, eq - i);
            i = eq + 1;
            std::string value;
            if (i < s.size() && s[i] == '"') {
                value = "\"";
                value += quoted(s, i);
            } else {
                size_t end = s.find(' ', i);
                if (end == std::string::npos) end = s.size();
                value = s.substr(i, end - i);
                i = end;
            }
            if (!out.emplace(key, value).second) error("attribute given twice: " + key);
        }
    }

    int16_t coordinate(const std::string& s) const {
        size_t sign = s.find_first_of("+-", 1);
        long cells = number(s.substr(0, sign), 0, 255);
        long pixels = sign == std::string::npos ? 0 : number(s.substr(sign), -128, 127);
        return static_cast<int16_t>(static_cast<uint16_t>((cells & 0xFF) | ((pixels & 0xFF) << 8)));
    }

    std::vector<uint16_t> hexWords(const std::string& s) const {
        if (s.size() % 4) error("image words need four hex digits each");
        std::vector<uint16_t> words;
        for (size_t i = 0; i < s.size(); i += 4)
            words.push_back(static_cast<uint16_t>(number("0x" + s.substr(i, 4), 0, 0xFFFF)));
        return words;
    }

    void parseItem(const std::string& s, size_t indent) {
        if (!tree) error("item outside a tree");
        if (indent % 2) error("indent by two blanks per level");
        size_t depth = indent / 2;
        if (depth > stack.size() || (depth == 0 && !tree->items.empty())) error("item has no parent");
        if (depth > kMaxDepth) error("item nested deeper than 64 levels");
        auto attrs = attributes(s, indent + 4);
        Item item;
        auto take = [&](const char* key, long lo, long hi, long def) {
            auto it = attrs.find(key);
            if (it == attrs.end()) return def;
            long v = number(it->second, lo, hi);
            attrs.erase(it);
            return v;
        };
        auto takeText = [&](const char* key) {
            auto it = attrs.find(key);
            if (it == attrs.end()) return std::string();
            if (it->second.empty() || it->second[0] != '"') error(std::string(key) + " must be quoted");
            std::string v = it->second.substr(1);
            attrs.erase(it);
            return v;
        };
        auto takeCoordinate = [&](const char* key) {
            auto it = attrs.find(key);
            if (it == attrs.end()) return int16_t{0};
            int16_t v = coordinate(it->second);
            attrs.erase(it);
            return v;
        };
        auto takeWords = [&](const char* key) {
            auto it = attrs.find(key);
            if (it == attrs.end()) return std::vector<uint16_t>();
            auto v = hexWords(it->second);
            attrs.erase(it);
            return v;
        };
        long at = take("at", 0, 32767, -1);
        long kind = take("kind", 0, 255, 0), sub = take("sub", 0, 255, 0);
        item.type = static_cast<uint16_t>((kind << 8) | sub);
        item.flags = static_cast<uint16_t>(take("flags", 0, 0xFFFF, 0));
        item.state = static_cast<uint16_t>(take("state", 0, 0xFFFF, 0));
        item.x = takeCoordinate("x");
        item.y = takeCoordinate("y");
        item.w = takeCoordinate("w");
        item.h = takeCoordinate("h");
        switch (dataKindOf(item)) {
            case DataKind::value:
                item.value = static_cast<uint32_t>(take("value", -2147483647L - 1, 0xFFFFFFFFL, 0));
                break;
            case DataKind::string: item.text = takeText("text"); break;
            case DataKind::textRecord: {
                TextRecord& t = item.ted;
                t.text = takeText("text");
                t.tmpl = takeText("tmpl");
                t.valid = takeText("valid");
                t.font = static_cast<int16_t>(take("font", -32768, 32767, 3));
                t.just = static_cast<int16_t>(take("just", -32768, 32767, 0));
                t.colour = static_cast<int16_t>(take("colour", -32768, 32767, 0));
                t.thick = static_cast<int16_t>(take("thick", -32768, 32767, 0));
                t.reserved1 = static_cast<int16_t>(take("res1", -32768, 32767, 0));
                t.reserved2 = static_cast<int16_t>(take("res2", -32768, 32767, 0));
                const int sub = item.type & 0xFF;
                if ((sub == 29 || sub == 30) && std::max(t.text.size(), t.valid.size()) > kMaxEntryText)
                    error("entry text longer than 32766 bytes");
                break;
            }
            case DataKind::bitmap: {
                Bitmap& b = item.bitmap;
                b.words = takeWords("bits");
                b.widthBytes = static_cast<int16_t>(take("wbytes", 0, 32767, 0));
                b.height = static_cast<int16_t>(take("height", 0, 32767, 0));
                b.x = static_cast<int16_t>(take("bx", -32768, 32767, 0));
                b.y = static_cast<int16_t>(take("by", -32768, 32767, 0));
                b.colour = static_cast<int16_t>(take("bcolour", -32768, 32767, 0));
                // The library holds the words that the size covers, no more.
                const size_t words = (static_cast<size_t>(b.widthBytes) * b.height + 1) / 2;
                if (b.words.size() < words) error("too few bits");
                if (b.words.size() > words) error("more bits than wbytes x height");
                break;
            }
            case DataKind::icon: {
                Icon& c = item.icon;
                c.mask = takeWords("mask");
                c.data = takeWords("data");
                c.text = takeText("text");
                static const char* const keys[11] = {"ichar", "charx", "chary", "ix", "iy", "iw",
                                                     "ih",    "tx",    "ty",    "tw", "th"};
                for (int k = 0; k < 11; ++k) {
                    const bool size = k == 5 || k == 6; // iw and ih
                    c.fields[k] = static_cast<int16_t>(take(keys[k], size ? 0 : -32768, 32767, 0));
                }
                size_t bytes = static_cast<size_t>((c.fields[5] + 15) / 16) * 2 * static_cast<size_t>(c.fields[6]);
                if (c.mask.size() * 2 < bytes || c.data.size() * 2 < bytes) error("too few icon words");
                if (c.mask.size() * 2 > bytes || c.data.size() * 2 > bytes) error("more icon words than iw x ih");
                break;
            }
        }
        if (!attrs.empty()) error("unknown attribute: " + attrs.begin()->first);

        int index = static_cast<int>(tree->items.size());
        if (index > 32767) error("too many items");
        stack.resize(depth);
        if (depth > 0) {
            int parent = stack.back();
            Item& p = tree->items[static_cast<size_t>(parent)];
            if (p.head == -1)
                p.head = static_cast<int16_t>(index);
            else
                tree->items[static_cast<size_t>(p.tail)].next = static_cast<int16_t>(index);
            p.tail = static_cast<int16_t>(index);
            item.next = static_cast<int16_t>(parent);
        }
        tree->items.push_back(std::move(item));
        placedAt.push_back(at);
        stack.push_back(index);
    }

    // The name behind "resource": as it stands, or quoted. It must fit the
    // directory's ten bytes with a NUL and must not be the string tables'.
    std::string resourceName(const std::string& rest) const {
        std::string name = rest;
        if (!rest.empty() && rest[0] == '"') {
            size_t i = 0;
            name = quoted(rest, i);
            if (rest.find_first_not_of(' ', i) != std::string::npos) error("text after the quoted name");
        }
        if (name.empty() || name.size() > 9 || name == "QSTR") error("bad resource name: " + rest);
        return name;
    }

    // "strings 0xGGGG [name]": starts a section of a string group.
    void startStrings(const std::string& rest) {
        size_t space = rest.find(' ');
        auto group = static_cast<uint16_t>(number(rest.substr(0, space), 0, 0xFFFF));
        std::string name;
        size_t nameAt = space == std::string::npos ? space : rest.find_first_not_of(' ', space);
        if (nameAt != std::string::npos) {
            size_t nameEnd = rest.find(' ', nameAt);
            name = rest.substr(nameAt, nameEnd - nameAt);
            if (nameEnd != std::string::npos && rest.find_first_not_of(' ', nameEnd) != std::string::npos)
                error("text after the group name");
            checkName(name, "group name");
        }
        takenNames.clear();
        for (const StringTable& t : lib.tables) {
            if (t.group == group && t.name != name)
                error("group " + groupText(group) + (t.name.empty() ? " has no name" : " is named " + t.name) +
                      " elsewhere");
            if (t.group != group && !name.empty() && t.name == name)
                error("group name " + name + " is taken by group " + groupText(t.group));
            if (t.group == group)
                for (const std::string& n : t.names)
                    if (!n.empty()) takenNames.insert(n);
        }
        lib.tables.push_back(StringTable{group, name, {}, {}});
        mode = strings;
        tree = nullptr;
    }

    // "0xIIII [name] "text"": one text of the current group.
    void parseText(const std::string& word, const std::string& rest) {
        long index = number(word, 0, 0x7FFE);
        StringTable& table = lib.tables.back();
        size_t i = 0;
        std::string name;
        if (!rest.empty() && rest[0] != '"') {
            size_t space = rest.find(' ');
            name = rest.substr(0, space);
            checkName(name, "text name");
            if (table.name.empty())
                error("a named text needs a named group: strings " + groupText(table.group) + " NAME");
            if (!takenNames.insert(name).second) error("name given twice in the group: " + name);
            i = space == std::string::npos ? rest.size() : rest.find_first_not_of(' ', space);
            if (i == std::string::npos) i = rest.size();
        }
        std::string text = quoted(rest, i);
        if (rest.find_first_not_of(' ', i) != std::string::npos) error("text after the quoted text");
        if (!name.empty() && text.empty()) error("a named text is empty: " + name);
        auto at = static_cast<size_t>(index);
        auto& texts = table.texts;
        if (at < texts.size() && !texts[at].empty()) error("index defined twice");
        if (at >= texts.size()) texts.resize(at + 1);
        texts[at] = text;
        if (!name.empty()) {
            if (at >= table.names.size()) table.names.resize(at + 1);
            table.names[at] = name;
        }
    }

    void parseLine(const std::string& s) {
        size_t indent = s.find_first_not_of(' ');
        if (indent == std::string::npos || s[indent] == '#') return;
        std::string word = s.substr(indent, s.find(' ', indent) - indent);
        size_t restAt = s.find_first_not_of(' ', indent + word.size());
        std::string rest = restAt == std::string::npos ? "" : s.substr(restAt);
        if (word == "item") return parseItem(s, indent);
        if (indent) error("only items are indented");
        if (word == "strings" || word == "resource" || word == "tree") endTree();
        if (word == "strings") {
            startStrings(rest);
        } else if (word == "resource") {
            std::string name = resourceName(rest);
            for (const Resource& r : lib.resources)
                if (r.name == name) error("resource defined twice: " + rest);
            lib.resources.push_back(Resource{name, 0, {}});
            mode = resource;
        } else if (word == "version" && mode == resource) {
            lib.resources.back().version = static_cast<uint16_t>(number(rest, 0, 0xFFFF));
        } else if (word == "tree" && mode == resource) {
            lib.resources.back().trees.emplace_back();
            tree = &lib.resources.back().trees.back();
            treeLine = line;
            stack.clear();
        } else if (mode == strings) {
            parseText(word, rest);
        } else {
            error("unexpected line");
        }
    }
};

} // namespace

void parseSource(const std::string& text, const std::string& fileName, Library& lib) {
    Parser parser{fileName, 0, lib, Parser::none, nullptr, {}, {}, 0, {}};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++parser.line;
        parser.parseLine(line);
        start = end + 1;
    }
    parser.endTree();
}

} // namespace qrc
