// The names of texts: the header of text identifiers that the code includes,
// and the names a dump takes back from the sources.
#include <cstdio>
#include <map>

#include "tools/qrc/qrcmodel.h"

namespace qrc {

namespace {

// Handles the names of texts, which a binary library lacks. takeNames copies them from parsed
// sources into a library read back, pairing the tables of a group by their order of appearance.
// writeIdHeader turns the names into constants, one namespace per table, and passes over tables
// without named texts.
bool hasNames(const StringTable& t) {
    for (const std::string& n : t.names)
        if (!n.empty()) return true;
    return false;
}

} // namespace

void takeNames(Library& lib, const Library& named) {
    // Holds pointers into named.tables, which must stay unchanged while they are used.
    std::map<uint16_t, std::vector<const StringTable*>> sections;
    for (const StringTable& t : named.tables) sections[t.group].push_back(&t);
    std::map<uint16_t, size_t> seen;
    for (StringTable& t : lib.tables) {
        // Gives 0 for the first table of a group, 1 for the second, and so on. A table without a
        // partner in the sources is left as it is.
        size_t k = seen[t.group]++;
        auto it = sections.find(t.group);
        if (it == sections.end() || k >= it->second.size()) continue;
        const StringTable& source = *it->second[k];
        t.name = source.name;
        // Sized by the texts of lib, so indexes that the sources do not reach keep an empty name.
        t.names.assign(t.texts.size(), std::string());
        for (size_t i = 0; i < t.texts.size() && i < source.names.size(); ++i)
            if (!t.texts[i].empty()) t.names[i] = source.names[i];
    }
}

std::string writeIdHeader(const Library& lib) {
    std::string out = "// The identifiers of the texts of the resource library that the code\n"
                      "// names, as ids::<group>::<text>. Written by qrc from the sources in\n"
                      "// resources/ at build time: change those, not this file.\n"
                      "#pragma once\n"
                      "#include \"framework/base/stringid.h\"\n"
                      "\n"
                      "namespace ids {\n";
    for (const StringTable& t : lib.tables) {
        if (!hasNames(t)) continue;
        if (t.name.empty()) throw QrcError("group " + formatHex(t.group, 4) + " has named texts but no name");
        out += "\n// strings " + formatHex(t.group, 4) + "\nnamespace " + t.name + " {\n";
        for (size_t i = 0; i < t.names.size(); ++i) {
            if (t.names[i].empty()) continue;
            // The group fills the upper 16 bits and the index the lower: group 0x0012, index 3
            // gives 0x00120003.
            uint32_t id = (static_cast<uint32_t>(t.group) << 16) | static_cast<uint32_t>(i);
            out += "inline constexpr StringId " + t.names[i] + " = " + formatHex(id, 8) + ";\n";
        }
        out += "} // namespace " + t.name + "\n";
    }
    out += "\n} // namespace ids\n";
    return out;
}

} // namespace qrc
