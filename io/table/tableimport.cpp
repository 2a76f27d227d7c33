// The table import's dispatcher: the reader of a file's kind run as one
// undoable edit, the version test of Excel files, and the table window's
// operations with the import in their slots.
#include "io/table/tableimport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "io/table/excelreader.h"
#include "io/table/foreigncontent.h"
#include "io/table/importedit.h"
#include "io/table/importhost.h"
#include "io/table/importreaders.h"
#include "resources/stringids.h"
#include "table/importoptions.h"
#include "table/tabledocument.h"
#include "table/tablewindowops.h"
#include "table/window/tablewindowservices.h"

namespace {

// The first words of the BOF records of Excel files.
constexpr uint16_t kBof3 = 0x0209, kBof4 = 0x0409, kBof5 = 0x0809;

// A file that cannot be read, or holds nothing, is reported before any
// reader starts, so that the table stays as it was. The clipboard's empty
// text is no fault of the user's and is passed over quietly.
bool isReadableFile(const char* path, int16_t clipboard) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return false;
    }
    char first = 0;
    const bool empty = std::fread(&first, 1, 1, stream.handle) != 1;
    // A directory opens but cannot be read.
    const bool failed = empty && std::ferror(stream.handle);
    closeStream(&stream);
    if (failed)
        showMessage(ids::graph::fileCannotOpen, 1, path);
    else if (empty && !clipboard)
        showMessage(ids::table::importFileEmpty, 1, path);
    return !empty;
}

// A workbook (8) or an older sheet (4).
int16_t readExcelFile(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options,
                      int16_t redraw, int16_t label, int16_t clipboard, int16_t version) {
    if (version == 4) return importOldExcelFile(doc, path, options, redraw, label, clipboard);
    return importExcelFile(doc, path, sheetName, options, redraw, label, clipboard);
}

int16_t runReader(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options, int16_t redraw,
                  int16_t label, int16_t clipboard) {
    switch (options->kind) {
        case ImportKind::dif: return readDifFile(doc, path, options, redraw, label, clipboard);
        case ImportKind::lotus: return readLotusFile(doc, path, options, redraw, label, clipboard);
        case ImportKind::dbase: return readDbaseFile(doc, path, options, redraw, label, clipboard);
        case ImportKind::kpts: return readKptsFile(doc, path, redraw, label, clipboard);
        case ImportKind::excel: {
            // A workbook opened by the sheet chooser is read as it stands.
            if (options->excelState) return readExcelFile(doc, path, sheetName, options, redraw, label, clipboard, 8);
            const int16_t version = sniffExcelVersion(doc, path);
            if (version != 4 && version != 8) return 0;
            return readExcelFile(doc, path, sheetName, options, redraw, label, clipboard, version);
        }
        default: return readDelimitedText(doc, path, options, redraw, label, clipboard);
    }
}

} // namespace

int16_t importTableFile(TableDocument* doc, const char* path, const char* sheetName, ImportOptions* options,
                        int16_t redraw, int16_t edit, int16_t label, int16_t clipboard) {
    if (!doc || !path || !*path) return 0;
    if (!isReadableFile(path, clipboard)) return 0;
    // A file none of the readers takes is refused before the table changes,
    // with what it is, instead of being read as text.
    if (const std::string what = describeForeignContent(path); !what.empty()) {
        const std::string named = std::string(path) + " (" + what + ")";
        showMessage(ids::table::notTableFile, 1, named.c_str());
        return 0;
    }
    ImportOptions defaults;
    if (!options) {
        parseImportOptions(path, nullptr, &defaults);
        options = &defaults;
    }
    ImportEdit bracket(doc, path, edit);
    return runReader(doc, path, sheetName, options, redraw, label, clipboard);
}

int16_t sniffExcelVersion(TableDocument*, const char* path) {
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    // Little-endian words at even offsets, read in blocks.
    unsigned char block[4096];
    int16_t version = -1;
    size_t have = 0; // bytes in the block, an odd one carried over
    // A compound document holds a workbook: its sector tables, read as
    // words, may hold an older sheet's BOF word anywhere.
    static constexpr unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const size_t head = std::fread(block, 1, sizeof kCompound, stream.handle);
    if (head == sizeof kCompound && std::memcmp(block, kCompound, sizeof kCompound) == 0) version = 8;
    // A BIFF2 sheet begins with its own BOF word.
    if (head >= 2 && block[0] == 0x09 && block[1] == 0x00) version = 4;
    std::fseek(stream.handle, 0, SEEK_SET);
    while (version < 0) {
        const size_t got = std::fread(block + have, 1, sizeof block - have, stream.handle);
        if (got == 0) break;
        have += got;
        size_t at = 0;
        for (; at + 1 < have && version < 0; at += 2) {
            const auto word = static_cast<uint16_t>(block[at] | block[at + 1] << 8);
            if (word == kBof3 || word == kBof4) version = 4;
            if (word == kBof5) version = 8;
        }
        have = at < have ? 1 : 0;
        if (have) block[0] = block[at];
    }
    closeStream(&stream);
    return version;
}

const TableWindowOps* tableImportServices() {
    static const TableWindowOps ops = [] {
        TableWindowOps all = *tableWindowServices();
        all.importTableFile = importTableFile;
        all.insertTableFile = insertTableFile;
        return all;
    }();
    return &ops;
}
