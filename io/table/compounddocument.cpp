// The compound-document container of Excel workbooks.
#include "io/table/compounddocument.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/byteorder.h"

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kHeaderDifat = 109;

// The span only views the caller's bytes, so they must outlive the container. The table holds, for
// each sector number, the number of the next sector in its chain.
struct Container {
    std::span<const uint8_t> file;
    uint32_t sectorSize = 512;
    uint32_t miniSectorSize = 64;
    std::vector<uint32_t> fat;
    uint64_t sectorCount = 0; // sectors that begin inside the file
};

// Sector 0 begins after the header, which takes up one sector, hence the added 1: with 512-byte
// sectors, sector 2 begins at byte 1536. The sum is done in 64 bits so that a large sector number
// can't wrap back into the file. Null means that the sector isn't wholly inside it.
const uint8_t* findSector(const Container& c, uint32_t sector) {
    const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * c.sectorSize;
    if (sector >= c.sectorCount || offset + c.sectorSize > c.file.size()) return nullptr;
    return c.file.data() + offset;
}

// Follows a chain of the table `next` from `start`, handing each sector to
// `take` until it answers false or the chain ends. False for a loop, an entry
// outside the table or a sector that `take` refuses.
template <typename Take>
bool walkChain(const std::vector<uint32_t>& next, uint32_t start, Take take) {
    // One mark per table entry limits the walk to next.size() steps, so a chain that loops back
    // ends in failure instead of running forever.
    std::vector<bool> seen(next.size(), false);
    for (uint32_t sector = start; sector != kEndOfChain;) {
        if (sector >= next.size() || seen[sector]) return false;
        seen[sector] = true;
        bool more = true;
        if (!take(sector, &more)) return false;
        // The caller has all it wants, so the walk succeeds without looking at the next link or
        // needing an end mark.
        if (!more) return true;
        sector = next[sector];
    }
    return true;
}

// Fills the table in the order of the sector list, which makes an entry's index equal to its
// sector number. The header lists the first 109 table sectors, and a chain of extra sectors lists
// the rest.
bool readFat(Container* c) {
    const uint8_t* h = c->file.data();
    const uint32_t fatSectors = os::loadLe32(h + 0x2C);
    uint32_t difSector = os::loadLe32(h + 0x44);
    const uint32_t difCount = os::loadLe32(h + 0x48);
    // Neither count can exceed the sectors of the file, which keeps a damaged header from causing
    // huge allocations or long loops.
    if (fatSectors > c->sectorCount || difCount > c->sectorCount) return false;
    std::vector<uint32_t> fatList;
    for (size_t i = 0; i < kHeaderDifat && fatList.size() < fatSectors; ++i)
        fatList.push_back(os::loadLe32(h + 0x4C + 4 * i));
    // The last word of an extra sector links to the next one. With 512-byte sectors that leaves
    // 127 entries, so of 200 table sectors 109 come from the header and 91 from the first extra
    // sector.
    const uint32_t perDif = c->sectorSize / 4 - 1;
    std::vector<bool> seen(c->sectorCount, false);
    for (uint32_t n = 0; fatList.size() < fatSectors; ++n) {
        if (n >= difCount || difSector >= c->sectorCount || seen[difSector]) return false;
        seen[difSector] = true;
        const uint8_t* dif = findSector(*c, difSector);
        if (!dif) return false;
        for (uint32_t i = 0; i < perDif && fatList.size() < fatSectors; ++i)
            fatList.push_back(os::loadLe32(dif + 4 * i));
        difSector = os::loadLe32(dif + 4 * perDif);
    }
    const uint32_t perSector = c->sectorSize / 4;
    c->fat.reserve(static_cast<size_t>(fatList.size()) * perSector);
    for (uint32_t sector : fatList) {
        const uint8_t* data = findSector(*c, sector);
        if (!data) return false;
        for (uint32_t i = 0; i < perSector; ++i) c->fat.push_back(os::loadLe32(data + 4 * i));
    }
    return true;
}

// The bytes of a chain of big sectors, at most `limit` of them.
bool readBigChain(const Container& c, uint32_t start, uint64_t limit, std::vector<uint8_t>* out) {
    out->clear();
    return walkChain(c.fat, start, [&](uint32_t sector, bool* more) {
        const uint8_t* data = findSector(c, sector);
        if (!data) return false;
        // The last sector is cut to the limit: 1000 bytes are taken as 512 and then 488. A chain
        // that ends early still counts as success, so callers check the length themselves.
        const uint64_t take = std::min<uint64_t>(c.sectorSize, limit - out->size());
        out->insert(out->end(), data, data + take);
        *more = out->size() < limit;
        return true;
    });
}

std::string readEntryName(const uint8_t* entry) {
    const uint16_t bytes = os::loadLe16(entry + 0x40);
    std::string name;
    // The byte count includes the closing zero, and 64 bytes is the whole name field, whatever the
    // count claims.
    for (uint16_t i = 0; i + 1 < bytes && i < 64; i += 2) {
        const uint16_t unit = os::loadLe16(entry + i);
        if (unit == 0) break;
        // Lower case makes the later comparison ignore case. Other characters become '?', which
        // neither name searched for contains.
        name += unit < 128 ? static_cast<char>(std::tolower(unit)) : '?';
    }
    return name;
}

// Loads the sector table, then the directory, and picks the workbook's entry; its size decides
// whether the bytes come from big or small sectors. The small path appends to `out`, which must
// therefore be empty on entry.
CompoundResult extractStream(std::span<const uint8_t> file, std::vector<uint8_t>* out) {
    if (file.size() < 512 || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0)
        return CompoundResult::notCompound;
    Container c;
    c.file = file;
    const uint16_t sectorShift = os::loadLe16(file.data() + 0x1E);
    const uint16_t miniShift = os::loadLe16(file.data() + 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6) return CompoundResult::damaged;
    c.sectorSize = 1u << sectorShift;
    c.miniSectorSize = 1u << miniShift;
    c.sectorCount = file.size() / c.sectorSize; // the header takes the first
    // A file shorter than one 4096-byte sector gives 0, and taking 1 from that would wrap to a
    // huge count.
    if (c.sectorCount > 0) --c.sectorCount;
    if (!readFat(&c)) return CompoundResult::damaged;
    // The directory: the root entry first, then the streams.
    std::vector<uint8_t> directory;
    if (!readBigChain(c, os::loadLe32(file.data() + 0x30), file.size(), &directory) || directory.size() < 128)
        return CompoundResult::damaged;
    const uint8_t* root = directory.data();
    const uint8_t* book = nullptr;
    for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
        const uint8_t* entry = directory.data() + at;
        // Type 2 marks a stream; storages, the root and free entries are passed over.
        if (entry[0x42] != 2) continue;
        const std::string name = readEntryName(entry);
        if (name == "workbook") {
            book = entry;
            break;
        }
        // The first "book" is only a fallback: the search goes on, and a later "workbook" replaces
        // it.
        if (name == "book" && !book) book = entry;
    }
    if (!book) return CompoundResult::noWorkbook;
    const uint32_t start = os::loadLe32(book + 0x74);
    const uint64_t size = os::loadLe32(book + 0x78);
    if (size > file.size()) return CompoundResult::damaged;
    const uint32_t cutoff = os::loadLe32(file.data() + 0x38);
    // The cutoff comes from the header, and a stream of exactly that size still lies in big
    // sectors.
    if (size >= cutoff) {
        if (!readBigChain(c, start, size, out) || out->size() < size) return CompoundResult::damaged;
        return CompoundResult::ok;
    }
    // A small stream lies in the small sectors of the root's stream.
    const uint64_t miniSize = os::loadLe32(root + 0x78);
    std::vector<uint8_t> miniStream, miniFatBytes;
    if (miniSize > file.size() || !readBigChain(c, os::loadLe32(root + 0x74), miniSize, &miniStream))
        return CompoundResult::damaged;
    // The length of this table isn't looked up, so the file size serves as a limit and the chain's
    // end mark stops the read.
    if (!readBigChain(c, os::loadLe32(file.data() + 0x3C), file.size(), &miniFatBytes)) return CompoundResult::damaged;
    std::vector<uint32_t> miniFat(miniFatBytes.size() / 4);
    for (size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = os::loadLe32(miniFatBytes.data() + 4 * i);
    const bool whole = walkChain(miniFat, start, [&](uint32_t sector, bool* more) {
        // No header precedes the small sectors, so nothing is added here: small sector 3 begins at
        // byte 192 of the root's stream.
        const uint64_t offset = static_cast<uint64_t>(sector) * c.miniSectorSize;
        if (offset + c.miniSectorSize > miniStream.size()) return false;
        const uint64_t take = std::min<uint64_t>(c.miniSectorSize, size - out->size());
        out->insert(out->end(), miniStream.data() + offset, miniStream.data() + offset + take);
        *more = out->size() < size;
        return true;
    });
    // A chain that ends too soon still walks successfully, so the length is checked as well.
    if (!whole || out->size() < size) {
        out->clear();
        return CompoundResult::damaged;
    }
    return CompoundResult::ok;
}

} // namespace

CompoundResult extractWorkbookStream(std::span<const uint8_t> file, std::vector<uint8_t>* out) {
    out->clear();
    const CompoundResult result = extractStream(file, out);
    if (result != CompoundResult::ok) out->clear(); // nothing of a stream that failed
    return result;
}
