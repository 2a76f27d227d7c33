// The model library file and the stored values of a model text.
#include "analysis/chart/modellibrary.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "framework/files/places.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"
#include "table/tabletextlists.h"

namespace {

// The whole file; false when it cannot be opened or read.
bool readWholeFile(const char* path, std::string* out) {
    // An empty file counts as read and gives an empty text; only a missing, unopenable or
    // unreadable one gives false.
    int32_t size = 0;
    if (!fileExists(path) || !getFileSize(path, &size) || size < 0) return false;
    StreamFile stream{};
    if (!openStream(&stream, path, 'r')) return false;
    out->assign(static_cast<size_t>(size), '\0');
    const bool ok = size == 0 || readBytes(&stream, out->data(), size);
    closeStream(&stream);
    return ok;
}

// A number as C reads it: blanks, an optional sign, the digits. False when
// there is none or it is out of range; *end is the character after it.
bool readCNumber(const char* text, double* value, const char** end) {
    // from_chars takes neither leading blanks nor a plus sign, so both are skipped here. It does
    // accept "inf" and "nan", which the finite test turns away.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    const char* last = p + std::strlen(p);
    const auto r = std::from_chars(p, last, *value);
    if (r.ec != std::errc() || !std::isfinite(*value)) return false;
    *end = r.ptr;
    return true;
}

// "name=" number ";" at *p; false when a part is missing.
bool readStoredValue(const char** p, const char* name, double* value) {
    // *p moves on only after a complete match: at "a=2.5;b=3;" with the name "a=" the value is 2.5
    // and *p then stands at "b=3;". On failure it stays where it was.
    const size_t n = std::strlen(name);
    if (std::strncmp(*p, name, n) != 0) return false;
    const char* end = nullptr;
    if (!readCNumber(*p + n, value, &end) || *end != ';') return false;
    *p = end + 1;
    return true;
}

int16_t refuseStoredValues() {
    showMessage(ids::analysis::storedValuesWrong, 1);
    return -1;
}

} // namespace

// The comparison is exact, so entries that differ only in case or blanks are different entries.
int32_t findLibraryEntry(const ModelLibrary& list, const char* text) {
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i] == text) return static_cast<int32_t>(i);
    return -1;
}

int16_t loadModelLibrary(ModelLibrary* list, const char* path) {
    std::string file;
    if (!readWholeFile(path, &file)) return 0;
    size_t start = 0;
    while (start < file.size()) {
        size_t next = file.find('\n', start);
        // A last line without LF runs to the end of the file and is still taken.
        if (next == std::string::npos) next = file.size();
        std::string line = file.substr(start, next - start);
        start = next + 1;
        const size_t cr = line.find('\r');
        if (cr != std::string::npos) line.resize(cr);
        // A NUL ends the text as everywhere in the program's texts.
        line.resize(std::strlen(line.c_str()));
        // The search covers the entries already in the list as well as the lines just read, which
        // keeps each entry single.
        if (isBlankText(line.c_str()) || findLibraryEntry(*list, line.c_str()) >= 0) continue;
        list->entries.push_back(std::move(line));
    }
    return 1;
}

int16_t saveModelLibrary(const ModelLibrary& list, const char* path) {
    if (fileExists(path) && isReadOnlyFile(path)) {
        showMessage(ids::graph::fileReadOnly, 1, path);
        return 0;
    }
    StreamFile stream{};
    // Receives the name of the work file, which finishing or abandoning the save needs again.
    char work[kMaxPath];
    if (!beginSafeSave(&stream, path, work)) {
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    for (const std::string& entry : list.entries) {
        if (writeBytes(&stream, entry.data(), static_cast<int32_t>(entry.size())) && writeText(&stream, "\r\n"))
            continue;
        // The first failed write gives up the whole save, so that a partial library cannot replace
        // the old file.
        abandonSafeSave(&stream, work);
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    if (finishSafeSave(&stream, path, work)) return 1;
    showMessage(ids::graph::fileNotSaved, 1, path);
    return 0;
}

// The result of the load is ignored on purpose of the empty library: a missing file is no error.
// Clearing changed marks the list as equal to its file.
void readProgramModelLibrary(ModelLibrary* list) {
    char path[kMaxPath];
    findProgramFile(kModelLibraryName, path);
    loadModelLibrary(list, path);
    list->changed = false;
}

int16_t writeProgramModelLibrary(const ModelLibrary& list) {
    if (!list.changed) return 1;
    char path[kMaxPath];
    if (!getSettingsFilePath(kModelLibraryName, path) || !makeSettingsDir()) {
        showMessage(ids::graph::fileNotSaved, 1, kModelLibraryName);
        return 0;
    }
    return saveModelLibrary(list, path);
}

// Example: "a*x#Line#xS=0;xE=10;a=2;" gives the range 0 to 10, values[1] = 2, *count = 1 and the
// answer 0. values needs 13 elements, as element 0 is left alone.
int16_t parseStoredModelValues(const char* text, double* xStart, double* xEnd, int16_t* count, double* values) {
    *count = 0;
    const char* first = std::strchr(text, '#');
    const char* second = first ? std::strchr(first + 1, '#') : nullptr;
    if (!second) return 1;
    const char* p = second + 1;
    // Nothing after the name: no stored values, as the built-in models.
    if (isBlankText(p)) return 1;
    double start = 0, end = 0;
    // Both limits are read into locals first, so *xStart and *xEnd change only when both are good.
    if (!readStoredValue(&p, "xS=", &start) || !readStoredValue(&p, "xE=", &end)) return refuseStoredValues();
    *xStart = start;
    *xEnd = end;
    // The letters must follow one another from a: "a=1;c=3;" ends after a with a count of 1.
    // Values read before a faulty one stay in the array although the answer is -1.
    for (int k = 0; k < kMostStoredValues; ++k) {
        const char name[3] = {static_cast<char>('a' + k), '=', '\0'};
        if (std::strncmp(p, name, 2) != 0) break;
        double value = 0;
        if (!readStoredValue(&p, name, &value)) return refuseStoredValues();
        values[k + 1] = value;
        *count = static_cast<int16_t>(k + 1);
    }
    return 0;
}
