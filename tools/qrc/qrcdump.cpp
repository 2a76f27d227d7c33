// Prints a library as source text in the compiler's own format.
#include <cstdio>

#include "tools/qrc/qrcmodel.h"

namespace qrc {

// Writes a library model as source text, string tables first and resources after them. Each tree
// is printed from item 0 down the head and next links, one line per item, indented by depth.
// Before that, isDepthFirst compares this walk with the stored indices; where they differ, each
// item line also carries its index. A list of children ends at -1 or at a link back to the parent,
// and both walks must stop at either. Most fields are left out when they hold their default.
std::string formatHex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

namespace {

// The low byte is a count of cells, the high byte a signed pixel offset: 0x0305 gives "5+3",
// 0xFE0A gives "10-2" and 0x0005 just "5". Only the plus is added by hand, as to_string brings the
// minus itself.
std::string coordinate(int16_t v) {
    int cells = static_cast<uint8_t>(v & 0xFF);
    int pixels = static_cast<int8_t>(static_cast<uint16_t>(v) >> 8);
    std::string s = std::to_string(cells);
    if (pixels > 0) {
        s += '+';
        s += std::to_string(pixels);
    }
    if (pixels < 0) s += std::to_string(pixels);
    return s;
}

// Four digits for each word and no separators, so leading zeros must stay: 0x00FF and 0x1234 give
// "00FF1234".
std::string words(const std::vector<uint16_t>& ws) {
    std::string s;
    char buf[8];
    for (uint16_t w : ws) {
        std::snprintf(buf, sizeof buf, "%04X", w);
        s += buf;
    }
    return s;
}

// Whether the tree's indices follow the depth-first order of its items.
bool isDepthFirst(const Tree& tree, int16_t index, int& order) {
    // order is shared by the whole recursion and counts the items visited so far. A root 0 with
    // children 1 and 3, where 1 has the child 2, passes; a root whose first child is 2 fails at
    // once.
    if (index != order++) return false;
    const Item& item = tree.items[static_cast<size_t>(index)];
    for (int16_t child = item.head; child != -1 && child != index; child = tree.items[static_cast<size_t>(child)].next)
        if (!isDepthFirst(tree, child, order)) return false;
    return true;
}

// Items of a tree that is not in depth-first order are written with their
// at= indices.
void dumpItem(std::string& out, const Tree& tree, int16_t index, int depth, bool placed) {
    const Item& item = tree.items[static_cast<size_t>(index)];
    out += std::string(static_cast<size_t>(2 * depth), ' ') + "item";
    if (placed) out += " at=" + std::to_string(index);
    // The type packs the kind into its high byte and the subkind into its low one: 0x0115 is
    // written as kind=1 sub=21.
    out += " kind=" + std::to_string(item.type >> 8) + " sub=" + std::to_string(item.type & 0xFF);
    if (item.flags) out += " flags=" + formatHex(item.flags, 4);
    if (item.state) out += " state=" + formatHex(item.state, 4);
    out += " x=" + coordinate(item.x) + " y=" + coordinate(item.y) + " w=" + coordinate(item.w) +
           " h=" + coordinate(item.h);
    // Writes a field only when it differs from its default.
    auto field = [&](const char* key, int v, int def = 0) {
        if (v != def) out += std::string(" ") + key + "=" + std::to_string(v);
    };
    // Only the data that belongs to the item's subkind is written.
    switch (dataKindOf(item)) {
        case DataKind::value:
            if (item.value) out += " value=" + formatHex(item.value, 1);
            break;
        case DataKind::string: out += " text=" + quoteText(item.text); break;
        case DataKind::textRecord:
            out += " text=" + quoteText(item.ted.text);
            if (!item.ted.tmpl.empty()) out += " tmpl=" + quoteText(item.ted.tmpl);
            if (!item.ted.valid.empty()) out += " valid=" + quoteText(item.ted.valid);
            // The default here is 3, not 0, so a font of 0 is written out.
            field("font", item.ted.font, 3);
            field("just", item.ted.just);
            field("colour", item.ted.colour);
            field("thick", item.ted.thick);
            field("res1", item.ted.reserved1);
            field("res2", item.ted.reserved2);
            break;
        case DataKind::bitmap:
            if (!item.bitmap.words.empty()) out += " bits=" + words(item.bitmap.words);
            field("wbytes", item.bitmap.widthBytes);
            field("height", item.bitmap.height);
            field("bx", item.bitmap.x);
            field("by", item.bitmap.y);
            field("bcolour", item.bitmap.colour);
            break;
        case DataKind::icon: {
            if (!item.icon.mask.empty()) out += " mask=" + words(item.icon.mask);
            if (!item.icon.data.empty()) out += " data=" + words(item.icon.data);
            out += " text=" + quoteText(item.icon.text);
            // The order must match Icon::fields. Positions 5 and 6, iw and ih, are the ones
            // readItem computes the size of the images from.
            static const char* const keys[11] = {"ichar", "charx", "chary", "ix", "iy", "iw",
                                                 "ih",    "tx",    "ty",    "tw", "th"};
            for (int k = 0; k < 11; ++k) field(keys[k], item.icon.fields[k]);
            break;
        }
    }
    out += "\n";
    for (int16_t child = item.head; child != -1 && child != index; child = tree.items[static_cast<size_t>(child)].next)
        dumpItem(out, tree, child, depth + 1, placed);
}

// A resource name as the source writes it: as it stands when it is plain
// printable ASCII, else quoted, so that blanks and other bytes survive.
std::string resourceName(const std::string& name) {
    // A leading quote forces quoting, so that the name is not taken for a quoted one. Bytes from
    // 0x80 up fail one of the two comparisons whether char is signed or not.
    bool plain = !name.empty() && name[0] != '"';
    for (char c : name) plain = plain && c > ' ' && c < 0x7F;
    return plain ? name : quoteText(name);
}

} // namespace

std::string dumpLibrary(const Library& lib) {
    std::string out;
    for (const StringTable& t : lib.tables) {
        out += "strings " + formatHex(t.group, 4) + (t.name.empty() ? "" : " " + t.name) + "\n";
        // Undefined indexes are empty texts; the last index is written even
        // when empty, so that the table keeps its length.
        for (size_t i = 0; i < t.texts.size(); ++i) {
            // The texts "A", "", "" give lines for 0 and 2 only.
            if (t.texts[i].empty() && i + 1 != t.texts.size()) continue;
            out += formatHex(static_cast<uint32_t>(i), 4);
            // names may be shorter than texts, hence the check of the index.
            if (i < t.names.size() && !t.names[i].empty()) out += " " + t.names[i];
            out += ' ';
            out += quoteText(t.texts[i]);
            out += '\n';
        }
        out += "\n";
    }
    for (const Resource& r : lib.resources) {
        out += "resource " + resourceName(r.name) + "\n";
        if (r.version) out += "version " + std::to_string(r.version) + "\n";
        for (const Tree& t : r.trees) {
            out += "tree\n";
            // Counted afresh for each tree. A tree without items gives only its "tree" line, since
            // there is no item 0 to start from.
            int order = 0;
            if (!t.items.empty()) dumpItem(out, t, 0, 0, !isDepthFirst(t, 0, order));
        }
        out += "\n";
    }
    return out;
}

} // namespace qrc
