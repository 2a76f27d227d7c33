// The file-type table, searched from the first row to the last.
#include "framework/files/filetype.h"

#include <cstring>

#include "framework/files/paths.h"

namespace {

struct FileTypeRow {
    FileType code;
    // Upper case and without the dot, because getFileType compares it exactly after raising the
    // path's extension.
    const char* ext;
};

// Codes 33 and 36 stand out of sequence; the first row of a code gives its
// main extension.
constexpr FileTypeRow kFileTypeTable[] = {
    {1, "QGF"},  {2, "MTL"},  {3, "GEM"},  {4, "WMF"},  {5, "QTF"},  {6, "MGE"},  {7, "EXE"},  {7, "COM"},  {8, "OBJ"},
    {9, "CSV"},  {10, "DIF"}, {11, "PAL"}, {12, "QFO"}, {13, "QLO"}, {14, "TXT"}, {14, "ASC"}, {14, "DAT"}, {15, "QCD"},
    {33, "QBT"}, {16, "WKS"}, {17, "WK1"}, {18, "DBF"}, {19, "WK3"}, {36, "WG2"}, {20, "XLS"}, {21, "QPJ"}, {22, "MET"},
    {23, "CLP"}, {24, "PS"},  {25, "PLT"}, {26, "AI"},  {27, "BMP"}, {28, "TIF"}, {29, "PCX"}, {30, "EPS"}, {31, "RSC"},
    {32, "STR"}, {34, "PRN"}, {35, "DOC"}, {37, "RTF"}, {38, "WAV"}, {39, "NWF"}, {40, "QG~"}, {41, "MT~"}, {42, "QT~"},
    {43, "MTP"}, {44, "DXF"}, {45, "SHP"}, {46, "QLI"}, {47, "QGE"}, {-1, ""},
};
// The extra one is the closing row {-1, ""}, which the loops below never reach. Adding a type
// means raising kFileTypeRows too, or this stops the build.
static_assert(sizeof kFileTypeTable / sizeof kFileTypeTable[0] == kFileTypeRows + 1);

// Changes only a to z, independent of the locale; other bytes stay as they are.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

// The result 0 means an unknown type, as no row has the code 0. An extension in any case works:
// both dat and DAT give 14.
FileType getFileType(const char* path) {
    char ext[kMaxPath];
    getFileExtension(path, ext);
    if (!*ext) return 0;
    for (char* c = ext; *c; ++c) *c = upperAscii(*c);
    for (int i = 0; i < kFileTypeRows; ++i)
        if (std::strcmp(kFileTypeTable[i].ext, ext) == 0) return kFileTypeTable[i].code;
    return 0;
}

// Not a full inverse of getFileType: COM gives code 7, but code 7 gives back EXE. For an unknown
// code out stays untouched.
int16_t getFileTypeExt(FileType code, char* out) {
    for (int i = 0; i < kFileTypeRows; ++i) {
        if (kFileTypeTable[i].code == code) {
            std::strcpy(out, kFileTypeTable[i].ext);
            return 1;
        }
    }
    return 0;
}

// Goes by position from 0, not by code: row 7 is COM, while code 7 gives EXE. Counting up until
// the result is 0 lists every extension, second ones included.
int16_t getFileTypeExtAt(int16_t row, char* out) {
    if (row < 0 || row >= kFileTypeRows) return 0;
    std::strcpy(out, kFileTypeTable[row].ext);
    return 1;
}
