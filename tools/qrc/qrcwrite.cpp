// Lays a library out in the binary format: a directory of 32-byte entries,
// then the data of every entry. A template resource is laid out as: header,
// items, text records, icon records, bitmap records, tree index, the (empty)
// first byte area, the strings, then the image words of bitmaps and of icons
// (big-endian).
#include "tools/qrc/qrcmodel.h"

#include "platform/os/byteorder.h"

namespace qrc {

namespace {

// Little-endian values, as the library holds them, unless said otherwise.
struct Writer {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void i16(int32_t v) { os::putLe16(bytes, static_cast<uint16_t>(v)); }
    void i32(int64_t v) { os::putLe32(bytes, static_cast<uint32_t>(v)); }
    void be16(uint16_t v) { os::putBe16(bytes, v); }
    void text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        u8(0);
    }
    void append(const Writer& other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }
    int64_t size() const { return static_cast<int64_t>(bytes.size()); }
};

std::vector<uint8_t> writeStringTable(const StringTable& t) {
    Writer w;
    int64_t offset = 0;
    for (const std::string& s : t.texts) {
        w.i32(offset);
        offset += static_cast<int64_t>(s.size()) + 1;
    }
    for (const std::string& s : t.texts) w.text(s);
    return w.bytes;
}

// Offsets of everything the items point to, assigned in a first pass.
struct Layout {
    int32_t items = 36, texts = 0, icons = 0, bitmaps = 0, trees = 0, bytes1 = 0, bytes2 = 0, image1 = 0, image2 = 0,
            total = 0;
    int32_t itemCount = 0, textCount = 0, iconCount = 0, bitmapCount = 0;
};

// Where an item's strings and image words lie: strings from the second byte
// area on, image words from the start of their image area.
struct Refs {
    int32_t text = 0, tmpl = 0, valid = 0, mask = 0, data = 0;
};

// The strings and the two image areas of a resource, with each item's place
// in them, in item order.
struct ResourceAreas {
    Writer strings, image1, image2;
    std::vector<Refs> refs;
};

// Counts the items and records and places the tables after the header.
Layout planTables(const Resource& r) {
    Layout l;
    for (const Tree& t : r.trees) {
        for (const Item& item : t.items) {
            ++l.itemCount;
            switch (dataKindOf(item)) {
                case DataKind::textRecord: ++l.textCount; break;
                case DataKind::icon: ++l.iconCount; break;
                case DataKind::bitmap: ++l.bitmapCount; break;
                default: break;
            }
        }
    }
    l.texts = l.items + 24 * l.itemCount;
    l.icons = l.texts + 28 * l.textCount;
    l.bitmaps = l.icons + 34 * l.iconCount;
    l.trees = l.bitmaps + 14 * l.bitmapCount;
    l.bytes1 = l.trees + 4 * static_cast<int32_t>(r.trees.size());
    l.bytes2 = l.bytes1;
    return l;
}

Refs addItemData(ResourceAreas& a, const Layout& l, const Item& item) {
    auto addString = [&](const std::string& s) {
        int32_t at = l.bytes2 + static_cast<int32_t>(a.strings.size());
        a.strings.text(s);
        return at;
    };
    Refs ref;
    switch (dataKindOf(item)) {
        case DataKind::string: ref.text = addString(item.text); break;
        case DataKind::textRecord:
            ref.text = addString(item.ted.text);
            ref.tmpl = addString(item.ted.tmpl);
            ref.valid = addString(item.ted.valid);
            break;
        case DataKind::icon:
            ref.text = addString(item.icon.text);
            ref.mask = static_cast<int32_t>(a.image2.size());
            for (uint16_t v : item.icon.mask) a.image2.be16(v);
            ref.data = static_cast<int32_t>(a.image2.size());
            for (uint16_t v : item.icon.data) a.image2.be16(v);
            break;
        case DataKind::bitmap:
            ref.data = static_cast<int32_t>(a.image1.size());
            for (uint16_t v : item.bitmap.words) a.image1.be16(v);
            break;
        default: break;
    }
    return ref;
}

// Lays out the strings and image words and places the areas after the
// tables; throws when the resource outgrows the format.
ResourceAreas planAreas(const Resource& r, Layout& l) {
    ResourceAreas a;
    for (const Tree& t : r.trees)
        for (const Item& item : t.items) a.refs.push_back(addItemData(a, l, item));
    if (a.strings.size() & 1) a.strings.u8(0);
    l.image1 = l.bytes2 + static_cast<int32_t>(a.strings.size());
    l.image2 = l.image1 + static_cast<int32_t>(a.image1.size());
    l.total = l.image2 + static_cast<int32_t>(a.image2.size());
    if (l.total > 65534) throw QrcError("resource " + r.name + " is larger than 65534 bytes");
    if (l.itemCount > 32767) throw QrcError("resource " + r.name + " has too many items");
    return a;
}

void writeHeader(Writer& w, const Resource& r, const Layout& l) {
    const int32_t header[18] = {
        r.version,   l.items,     l.texts,       l.icons, l.bitmaps,   l.bytes1,
        l.bytes2,    l.image1,    l.image2,      l.trees, l.itemCount, static_cast<int32_t>(r.trees.size()),
        l.textCount, l.iconCount, l.bitmapCount, 0,       0,           l.total};
    for (int32_t v : header) w.i16(v);
}

// The items of every tree; the records they point to follow in item order.
// Returns the offsets of the tree roots.
std::vector<int32_t> writeItems(Writer& w, const Resource& r, const Layout& l, const ResourceAreas& a) {
    int32_t text = 0, icon = 0, bitmap = 0;
    std::vector<int32_t> treeRoots;
    int32_t index = 0;
    for (const Tree& t : r.trees) {
        treeRoots.push_back(l.items + 24 * index);
        for (const Item& item : t.items) {
            w.i16(item.next);
            w.i16(item.head);
            w.i16(item.tail);
            w.i16(item.type);
            w.i16(item.flags);
            w.i16(item.state);
            switch (dataKindOf(item)) {
                case DataKind::value: w.i32(item.value); break;
                case DataKind::string: w.i32(a.refs[static_cast<size_t>(index)].text); break;
                case DataKind::textRecord: w.i32(l.texts + 28 * text++); break;
                case DataKind::icon: w.i32(l.icons + 34 * icon++); break;
                case DataKind::bitmap: w.i32(l.bitmaps + 14 * bitmap++); break;
            }
            w.i16(item.x);
            w.i16(item.y);
            w.i16(item.w);
            w.i16(item.h);
            ++index;
        }
    }
    return treeRoots;
}

// Calls `write(item, refs)` for every item of data kind `kind`, in item order.
template <typename Write>
void forEachItemOf(const Resource& r, const ResourceAreas& a, DataKind kind, Write write) {
    size_t index = 0;
    for (const Tree& t : r.trees) {
        for (const Item& item : t.items) {
            const Refs& ref = a.refs[index++];
            if (dataKindOf(item) == kind) write(item, ref);
        }
    }
}

void writeRecords(Writer& w, const Resource& r, const Layout& l, const ResourceAreas& a) {
    forEachItemOf(r, a, DataKind::textRecord, [&](const Item& item, const Refs& ref) {
        const TextRecord& ted = item.ted;
        w.i32(ref.text);
        w.i32(ref.tmpl);
        w.i32(ref.valid);
        for (int16_t v : {ted.font, ted.reserved1, ted.just, ted.colour, ted.reserved2, ted.thick}) w.i16(v);
        w.i16(static_cast<int32_t>(ted.text.size()) + 1);
        w.i16(static_cast<int32_t>(ted.tmpl.size()) + 1);
    });
    forEachItemOf(r, a, DataKind::icon, [&](const Item& item, const Refs& ref) {
        w.i32(l.image2 + ref.mask);
        w.i32(l.image2 + ref.data);
        w.i32(ref.text);
        for (int16_t v : item.icon.fields) w.i16(v);
    });
    forEachItemOf(r, a, DataKind::bitmap, [&](const Item& item, const Refs& ref) {
        const Bitmap& b = item.bitmap;
        w.i32(l.image1 + ref.data);
        for (int16_t v : {b.widthBytes, b.height, b.x, b.y, b.colour}) w.i16(v);
    });
}

std::vector<uint8_t> writeResource(const Resource& r) {
    Layout l = planTables(r);
    const ResourceAreas a = planAreas(r, l);
    Writer w;
    writeHeader(w, r, l);
    const std::vector<int32_t> treeRoots = writeItems(w, r, l, a);
    writeRecords(w, r, l, a);
    for (int32_t root : treeRoots) w.i32(root);
    w.append(a.strings);
    w.append(a.image1);
    w.append(a.image2);
    return w.bytes;
}

} // namespace

std::vector<uint8_t> writeLibrary(const Library& lib) {
    struct Entry {
        std::string name;
        int32_t group;
        int32_t count;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> entries;
    for (const StringTable& t : lib.tables) {
        if (t.texts.size() > 32767) throw QrcError("string group has too many texts");
        entries.push_back({"QSTR", t.group, static_cast<int32_t>(t.texts.size()), writeStringTable(t)});
    }
    for (const Resource& r : lib.resources)
        entries.push_back({r.name, 0, static_cast<int32_t>(r.trees.size()), writeResource(r)});
    if (entries.size() > 32767) throw QrcError("too many entries");

    Writer w;
    w.i32(0);
    w.i16(static_cast<int32_t>(entries.size()));
    int64_t offset = 0;
    for (const Entry& e : entries) {
        for (size_t k = 0; k < 10; ++k) w.u8(k < e.name.size() ? static_cast<uint8_t>(e.name[k]) : 0);
        w.i16(0);
        w.i16(0);
        w.i32(0);
        w.i32(static_cast<int64_t>(e.data.size()));
        w.i32(offset);
        w.i32(e.group);
        w.i16(e.count);
        offset += static_cast<int64_t>(e.data.size());
    }
    if (offset > 0x7FFFFFFF) throw QrcError("library too large");
    for (const Entry& e : entries) w.bytes.insert(w.bytes.end(), e.data.begin(), e.data.end());
    return w.bytes;
}

} // namespace qrc
