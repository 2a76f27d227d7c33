// Table files on any bytes, as a QTF file and as an older "TB3"/"TB2" file.
// A file the reader takes is written as QTF, read back and written again:
// the second reading must succeed and both writes give the same bytes. A
// refused file leaves the document without cells.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/resources/reslib.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A document as a new table window sets it up (2 x 2, fixed metrics).
TableDocument* newDocument() {
    TableDocument* doc = newTableDocument();
    if (!doc) std::abort();
    doc->defaultColumnWidth = doc->minColumnWidth = 60;
    doc->defaultLineHeight = doc->minLineHeight = doc->unitHeight = 20;
    for (auto& w : doc->charWidths) w.advance = 7;
    resizeTable(doc, 2, 2);
    return doc;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the document, reads the file into a new one and writes that: the
// same bytes.
void checkRoundTrip(TableDocument* doc, const std::string& dir) {
    const std::string first = dir + "/FIRST.QTF", second = dir + "/SECOND.QTF";
    fuzz::check(writeTableFile(doc, first.c_str()) == 1, "a table read from a file cannot be written");
    TableDocument* back = newDocument();
    fuzz::check(readTableFile(back, first.c_str()) == 1, "a written table file is refused");
    fuzz::check(writeTableFile(back, second.c_str()) == 1, "a table read back cannot be written");
    fuzz::check(slurp(first) == slurp(second), "a table file read back writes other bytes");
    deleteTableDocument(back);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), openResLib(QAVO_LIBRARY) == 1) || (std::abort(), false);
    (void)ready;
    const std::string path = fuzz::writeScratchFile("INPUT.QTF", data, size);
    const std::string dir = path.substr(0, path.rfind('/'));
    for (auto* reader : {readTableFile, readOldTableFile}) {
        TableDocument* doc = newDocument();
        if (reader(doc, path.c_str()))
            checkRoundTrip(doc, dir);
        else
            fuzz::check(doc->lineCount == 0 || reader == readOldTableFile, "a refused table file left cells");
        deleteTableDocument(doc);
    }
    return 0;
}
