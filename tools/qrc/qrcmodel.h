// The content of a resource library as the compiler sees it: string tables
// and template resources with their trees, before any layout in bytes.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrc {

// A source or library that cannot be compiled or read; the message names the
// place.
struct QrcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text record of subkinds 21, 22, 29 and 30. Texts are code page 850 bytes.
struct TextRecord {
    std::string text, tmpl, valid;
    int16_t font = 0, reserved1 = 0, just = 0, colour = 0, reserved2 = 0, thick = 0;
};

// Icon record of subkind 31: mask and data image words, a text and eleven
// placement fields.
struct Icon {
    std::vector<uint16_t> mask, data;
    std::string text;
    int16_t fields[11] = {};
};

// Bitmap record of subkind 23.
struct Bitmap {
    std::vector<uint16_t> words;
    int16_t widthBytes = 0, height = 0, x = 0, y = 0, colour = 0;
};

// One tree item; links are relative to the tree's root (item 0).
struct Item {
    int16_t next = -1, head = -1, tail = -1;
    uint16_t type = 0, flags = 0, state = 0;
    uint32_t value = 0; // data of subkinds without a record or string
    std::string text;   // subkinds 26, 28, 32
    TextRecord ted;
    Icon icon;
    Bitmap bitmap;
    int16_t x = 0, y = 0, w = 0, h = 0;
};

// What an item's data field holds, by its subkind.
enum class DataKind { value, textRecord, bitmap, string, icon };
DataKind dataKindOf(const Item& item);

struct Tree {
    std::vector<Item> items; // depth-first order, root first
};

struct Resource {
    std::string name;
    uint16_t version = 0;
    std::vector<Tree> trees;
};

// A string group. The library holds only the texts; the names (of the group,
// and of the texts that the code refers to) live in the sources and in the
// header of text identifiers written from them.
struct StringTable {
    uint16_t group = 0;
    std::string name;               // namespace of the group's names; empty when it has none
    std::vector<std::string> texts; // by index; empty where not defined
    std::vector<std::string> names; // by index; empty where the text has no name (may be shorter)
};

struct Library {
    std::vector<StringTable> tables;
    std::vector<Resource> resources;
};

// Parses one source file into lib (a file may add string tables and
// resources). Throws QrcError naming file and line.
void parseSource(const std::string& text, const std::string& fileName, Library& lib);
// Lays the library out in the binary format. Throws QrcError when something
// does not fit its field.
std::vector<uint8_t> writeLibrary(const Library& lib);
// Reads a binary library back (offsets and links checked). Throws QrcError.
Library readLibrary(const std::vector<uint8_t>& bytes);
// The library as source text, which parseSource reads back to the same bytes
// (and, with the names of takeNames, to the same header of identifiers).
std::string dumpLibrary(const Library& lib);
// Gives the string tables of lib (read from a binary library, which holds no
// names) the group and text names of the same tables in named (parsed from
// the sources): the k-th table of a group takes the names of the k-th table
// of that group, at the indexes where lib has a text.
void takeNames(Library& lib, const Library& named);
// The C++ header that declares every named text as
// `ids::<group name>::<text name>`, a constexpr StringId.
std::string writeIdHeader(const Library& lib);

// A code page 850 text as a quoted source string (UTF-8, escapes for control
// bytes, quotes and backslashes).
std::string quoteText(const std::string& cp850);

// A number as 0x and `digits` upper-case hexadecimal digits.
std::string formatHex(uint32_t v, int digits);

} // namespace qrc
