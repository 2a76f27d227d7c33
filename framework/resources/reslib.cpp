// The resource library reader. The file is read whole into memory and every
// count, offset and tree link is checked against the data before anything is
// used, so a damaged or truncated library is refused as a whole instead of
// being followed into the void.
#include "framework/resources/reslib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/base/memory.h"
#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "framework/resources/systemvalues.h"
#include "platform/os/byteorder.h"
#include "resources/stringids.h"

namespace {

constexpr const char* kDefectiveText = "The lib file is either missing or defective.";
constexpr const char* kOutOfMemoryText = "Out of memory!";

// Record sizes in the file. They differ from sizeof of the structs, whose pointers may be wider
// than the file's 32-bit offsets, so records are read field by field.
constexpr int kHeaderSize = 36;
constexpr int kItemSize = 24;
constexpr int kTextRecordSize = 28;
constexpr int kIconRecordSize = 34;
constexpr int kBitmapRecordSize = 14;
constexpr int kDirectoryEntrySize = 32;

// Thrown inside the loader; caught at the entry points, which report once.
struct ResLibError {
    const char* text;
};

[[noreturn]] void fail(const char* text = kDefectiveText) { throw ResLibError{text}; }

// Little-endian reads from the file's bytes, every access bounds-checked; a
// read outside throws os::ByteRangeError, reported as a defective library.
using ByteSpan = os::ByteReader;

// The directory owns the loaded resources and string tables. Pointers given out by getResource and
// findResString stay valid until closeResLib or the next successful openResLib.
struct Library {
    bool open = false;
    std::string path;
    std::vector<ResLibEntry> directory;
    int32_t dataStart = 0;
};

// Global: the process opens one resource library, read by every layer above.
Library library;
// Global: the dialog font's row height the templates are scaled by, one for
// the program; 0 takes the system's.
int16_t configuredCharHeight = 0;

// Pixels per character row of the dialog font: the system's height of 8
// dialog units unless a test chose another.
int16_t dialogCharHeight() {
    if (configuredCharHeight > 0) return configuredCharHeight;
    return static_cast<int16_t>(getSystemMetric(2));
}

// Reads the whole file through a stream; false when it cannot be opened or read.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    StreamFile stream{};
    if (!openStream(&stream, path.c_str(), 'r')) return false;
    // The position after seeking to the end is the file size. An empty file is refused, and the
    // stream is closed on success and failure alike once it was opened.
    bool ok = seekStream(&stream, 2, 0) != 0;
    int32_t size = ok ? tellStream(&stream) : -1;
    ok = size > 0 && seekStream(&stream, 0, 0);
    if (ok) {
        out.assign(static_cast<size_t>(size), 0);
        ok = readBytes(&stream, out.data(), size) != 0;
    }
    closeStream(&stream);
    return ok;
}

// Names count for ten characters at most, the width of the directory field; longer names that
// agree in the first ten are the same name.
bool sameName(const char* a, const char* b) { return std::strncmp(a, b, 10) == 0; }

bool isStringTable(const ResLibEntry& e) { return sameName(e.name, "QSTR"); }

} // namespace

// A loaded template resource. The bytes after the header are kept as 16-bit
// words so that the image areas can be addressed as words; strings point into
// the same storage. Item and record arrays are separate because their fields
// hold pointers.
struct ResourceData {
    // Pointers run between these vectors: roots into items, items into the record vectors, records
    // into words. None of them may be resized once something points into it.
    std::vector<uint16_t> words;
    std::vector<QplFormItem> items;
    std::vector<QplTextRecord> texts;
    std::vector<QplIconRecord> icons;
    std::vector<QplBitmapRecord> bitmaps;
    std::vector<QplFormItem*> roots;
    // Run-time item records, each vector sized once so that pointers stay.
    std::vector<QplEntryData> entries;
    std::vector<QplSpinData> spins;
    std::vector<QplUserItemData> users;
    std::vector<QplNotebookData> notebooks;
    std::vector<QplControlData> controls;
    std::vector<QplImageData> images;

    ResourceData() = default;
    // A copy would point into the original's storage and free the entry texts and page arrays a
    // second time.
    ResourceData(const ResourceData&) = delete;
    ResourceData& operator=(const ResourceData&) = delete;
    ~ResourceData() {
        for (QplEntryData& e : entries) freeMem(e.text);
        for (QplNotebookData& n : notebooks) freeArray(&n.pages);
    }
    // Offsets count from the start of the resource, but the header is not stored, so offset 36 is
    // the first byte of words.
    char* bytesAt(int32_t offset) { return reinterpret_cast<char*>(words.data()) + (offset - kHeaderSize); }
};

void ResourceDataDeleter::operator()(ResourceData* data) const { delete data; }

namespace {

// The header words of a template resource.
struct ResHeader {
    // Offsets are read as unsigned words and reach up to 65535. Counts are signed, so a word of
    // 0xFFFF becomes -1 and is refused by checkTable.
    uint16_t w[18];
    int32_t itemsAt() const { return w[1]; }
    int32_t textsAt() const { return w[2]; }
    int32_t iconsAt() const { return w[3]; }
    int32_t bitmapsAt() const { return w[4]; }
    int32_t bytes1At() const { return w[5]; }
    int32_t bytes2At() const { return w[6]; }
    int32_t image1At() const { return w[7]; }
    int32_t image2At() const { return w[8]; }
    int32_t treesAt() const { return w[9]; }
    int32_t itemCount() const { return static_cast<int16_t>(w[10]); }
    int32_t treeCount() const { return static_cast<int16_t>(w[11]); }
    int32_t textCount() const { return static_cast<int16_t>(w[12]); }
    int32_t iconCount() const { return static_cast<int16_t>(w[13]); }
    int32_t bitmapCount() const { return static_cast<int16_t>(w[14]); }
    int32_t total() const { return w[17]; }
};

// Checks that a table of count records of recordSize bytes at offset lies in
// the resource.
void checkTable(const ResHeader& h, int32_t at, int32_t count, int32_t recordSize) {
    if (count < 0 || at < kHeaderSize) fail();
    // Computed in 64 bits so that a large count cannot wrap round and pass. An empty table may lie
    // right at the end of the resource.
    if (static_cast<int64_t>(at) + static_cast<int64_t>(count) * recordSize > h.total()) fail();
}

// A string at offset: inside the resource and terminated before its end.
char* resolveString(ResourceData& r, const ResHeader& h, int32_t offset) {
    // The offset is checked first because the search for the terminator relies on at least one
    // byte being left. Later code can then use strlen and strcpy on the result.
    if (offset < kHeaderSize || offset >= h.total()) fail();
    const char* start = r.bytesAt(offset);
    if (!std::memchr(start, 0, static_cast<size_t>(h.total() - offset))) fail();
    return r.bytesAt(offset);
}

// Image words at offset: word-aligned, byteCount bytes inside the resource.
uint16_t* resolveWords(ResourceData& r, const ResHeader& h, int32_t offset, int64_t byteCount) {
    // The stored body begins at the even offset 36, so an even offset falls on a whole element of
    // words. An area of zero bytes may start at the very end.
    if (offset < kHeaderSize || (offset & 1) || byteCount < 0 || offset + byteCount > h.total()) fail();
    return reinterpret_cast<uint16_t*>(r.bytesAt(offset));
}

// Index of the record at offset in a table, which must hit a record exactly.
int32_t recordIndex(int32_t offset, int32_t at, int32_t count, int32_t recordSize) {
    // With a table at 36 and records of 28 bytes, offset 92 gives 56 and so index 2; a table of
    // only two records refuses it, as it would refuse offset 93.
    int64_t rel = static_cast<int64_t>(offset) - at;
    if (rel < 0 || rel % recordSize != 0 || rel / recordSize >= count) fail();
    return static_cast<int32_t>(rel / recordSize);
}

// Walks the tree below item `index` (absolute); links are relative to root.
// Every link must stay inside the items, each item is visited once, and every
// sibling chain must come back to its parent.
void checkTree(const ResourceData& r, int32_t root, int32_t index, std::vector<char>& seen, int depth) {
    // Limits the recursion, so a deeply nested library fails cleanly instead of exhausting the
    // stack.
    if (depth > 64) fail();
    const QplFormItem& item = r.items[static_cast<size_t>(index)];
    // A leaf must have both links at -1; a tail without a head is refused.
    if (item.head == -1) {
        if (item.tail != -1) fail();
        return;
    }
    int32_t count = static_cast<int32_t>(r.items.size());
    int32_t parentRel = index - root;
    int32_t childRel = item.head;
    int32_t last = -1;
    // The last child's next holds the parent's index, which ends the loop. The seen marks stop a
    // chain that runs in a circle, since an item met twice fails. The caller must have marked the
    // root already.
    while (childRel != parentRel) {
        int32_t child = root + childRel;
        if (childRel < 0 || child >= count || seen[static_cast<size_t>(child)]) fail();
        seen[static_cast<size_t>(child)] = 1;
        checkTree(r, root, child, seen, depth + 1);
        last = childRel;
        childRel = r.items[static_cast<size_t>(child)].next;
    }
    // The stored tail must name the child the chain really ended with.
    if (item.tail != last) fail();
}

// Replaces the data of the item kinds that change at run time by a pointer to their own record.
// The first pass counts, the second hands out records, and both must sort items by the same rules
// or the indices run past the vectors. The kind is tested before the subkind, so a spin button of
// subkind 29 gets spin data and no entry buffer.
void allocateRunTimeData(ResourceData& r) {
    size_t entries = 0, spins = 0, users = 0, notebooks = 0, controls = 0, images = 0;
    for (const QplFormItem& item : r.items) {
        switch (itemKind(item)) {
            case itemKindUser: ++users; continue;
            case itemKindNotebook: ++notebooks; continue;
            case itemKindSpin: ++spins; continue;
            case itemKindControl: ++controls; continue;
            default: break;
        }
        int sub = itemSubkind(item);
        if (sub == itemEntry || sub == itemBoxEntry)
            ++entries;
        else if (sub == itemImage)
            ++images;
    }
    // Sized once, before an address is taken; growing a vector later would move its records away
    // from the items. The new elements start zeroed.
    r.entries.resize(entries);
    r.spins.resize(spins);
    r.users.resize(users);
    r.notebooks.resize(notebooks);
    r.controls.resize(controls);
    r.images.resize(images);
    entries = spins = users = notebooks = controls = images = 0;
    for (QplFormItem& item : r.items) {
        switch (itemKind(item)) {
            case itemKindUser: item.data = &r.users[users++]; continue;
            case itemKindNotebook: {
                QplNotebookData& n = r.notebooks[notebooks++];
                initArray(&n.pages, sizeof(QplNotebookPage));
                item.data = &n;
                continue;
            }
            case itemKindSpin: {
                QplSpinData& s = r.spins[spins++];
                // A spin button starts at value 0 with the range 0 to 100.
                s.maximum = 100;
                item.data = &s;
                continue;
            }
            case itemKindControl: item.data = &r.controls[controls++]; continue;
            default: break;
        }
        int sub = itemSubkind(item);
        if (sub == itemEntry || sub == itemBoxEntry) {
            auto* ted = static_cast<QplTextRecord*>(item.data);
            // The buffer must hold the longer of the initial text and the validation string: "AB"
            // with a five-character validation gets 6 bytes. The limit keeps length + 1 within the
            // 16-bit bufferSize.
            size_t length = std::max(std::strlen(ted->text), std::strlen(ted->validation));
            if (length > 32766) fail();
            QplEntryData& e = r.entries[entries++];
            e.one = 1;
            e.bufferSize = static_cast<int16_t>(length + 1);
            e.text = static_cast<char*>(allocMem(e.bufferSize));
            if (!e.text) fail(kOutOfMemoryText);
            // Editing works on this copy, so the text in the loaded resource keeps its first
            // value.
            std::strcpy(e.text, ted->text);
            item.data = &e;
        } else if (sub == itemImage) {
            auto* bitmap = static_cast<QplBitmapRecord*>(item.data);
            QplImageData& image = r.images[images++];
            // The bits are shared with the resource's words, not copied. The size and position are
            // copied, but the record's colour word is not; the image starts with black on white.
            image.bits = bitmap->data;
            image.widthBytes = bitmap->widthBytes;
            image.height = bitmap->height;
            image.x = bitmap->x;
            image.y = bitmap->y;
            image.foreground = ColourRecord{0, 0, 0, 255};
            image.background = ColourRecord{255, 255, 255, 0};
            item.data = &image;
        }
    }
}

// Reads the header words and checks that every table and area lies inside
// the resource, in order.
ResHeader readHeader(ByteSpan span) {
    ResHeader h;
    for (int i = 0; i < 18; ++i) h.w[i] = span.u16(static_cast<size_t>(2 * i));
    // The entry may be longer than the resource it holds, but not shorter. Later checks measure
    // against total, so this one ties them to the bytes really present.
    if (h.total() < kHeaderSize || static_cast<size_t>(h.total()) > span.size) fail();
    checkTable(h, h.itemsAt(), h.itemCount(), kItemSize);
    checkTable(h, h.textsAt(), h.textCount(), kTextRecordSize);
    checkTable(h, h.iconsAt(), h.iconCount(), kIconRecordSize);
    checkTable(h, h.bitmapsAt(), h.bitmapCount(), kBitmapRecordSize);
    checkTable(h, h.treesAt(), h.treeCount(), 4);
    // Neighbouring offsets may be equal, which makes the area between them empty.
    if (h.bytes1At() < kHeaderSize || h.bytes1At() > h.bytes2At() || h.bytes2At() > h.image1At() ||
        h.image1At() > h.image2At() || h.image2At() > h.total())
        fail();
    // The image part is converted two bytes at a time, so its bounds and the end of the resource
    // must be even.
    if ((h.image1At() & 1) || (h.image2At() & 1) || (h.total() & 1)) fail();
    return h;
}

// The bytes after the header, the image areas turned into words.
void readBody(ResourceData& r, const ResHeader& h, ByteSpan span) {
    int32_t bodySize = h.total() - kHeaderSize;
    // Allocates one word more than the body needs: 10 bytes take 6 words. So the vector is not
    // empty even for a resource that is only a header.
    r.words.assign(static_cast<size_t>(bodySize + 2) / 2, 0);
    std::memcpy(r.words.data(), span.data + kHeaderSize, static_cast<size_t>(bodySize));
    // Image words are stored high byte first in the file. From the first image area to the end
    // they are rewritten in native order over the bytes just copied.
    for (int32_t at = h.image1At(); at < h.total(); at += 2)
        r.words[static_cast<size_t>(at - kHeaderSize) / 2] = span.u16be(static_cast<size_t>(at));
}

// Needs readBody to have run, since the strings are resolved inside the copied body and converted
// there in place.
void readTextRecords(ResourceData& r, const ResHeader& h, ByteSpan span) {
    r.texts.resize(static_cast<size_t>(h.textCount()));
    for (int32_t i = 0; i < h.textCount(); ++i) {
        size_t at = static_cast<size_t>(h.textsAt() + i * kTextRecordSize);
        QplTextRecord& t = r.texts[static_cast<size_t>(i)];
        t.text = resolveString(r, h, span.i32(at));
        t.templ = resolveString(r, h, span.i32(at + 4));
        t.validation = resolveString(r, h, span.i32(at + 8));
        // The fields in file order, eight words from byte 12 to the record's end at 28.
        int16_t* fields[] = {&t.font,      &t.reserved1, &t.justification, &t.colour,
                             &t.reserved2, &t.thickness, &t.textLength,    &t.templateLength};
        for (int k = 0; k < 8; ++k) *fields[k] = span.i16(at + 12 + 2 * static_cast<size_t>(k));
        // Only the shown text and the template are converted; the validation string stays as
        // stored.
        convertToDisplayChars(t.text);
        convertToDisplayChars(t.templ);
    }
}

void readIconRecords(ResourceData& r, const ResHeader& h, ByteSpan span) {
    r.icons.resize(static_cast<size_t>(h.iconCount()));
    for (int32_t i = 0; i < h.iconCount(); ++i) {
        size_t at = static_cast<size_t>(h.iconsAt() + i * kIconRecordSize);
        QplIconRecord& c = r.icons[static_cast<size_t>(i)];
        int16_t* fields[] = {&c.character,  &c.charX, &c.charY, &c.iconX,     &c.iconY,     &c.iconWidth,
                             &c.iconHeight, &c.textX, &c.textY, &c.textWidth, &c.textHeight};
        // Eleven words follow the three offsets: 12 + 22 gives the 34 bytes of the record. The
        // sizes must be known before the image offsets can be checked.
        for (int k = 0; k < 11; ++k) *fields[k] = span.i16(at + 12 + 2 * static_cast<size_t>(k));
        if (c.iconWidth < 0 || c.iconHeight < 0) fail();
        // Rows are padded to whole 16-bit words. An icon 20 pixels wide and 10 high takes 2 words
        // a row, 40 bytes, and the mask and the image each need that many.
        int64_t bytes = static_cast<int64_t>((c.iconWidth + 15) / 16) * 2 * c.iconHeight;
        c.mask = resolveWords(r, h, span.i32(at), bytes);
        c.data = resolveWords(r, h, span.i32(at + 4), bytes);
        c.text = resolveString(r, h, span.i32(at + 8));
    }
}

void readBitmapRecords(ResourceData& r, const ResHeader& h, ByteSpan span) {
    r.bitmaps.resize(static_cast<size_t>(h.bitmapCount()));
    for (int32_t i = 0; i < h.bitmapCount(); ++i) {
        size_t at = static_cast<size_t>(h.bitmapsAt() + i * kBitmapRecordSize);
        QplBitmapRecord& b = r.bitmaps[static_cast<size_t>(i)];
        b.widthBytes = span.i16(at + 4);
        b.height = span.i16(at + 6);
        b.x = span.i16(at + 8);
        b.y = span.i16(at + 10);
        b.colour = span.i16(at + 12);
        if (b.widthBytes < 0 || b.height < 0) fail();
        // widthBytes is already a row length in bytes, so the area is a plain product. Negative
        // sizes were refused above, as two of them would multiply to a positive one.
        b.data = resolveWords(r, h, span.i32(at), static_cast<int64_t>(b.widthBytes) * b.height);
    }
}

// What an item's data word points at: a record of one of the
// tables, a string, or (for the other kinds) the value itself.
void* resolveItemData(ResourceData& r, const ResHeader& h, const QplFormItem& item, int32_t spec) {
    // Returns pointers into the record vectors, so the records must be read before the items. The
    // choice depends on the subkind alone, whatever the kind.
    switch (itemSubkind(item)) {
        case itemText:
        case itemBoxText:
        case itemEntry:
        case itemBoxEntry:
            return &r.texts[static_cast<size_t>(recordIndex(spec, h.textsAt(), h.textCount(), kTextRecordSize))];
        case itemImage:
            return &r.bitmaps[static_cast<size_t>(
                recordIndex(spec, h.bitmapsAt(), h.bitmapCount(), kBitmapRecordSize))];
        case itemIcon:
            return &r.icons[static_cast<size_t>(recordIndex(spec, h.iconsAt(), h.iconCount(), kIconRecordSize))];
        case itemButton:
        case itemString:
        case itemTitle: {
            char* text = resolveString(r, h, spec);
            convertToDisplayChars(text);
            return text;
        }
        // The step through uint32_t prevents sign extension: a value with the top bit set keeps
        // its 32 bits when pointers are 64 bits wide.
        default: return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(spec)));
    }
}

void readItems(ResourceData& r, const ResHeader& h, ByteSpan span) {
    r.items.resize(static_cast<size_t>(h.itemCount()));
    for (int32_t i = 0; i < h.itemCount(); ++i) {
        size_t at = static_cast<size_t>(h.itemsAt() + i * kItemSize);
        QplFormItem& item = r.items[static_cast<size_t>(i)];
        // The three links are taken as they are; readTrees checks them once the items are loaded.
        item.next = span.i16(at);
        item.head = span.i16(at + 2);
        item.tail = span.i16(at + 4);
        item.type = span.u16(at + 6);
        item.flags = span.u16(at + 8);
        item.state = span.u16(at + 10);
        int32_t spec = span.i32(at + 12);
        item.x = span.i16(at + 16);
        item.y = span.i16(at + 18);
        item.w = span.i16(at + 20);
        item.h = span.i16(at + 22);
        // Comes after the type has been read, because the subkind decides what spec means.
        item.data = resolveItemData(r, h, item, spec);
    }
}

// The roots of the trees; every tree is walked and no item belongs to two.
void readTrees(ResourceData& r, const ResHeader& h, ByteSpan span) {
    // One list of marks serves all trees, which is how an item shared by two of them is noticed.
    std::vector<char> seen(r.items.size(), 0);
    r.roots.resize(static_cast<size_t>(h.treeCount()));
    for (int32_t t = 0; t < h.treeCount(); ++t) {
        int32_t root =
            recordIndex(span.i32(static_cast<size_t>(h.treesAt() + 4 * t)), h.itemsAt(), h.itemCount(), kItemSize);
        if (seen[static_cast<size_t>(root)]) fail();
        // The root is marked before the walk, so a link that leads back to it from deeper down is
        // refused.
        seen[static_cast<size_t>(root)] = 1;
        checkTree(r, root, root, seen, 0);
        r.roots[static_cast<size_t>(t)] = &r.items[static_cast<size_t>(root)];
    }
}

// Loads a template resource from its bytes in the file (the entry's data).
std::unique_ptr<ResourceData, ResourceDataDeleter> loadResource(ByteSpan span) {
    // The order matters: the body before the records that hold strings, the records before the
    // items that point to them, the items before the trees. If a step throws, r frees what was
    // built so far.
    const ResHeader h = readHeader(span);
    std::unique_ptr<ResourceData, ResourceDataDeleter> r(new ResourceData);
    readBody(*r, h, span);
    readTextRecords(*r, h, span);
    readIconRecords(*r, h, span);
    readBitmapRecords(*r, h, span);
    readItems(*r, h, span);
    readTrees(*r, h, span);
    int16_t charHeight = dialogCharHeight();
    // Runs once per item, because it overwrites the packed cell values with pixels. It must come
    // before allocateRunTimeData, as it reads text records through data, which that call may
    // replace.
    for (QplFormItem& item : r->items) scaleFormItem(&item, charHeight);
    allocateRunTimeData(*r);
    return r;
}

// Loads a string table from its bytes in the file.
void loadStringTable(ResLibEntry& e, ByteSpan span) {
    // The table starts with count 32-bit offsets, and these count from the end of the offset list.
    // With three strings the list takes 12 bytes, so offset 5 means byte 17.
    if (e.count < 0 || static_cast<int64_t>(e.count) * 4 > e.size) fail();
    // The bytes are copied because the file buffer is gone when openResLib returns; texts then
    // points into this copy.
    e.strings.assign(span.data, span.data + span.size);
    e.texts.resize(static_cast<size_t>(e.count));
    size_t tableEnd = static_cast<size_t>(e.count) * 4;
    for (int i = 0; i < e.count; ++i) {
        int32_t offset = span.i32(static_cast<size_t>(4 * i));
        if (offset < 0 || tableEnd + static_cast<size_t>(offset) >= span.size) fail();
        const char* text = e.strings.data() + tableEnd + offset;
        // The string must end within the entry, as callers read it up to its terminator.
        if (!std::memchr(text, 0, span.size - tableEnd - static_cast<size_t>(offset))) fail();
        e.texts[static_cast<size_t>(i)] = text;
    }
}

// The bytes of an entry's data within the file.
ByteSpan entrySpan(const std::vector<uint8_t>& file, int32_t dataStart, const ResLibEntry& e) {
    if (e.offset < 0 || e.size < 0) fail();
    // Entry offsets count from the end of the directory, not from the start of the file. The sum
    // is made in 64 bits so that it cannot overflow.
    int64_t begin = static_cast<int64_t>(dataStart) + e.offset;
    if (begin + e.size > static_cast<int64_t>(file.size())) fail();
    return ByteSpan(file.data() + begin, static_cast<size_t>(e.size));
}

void readDirectory(const std::vector<uint8_t>& file, std::vector<ResLibEntry>& directory, int32_t& dataStart) {
    ByteSpan span(file.data(), file.size());
    int16_t n = span.i16(4);
    if (n < 0) fail();
    // The entry count stands at byte 4 and the entries begin at byte 6, so three entries put the
    // data at 6 + 96 = 102.
    dataStart = 6 + kDirectoryEntrySize * n;
    // The names below are copied straight from the buffer without the reader's own check, so the
    // whole directory is checked here first.
    span.need(6, static_cast<size_t>(kDirectoryEntrySize) * n);
    directory.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        size_t at = 6 + static_cast<size_t>(kDirectoryEntrySize) * i;
        ResLibEntry& e = directory[static_cast<size_t>(i)];
        std::memcpy(e.name, span.data + at, 10);
        // A name may fill all ten bytes in the file without a terminator; the eleventh element
        // supplies one.
        e.name[10] = 0;
        e.useCount = 0;
        e.loadFlag = span.i16(at + 12);
        e.size = span.i32(at + 18);
        e.offset = span.i32(at + 22);
        e.group = span.i32(at + 26);
        // For a string table this is the number of strings. For a template openResLib replaces it
        // by the number of trees.
        e.count = span.i16(at + 30);
    }
}

// String tables are passed over, so the name "QSTR" is not found here. Of two entries with the
// same name the first wins.
ResLibEntry* findEntry(const char* name) {
    for (ResLibEntry& e : library.directory)
        if (!isStringTable(e) && sameName(e.name, name)) return &e;
    return nullptr;
}

const ResLibEntry* findStringTable(uint16_t group) {
    // Only the low 16 bits of the entry's group are compared, the width of the group asked for.
    for (const ResLibEntry& e : library.directory)
        if (isStringTable(e) && static_cast<uint16_t>(e.group) == group) return &e;
    return nullptr;
}

} // namespace

// Everything is loaded into a local directory first. If anything fails, one message is shown, 0 is
// returned and a library opened earlier stays in use.
int16_t openResLib(const char* path) {
    std::vector<ResLibEntry> directory;
    int32_t dataStart = 0;
    try {
        std::vector<uint8_t> file;
        if (!path || !readFile(path, file)) fail();
        readDirectory(file, directory, dataStart);
        for (ResLibEntry& e : directory) {
            ByteSpan span = entrySpan(file, dataStart, e);
            if (isStringTable(e)) {
                loadStringTable(e, span);
            } else {
                e.resource = loadResource(span);
                e.count = static_cast<int16_t>(e.resource->roots.size());
            }
            // The open library counts as the first user; getResource adds to this.
            e.useCount = 1;
        }
    } catch (const ResLibError& error) {
        showSystemMessage(error.text);
        return 0;
    } catch (const os::ByteRangeError&) {
        showSystemMessage(kDefectiveText);
        return 0;
    } catch (const std::bad_alloc&) {
        showSystemMessage(kOutOfMemoryText);
        return 0;
    }
    closeResLib();
    // Moving the vector hands over its storage, so the entries and the pointers into their strings
    // remain valid.
    library.directory = std::move(directory);
    library.dataStart = dataStart;
    library.path = path;
    library.open = true;
    return 1;
}

void closeResLib() {
    // Destroys the resources whatever their use counts say, so callers must have given up their
    // trees and strings before.
    library.directory.clear();
    library.path.clear();
    library.dataStart = 0;
    library.open = false;
}

const char* findResString(StringId id) {
    // Ids with the top bit set are not looked up. The function shows no message on a miss, so it
    // suits callers that only want to test for a string.
    if (id & 0x8000) return nullptr;
    const ResLibEntry* e = findStringTable(stringGroup(id));
    if (!e || stringIndex(id) >= e->texts.size()) return nullptr;
    return e->texts[stringIndex(id)];
}

// Does not return null: an unknown id is reported and a fixed text takes its place.
const char* getResString(StringId id) {
    const char* text = findResString(id);
    if (text) return text;
    showSystemMessage("Internal error: String not found");
    return "Internal Error";
}

void copyResString(StringId id, char* buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    const char* text = getResString(id);
    size_t n = std::strlen(text);
    // size includes the terminator: with size 5, "Cancel" is stored as "Canc". A null buffer or a
    // size below 1 leaves nothing written.
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// The tree is shared, so a change made through the pointer is seen by others who fetch it. An
// unknown name shows a message, while a tree number out of range returns null silently; neither
// changes the use count.
QplFormItem* getResource(const char* name, int16_t tree) {
    ResLibEntry* e = name ? findEntry(name) : nullptr;
    if (!e) {
        showPlainMessage(ids::common::resourceMissing);
        return nullptr;
    }
    if (tree < 0 || static_cast<size_t>(tree) >= e->resource->roots.size()) return nullptr;
    ++e->useCount;
    return e->resource->roots[static_cast<size_t>(tree)];
}

void releaseResource(const char* name) {
    ResLibEntry* e = name ? findEntry(name) : nullptr;
    if (!e) {
        showSystemMessage(kDefectiveText);
        return;
    }
    // Only the count goes down. The resource stays in memory until the library is closed, even at
    // 0.
    --e->useCount;
}

const ResLibEntry* findResLibEntry(const char* name) { return name ? findEntry(name) : nullptr; }

// Reads the file again and builds a tree of the caller's own, whose changes do not reach the
// shared one. On failure the copy holds no resource, though its name and sizes may already have
// been overwritten.
int16_t loadResourceCopy(ResLibEntry& copy, const char* name) {
    const ResLibEntry* e = name ? findEntry(name) : nullptr;
    if (!e) {
        showPlainMessage(ids::common::resourceMissing);
        return 0;
    }
    try {
        std::vector<uint8_t> file;
        if (!readFile(library.path, file)) fail();
        std::memcpy(copy.name, e->name, sizeof copy.name);
        copy.loadFlag = e->loadFlag;
        copy.size = e->size;
        copy.offset = e->offset;
        copy.group = e->group;
        copy.strings.clear();
        copy.texts.clear();
        // The place of the data comes from the directory read at opening, so the file must still
        // be the same. The assignment frees a resource the copy held before, along with its trees.
        copy.resource = loadResource(entrySpan(file, library.dataStart, copy));
        copy.count = static_cast<int16_t>(copy.resource->roots.size());
        copy.useCount = 1;
    } catch (const ResLibError& error) {
        copy.resource.reset();
        showSystemMessage(error.text);
        return 0;
    } catch (const os::ByteRangeError&) {
        copy.resource.reset();
        showSystemMessage(kDefectiveText);
        return 0;
    } catch (const std::bad_alloc&) {
        copy.resource.reset();
        showSystemMessage(kOutOfMemoryText);
        return 0;
    }
    return 1;
}

// Gives a tree owned by the copy without counting a use. The pointer lasts until freeResourceCopy
// or another load into the same copy.
QplFormItem* getResourceTree(ResLibEntry& copy, int16_t tree) {
    if (!copy.resource || tree < 0 || static_cast<size_t>(tree) >= copy.resource->roots.size()) return nullptr;
    return copy.resource->roots[static_cast<size_t>(tree)];
}

void freeResourceCopy(ResLibEntry& copy) {
    copy.resource.reset();
    copy.useCount = 0;
}

// Works in place and keeps the length, so text must be writable. Converted characters are not
// changed by a second pass, which matters when several records or items point at the same string.
void convertToDisplayChars(char* text) {
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        if (c == 0x9E)
            *text = static_cast<char>(0xE1);
        else if (c >= 1 && c <= 4)
            *text = static_cast<char>(c + 23);
    }
}

void scaleFormItem(QplFormItem* item, int16_t charHeight) {
    // Unpacks a coordinate: the low byte counts whole cells, the high byte is a signed fine
    // offset. With unit 8, 0x030A gives (8 * 10 + 3) / 2 = 41 and 0xFF0A gives (80 - 1) / 2 = 39.
    // The result has 4 steps to a column and, with unit 16, 8 to a row.
    auto cells = [](int16_t v, int unit) {
        int low = static_cast<uint8_t>(v & 0xFF);
        int high = static_cast<int8_t>(static_cast<uint16_t>(v) >> 8);
        return (unit * low + high) / 2;
    };
    int x = cells(item->x, 8), w = cells(item->w, 8);
    int y = cells(item->y, 16), h = cells(item->h, 16);
    int kind = itemKind(*item), sub = itemSubkind(*item);
    // Captions of this subkind skip the corrections below and are only scaled.
    bool caption = kind == itemKindCaption && sub == itemString;
    if (!caption) {
        // The corrections are in the unscaled steps, so they grow with the font. The kind decides
        // first; the subkind counts only for kinds not named here.
        switch (kind) {
            case 17:
            case 20:
            case 36:
            case 39:
            case 44: break;
            case 35:
                h += 48;
                y -= 3;
                break;
            case 37:
            case 38: h += 1; break;
            case 42:
                h += 18;
                w += 8;
                y -= 10;
                x -= 4;
                break;
            case 43:
                h = 12;
                y -= 2;
                break;
            default:
                switch (sub) {
                    case itemText: {
                        auto* ted = static_cast<const QplTextRecord*>(item->data);
                        // Text in the small font keeps its row. Other text, and an item without a
                        // record, moves up 2 steps.
                        if (!ted || ted->font != 5) y -= 2;
                        break;
                    }
                    case itemButton:
                        // The height is fixed whatever the template says: 12 steps become 24
                        // pixels at a row height of 16.
                        h = 12;
                        y -= kind == 18 ? 4 : 2;
                        break;
                    case itemString: y -= 2; break;
                    case itemEntry:
                    case itemBoxEntry:
                        h = 8;
                        w -= 2;
                        y -= 2;
                        x += 1;
                        break;
                    default: break;
                }
        }
    }
    // A row is 8 steps high and g pixels tall, hence g / 8. At 16 an x of 41 becomes 82; at 14 it
    // becomes 71, the fraction being cut off.
    int g = (item->state & kItemStateFixedScale) ? 16 : charHeight;
    x = g * x / 8;
    y = g * y / 8;
    w = g * w / 8;
    h = g * h / 8;
    // These additions follow the scaling and so are pixels, the same for every font height.
    if (kind == 44) w += 2;
    if (kind == 41) {
        w += 8;
        h += 8;
    }
    item->x = static_cast<int16_t>(x);
    item->y = static_cast<int16_t>(y);
    item->w = static_cast<int16_t>(w);
    item->h = static_cast<int16_t>(h);
}

// A value of 0 or less goes back to the system's height. Trees are scaled while loading, so only
// resources loaded after this call are affected.
void setResLibCharHeight(int16_t charHeight) { configuredCharHeight = charHeight; }

int16_t resLibCharHeight() { return dialogCharHeight(); }
