// Reads a binary library back into the compiler's model, for the dumper.
// Every offset and link is checked; a damaged library gives a QrcError.
#include <cstring>
#include <map>

#include "tools/qrc/qrcmodel.h"

#include "platform/os/byteorder.h"

namespace qrc {

namespace {

// The library's bytes; a read outside them throws os::ByteRangeError, which
// readLibrary reports as a damaged library.
using Span = os::ByteReader;

// Big-endian image words.
std::vector<uint16_t> readWords(const Span& r, int64_t pos, int64_t bytes) {
    // The whole range is checked before the first word is read, so a size that runs past the data
    // fails here and not halfway through the image.
    r.need(pos, bytes);
    std::vector<uint16_t> out;
    for (int64_t k = 0; k + 1 < bytes; k += 2) out.push_back(r.u16be(pos + k));
    return out;
}

// Reads one 24-byte item except for its links, which the walker in readTree follows and rebuilds.
// The type has to be read first, because dataKindOf decides from it how the data field is taken.
Item readItem(const Span& r, int64_t at) {
    Item item;
    item.type = r.u16(at + 6);
    item.flags = r.u16(at + 8);
    item.state = r.u16(at + 10);
    // Either the value itself or the position of a text or record, counted from the start of the
    // resource's data.
    int32_t spec = r.i32(at + 12);
    item.x = r.i16(at + 16);
    item.y = r.i16(at + 18);
    item.w = r.i16(at + 20);
    item.h = r.i16(at + 22);
    switch (dataKindOf(item)) {
        case DataKind::value: item.value = static_cast<uint32_t>(spec); break;
        case DataKind::string: item.text = r.text(spec); break;
        case DataKind::textRecord: {
            TextRecord& t = item.ted;
            // Three 32-bit text positions come first, then six 16-bit fields from offset 12 on.
            t.text = r.text(r.i32(spec));
            t.tmpl = r.text(r.i32(spec + 4));
            t.valid = r.text(r.i32(spec + 8));
            t.font = r.i16(spec + 12);
            t.reserved1 = r.i16(spec + 14);
            t.just = r.i16(spec + 16);
            t.colour = r.i16(spec + 18);
            t.reserved2 = r.i16(spec + 20);
            t.thick = r.i16(spec + 22);
            break;
        }
        case DataKind::icon: {
            Icon& c = item.icon;
            // The fields come before the images in this code because their width and height give
            // the image size. Rows are padded to whole 16-bit words: a width of 17 and a height of
            // 10 give 2 words, or 4 bytes, a row and 40 bytes in all.
            for (int k = 0; k < 11; ++k) c.fields[k] = r.i16(spec + 12 + 2 * k);
            int64_t bytes = static_cast<int64_t>((c.fields[5] + 15) / 16) * 2 * c.fields[6];
            c.mask = readWords(r, r.i32(spec), bytes);
            c.data = readWords(r, r.i32(spec + 4), bytes);
            c.text = r.text(r.i32(spec + 8));
            break;
        }
        case DataKind::bitmap: {
            Bitmap& b = item.bitmap;
            b.widthBytes = r.i16(spec + 4);
            b.height = r.i16(spec + 6);
            b.x = r.i16(spec + 8);
            b.y = r.i16(spec + 10);
            b.colour = r.i16(spec + 12);
            // An odd size is rounded up to whole words: 3 bytes by 3 rows are 9 bytes, read as 10.
            int64_t bytes = static_cast<int64_t>(b.widthBytes) * b.height;
            b.words = readWords(r, r.i32(spec), (bytes + 1) & ~int64_t{1});
            break;
        }
    }
    return item;
}

// Reads the tree whose root item lies at rootIndex.
Tree readTree(const Span& r, int32_t itemsAt, int32_t itemCount, int32_t rootIndex) {
    // Works in two passes: the walk collects the items in visiting order, then they are moved back
    // to their indices in the file if those leave no gaps.
    Tree tree;
    std::map<int32_t, int16_t> seen; // relative index in the file -> index in the tree
    auto itemAt = [&](int32_t rel) {
        // Links count from the root, not from the first item: with the root at 5, link 2 means
        // item 7, which lies 168 bytes after itemsAt.
        int32_t abs = rootIndex + rel;
        if (rel < 0 || abs >= itemCount) throw QrcError("tree link outside the items");
        return static_cast<int64_t>(itemsAt) + 24 * static_cast<int64_t>(abs);
    };
    struct Walker {
        const Span& r;
        Tree& tree;
        std::map<int32_t, int16_t>& seen;
        decltype(itemAt)& at;
        // Appends the item and all below it, and returns its index in the tree. An item reached
        // twice is refused, which catches cycles as well as shared children. The depth limit
        // bounds the recursion and the size limit keeps indices within int16_t.
        int16_t visit(int32_t rel, int16_t parent, int depth) {
            if (depth > 64 || seen.count(rel) || tree.items.size() > 32767) throw QrcError("tree links loop");
            int16_t index = static_cast<int16_t>(tree.items.size());
            // Entered before the children are visited, so that a link from below back to this item
            // is noticed.
            seen[rel] = index;
            int64_t pos = at(rel);
            tree.items.push_back(readItem(r, pos));
            // Every item first points back to its parent. The loop over the children overwrites
            // this with the next sibling, so only the last child keeps it; the root has -1.
            tree.items[static_cast<size_t>(index)].next = parent;
            int32_t child = r.i16(pos + 2);
            int16_t previous = -1;
            while (child != -1 && child != rel) {
                int16_t c = visit(child, index, depth + 1);
                // Taken only after the visit, which may have grown the vector and moved the items;
                // a reference from before it would dangle.
                Item& self = tree.items[static_cast<size_t>(index)];
                if (previous == -1)
                    self.head = c;
                else
                    tree.items[static_cast<size_t>(previous)].next = c;
                // The tail is the last child visited so far; the one stored in the file is not
                // read.
                self.tail = c;
                previous = c;
                // The next link is the first field of an item. The visit has already checked that
                // this child lies inside the items.
                child = r.i16(at(child));
            }
            return index;
        }
    } walker{r, tree, seen, itemAt};
    walker.visit(0, -1, 0);
    // Trees whose items fill the indices from the root on keep those indices
    // (a menu tree's indices are command ids); others are numbered in walk order.
    size_t n = tree.items.size();
    std::vector<int16_t> placed(n, -1);
    for (const auto& [rel, index] : seen) {
        // The n relative indices are distinct, so when all are below n they are exactly 0 to n-1
        // and every slot is filled once. Indices 0, 2, 1 are put back in place; 0, 1, 5 leave the
        // tree in walk order.
        if (rel >= static_cast<int32_t>(n)) return tree;
        placed[static_cast<size_t>(index)] = static_cast<int16_t>(rel);
    }
    // Turns a walk index into a file index and leaves -1 as it is.
    auto map = [&](int16_t link) { return link < 0 ? link : placed[static_cast<size_t>(link)]; };
    Tree kept;
    kept.items.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Item item = std::move(tree.items[i]);
        item.next = map(item.next);
        item.head = map(item.head);
        item.tail = map(item.tail);
        kept.items[static_cast<size_t>(placed[i])] = std::move(item);
    }
    return kept;
}

// All positions count from the start of the resource, which r covers alone.
Resource readResource(const std::string& name, Span r) {
    Resource res;
    res.name = name;
    res.version = r.u16(0);
    int32_t itemsAt = r.u16(2), treesAt = r.u16(18);
    int32_t itemCount = r.i16(20), treeCount = r.i16(22);
    if (itemCount < 0 || treeCount < 0) throw QrcError("negative counts in " + name);
    for (int32_t t = 0; t < treeCount; ++t) {
        int32_t rootAt = r.i32(treesAt + 4 * t);
        // A root must lie on an item boundary: with items at 36, a root at 84 is item 2. An index
        // beyond the item count is caught when readTree looks up the root.
        if (rootAt < itemsAt || (rootAt - itemsAt) % 24) throw QrcError("bad tree index in " + name);
        res.trees.push_back(readTree(r, itemsAt, itemCount, (rootAt - itemsAt) / 24));
    }
    return res;
}

} // namespace

namespace {

// The header takes 6 bytes and each directory entry 32, with the data behind them: for two entries
// it starts at 70, and entry offsets count from there.
Library readEntries(const std::vector<uint8_t>& bytes) {
    Span file(bytes.data(), bytes.size());
    Library lib;
    int16_t n = file.i16(4);
    if (n < 0) throw QrcError("negative entry count");
    int64_t dataStart = 6 + 32 * static_cast<int64_t>(n);
    // Checks the whole directory at once. The memcpy of the name below works on the raw pointer
    // and relies on this.
    file.need(6, 32 * static_cast<int64_t>(n));
    for (int i = 0; i < n; ++i) {
        int64_t at = 6 + 32 * static_cast<int64_t>(i);
        // One byte longer than the field, so the name is ended even when all 10 bytes are used.
        char name[11] = {};
        std::memcpy(name, file.data + at, 10);
        int32_t size = file.i32(at + 18), offset = file.i32(at + 22), group = file.i32(at + 26);
        int16_t count = file.i16(at + 30);
        file.need(dataStart + offset, size);
        // Limits the reads of this entry to its own bytes and makes its inner offsets relative to
        // them.
        Span data = file.part(dataStart + offset, size);
        if (std::strcmp(name, "QSTR") == 0) {
            StringTable t;
            t.group = static_cast<uint16_t>(group);
            if (count < 0) throw QrcError("negative string count");
            // A table of count 32-bit offsets stands before the texts, and the offsets count from
            // its end: with 3 texts, offset 5 means byte 17 of the entry.
            for (int k = 0; k < count; ++k)
                t.texts.push_back(data.text(4 * static_cast<int64_t>(count) + data.i32(4 * k)));
            lib.tables.push_back(std::move(t));
        } else {
            // The compiler writes names of 1 to 9 bytes, ended in their field
            // of 10, and never two resources of one name (a loader would only
            // ever find the first of them).
            if (name[0] == '\0' || name[9] != '\0') throw QrcError("bad resource name in the directory");
            for (const Resource& r : lib.resources)
                if (r.name == name) throw QrcError(std::string("resource named twice: ") + name);
            lib.resources.push_back(readResource(name, data));
        }
    }
    return lib;
}

} // namespace

// Turns a read outside the bytes into a QrcError, so callers have one type to catch; the more
// exact messages of the checks above pass through unchanged.
Library readLibrary(const std::vector<uint8_t>& bytes) {
    try {
        return readEntries(bytes);
    } catch (const os::ByteRangeError&) {
        throw QrcError("library is damaged");
    }
}

} // namespace qrc
