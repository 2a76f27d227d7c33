// The resource library reader on any bytes: a library is loaded whole or
// refused whole. Every tree and string table its directory names is looked
// up; trees are walked by their links, which must stay inside the tree, and
// every text of an item or a string table is read to its end. Where the
// resource compiler's own reader takes the same bytes too, both must give
// the same texts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/resources/reslib.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/qrc/qrcmodel.h"

namespace {

size_t touch(const char* text) { return text ? std::strlen(text) : 0; }

// Reads the data of every item below `index` (relative to root) and counts
// the items.
void walkTree(QplFormItem* root, int32_t index, int depth, int32_t& visited) {
    fuzz::check(depth <= 64 && ++visited <= 0x8000, "a loaded tree is deeper or larger than the reader allows");
    QplFormItem& item = root[index];
    switch (itemSubkind(item)) {
        case itemText:
        case itemBoxText:
        case itemEntry:
        case itemBoxEntry: {
            const auto* t = static_cast<const QplTextRecord*>(item.data);
            fuzz::check(t != nullptr, "a text item without its text record");
            touch(t->text);
            touch(t->templ);
            touch(t->validation);
            break;
        }
        case itemButton:
        case itemString:
        case itemTitle: touch(static_cast<const char*>(item.data)); break;
        case itemIcon: {
            const auto* icon = static_cast<const QplIconRecord*>(item.data);
            fuzz::check(icon != nullptr, "an icon item without its icon record");
            touch(icon->text);
            break;
        }
        default: break;
    }
    if (item.head == -1) return;
    for (int32_t child = item.head; child != index; child = root[child].next) {
        fuzz::check(child > 0 && child < 0x8000, "a link of a loaded tree leaves the tree");
        walkTree(root, child, depth + 1, visited);
    }
}

int32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
    return bytes == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

// Every entry of the directory (6 bytes of header, then 32 bytes an entry:
// name, ..., group at 26, count at 30), looked up as the program does.
void lookUpDirectory(const uint8_t* data, size_t size) {
    const int32_t n = le(data + 4, 2);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = data + 6 + 32 * static_cast<size_t>(i);
        fuzz::check(e + 32 <= data + size, "a library was loaded with a directory past its end");
        char name[11] = {};
        std::memcpy(name, e, 10);
        const int32_t count = le(e + 30, 2);
        if (std::strncmp(name, "QSTR", 10) == 0) {
            const auto group = static_cast<uint16_t>(le(e + 26, 4));
            for (int32_t k = 0; k < count; ++k) touch(findResString(makeStringId(group, static_cast<uint16_t>(k))));
            continue;
        }
        for (int32_t t = 0; t < count; ++t) {
            QplFormItem* root = getResource(name, static_cast<int16_t>(t));
            if (!root) break;
            int32_t visited = 0;
            walkTree(root, 0, 0, visited);
            releaseResource(name);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), setResLibCharHeight(16), true);
    (void)ready;
    const char* path = fuzz::writeScratchFile("QAVO.LIB", data, size);
    if (!openResLib(path)) {
        fuzz::check(findResLibEntry("RSCTEST") == nullptr, "a refused library left entries loaded");
        return 0;
    }
    qrc::Library lib;
    bool compilerReads = true;
    try {
        lib = qrc::readLibrary(std::vector<uint8_t>(data, data + size));
    } catch (const qrc::QrcError&) {
        compilerReads = false;
    }
    if (compilerReads) {
        std::vector<uint16_t> groupsSeen;
        for (const qrc::StringTable& table : lib.tables) {
            // Lookups find the first table of a group.
            if (std::find(groupsSeen.begin(), groupsSeen.end(), table.group) != groupsSeen.end()) continue;
            groupsSeen.push_back(table.group);
            for (size_t i = 0; i < table.texts.size() && i < 0x8000; ++i) {
                const char* text = findResString(makeStringId(table.group, static_cast<uint16_t>(i)));
                fuzz::check(text != nullptr && table.texts[i] == text,
                            "the library reader and the compiler read different texts");
            }
        }
    }
    lookUpDirectory(data, size);
    closeResLib();
    return 0;
}
