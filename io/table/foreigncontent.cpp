// Files that no table importer reads, by their first bytes.
#include "io/table/foreigncontent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/files/streamfile.h"

namespace {

// Recognises files of other kinds by their opening bytes, whatever they are called.
// describeForeignContent reads up to 16 bytes and compares them with a table of signatures. A ZIP
// beginning says too little by itself, so zipNames then searches the whole file for a member name
// or type that tells the kind of document. Both work on the same open stream, which is closed once
// before the answer is returned.
struct Signature {
    std::string_view bytes;
    const char* what;
};

// The ELF literal is written in two parts because the E would otherwise be read as another digit
// of the hex escape before it.
constexpr Signature kSignatures[] = {
    {std::string_view("%PDF-", 5), "a PDF document"},
    {std::string_view("\x89PNG\r\n\x1a\n", 8), "a PNG picture"},
    {std::string_view("\xff\xd8\xff", 3), "a JPEG picture"},
    {std::string_view("GIF87a", 6), "a GIF picture"},
    {std::string_view("GIF89a", 6), "a GIF picture"},
    {std::string_view("\x1f\x8b", 2), "a gzip archive"},
    {std::string_view("7z\xbc\xaf\x27\x1c", 6), "a 7-Zip archive"},
    {std::string_view("Rar!\x1a\x07", 6), "a RAR archive"},
    {std::string_view("\x7f"
                      "ELF",
                      4),
     "a program (ELF)"},
};

// An archive without members has no local header and begins directly with its end record, so both
// beginnings count as ZIP.
constexpr std::string_view kZipLocal("PK\x03\x04", 4), kZipEmpty("PK\x05\x06", 4);

// Whether the archive names `member`: the names of ZIP members stand
// uncompressed in their local headers and the central directory. One pass
// over the file, in blocks.
bool zipNames(std::FILE* file, std::string_view member) {
    std::fseek(file, 0, SEEK_SET);
    char block[65536];
    size_t kept = 0;
    for (;;) {
        // The kept tail is far shorter than the block, so there is always room to read into, and a
        // count of 0 means the end of the file or a read error.
        const size_t got = std::fread(block + kept, 1, sizeof block - kept, file);
        if (got == 0) return false;
        const std::string_view text(block, kept + got);
        if (text.find(member) != std::string_view::npos) return true;
        // Keeps one character less than the name, so that a name cut by the block's end is found
        // in the next round: for the 15 characters of xl/workbook.xml the last 14 stay.
        kept = std::min(member.size() - 1, text.size());
        std::memmove(block, block + text.size() - kept, kept);
    }
}

} // namespace

std::string describeForeignContent(const char* path) {
    StreamFile stream{};
    // A file that cannot be opened gets the same answer as one that may be a table.
    if (!openStream(&stream, path, 'r')) return "";
    char head[16] = {};
    const size_t got = std::fread(head, 1, sizeof head, stream.handle);
    // The view covers only the bytes read, so a shorter file cannot match through the zeros behind
    // them.
    const std::string_view start(head, got);
    std::string what;
    if (start.starts_with(kZipLocal) || start.starts_with(kZipEmpty)) {
        if (zipNames(stream.handle, "xl/workbook.xml"))
            what = "an Office Open XML workbook (.xlsx), a format this program does not read: save it as .xls or "
                   "CSV and open that";
        else if (zipNames(stream.handle, "word/document.xml"))
            what = "an Office Open XML document (.docx)";
        else if (zipNames(stream.handle, "application/vnd.oasis.opendocument.spreadsheet"))
            what = "an OpenDocument spreadsheet (.ods), a format this program does not read: save it as .xls or CSV "
                   "and open that";
        else
            what = "a ZIP archive";
    } else {
        for (const Signature& s : kSignatures)
            if (start.starts_with(s.bytes)) {
                what = s.what;
                break;
            }
    }
    closeStream(&stream);
    return what;
}
