// The table of installed outline fonts, built at the first screen open from
// the fonts the engine finds.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "framework/base/alert.h"
#include "graphics/drivers/drivers.h"
#include "graphics/drivers/renderer.h"
#include "graphics/fontman.h"
#include "platform/gpi/font.h"
#include "resources/stringids.h"

namespace {

// Turns the engine's outline fonts into FontRecords, sorts them in a local vector and only then
// appends them to the caller's table. Sorting takes two passes, by face name over the whole list
// and then by slant and weight within each family run. An empty font list returns 0 without a
// message.
void copyName(char* out, const std::string& in) {
    // strncpy adds no terminator to a name of 31 characters or more, so the next line does; out
    // must hold 32 bytes.
    std::strncpy(out, in.c_str(), 31);
    out[31] = '\0';
}

} // namespace

int16_t buildFontTable(DynArray* table) {
    const auto& fonts = gpi::outlineFonts();
    if (fonts.empty()) return 0;
    std::vector<FontRecord> records;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const gpi::OutlineFont& f = fonts[i];
        FontRecord r{};
        copyName(r.faceName, f.faceName);
        copyName(r.familyName, f.familyName);
        copyName(r.outputName, f.faceName);
        r.codePage = 850;
        // The index in the engine's list, stored before sorting moves the record away from that
        // position.
        r.matchNumber = static_cast<int16_t>(i); // sign-extended from 16 bits
        r.weight = f.weightClass >= 7 ? 700 : 400;
        r.widthClass = f.widthClass;
        r.kindFlags =
            static_cast<uint8_t>(kFontOutline | (f.fixedPitch ? kFontFixedPitch : 0) | (f.italic ? kFontItalic : 0));
        records.push_back(r);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const FontRecord& a, const FontRecord& b) { return std::strcmp(a.faceName, b.faceName) < 0; });
    // Runs of one family: upright before italic, then by weight.
    for (size_t i = 0; i < records.size();) {
        // Only neighbours with the same family name form a run, which relies on the face name
        // order above.
        size_t j = i + 1;
        while (j < records.size() && std::strcmp(records[j].familyName, records[i].familyName) == 0) ++j;
        std::stable_sort(records.begin() + static_cast<std::ptrdiff_t>(i),
                         records.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const FontRecord& a, const FontRecord& b) {
                             // Each value is 0 or the italic bit, so the smaller one is upright.
                             // Equal fonts keep their face name order because the sort is stable.
                             const int ia = a.kindFlags & kFontItalic, ib = b.kindFlags & kFontItalic;
                             return ia != ib ? ia < ib : a.weight < b.weight;
                         });
        i = j;
    }
    for (const FontRecord& r : records) {
        if (!appendArrayItem(table, &r)) {
            // A partly filled table is discarded whole.
            freeArray(table);
            alertMessage(ids::framework::outOfMemory);
            return 0;
        }
    }
    return 1;
}
