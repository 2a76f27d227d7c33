// The text lists of tables: reading, writing and the two lists of the program.
#include "table/tabletextlists.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/base/alert.h"
#include "framework/base/memory.h"
#include "framework/files/places.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "table/tablewindowops.h"

namespace {

// The list stores pointers, so getArrayItem gives the address of a char* and one more read gives
// the text. The index is not checked here; callers keep it within 0 to count - 1.
char* entryAt(const DynArray* list, int32_t index) { return *static_cast<char**>(getArrayItem(list, index)); }

// Upper-cases the line and gives its first "KEINE" and first "ABW" the
// program's words.
void translateWords(std::string& line) {
    // Changes only the letters a to z, so bytes above ASCII stay. It has to come before the
    // searches, which look for capitals, while the words put in afterwards keep their small
    // letters: "keine abw" becomes "KEINE ABW", then "None Dev".
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (size_t at = line.find("KEINE"); at != std::string::npos) line.replace(at, 5, "None");
    if (size_t at = line.find("ABW"); at != std::string::npos) line.replace(at, 3, "Dev");
}

bool deviationWordIsDev() { return std::strcmp(getResString(ids::table::deviationWord), "Dev") == 0; }

// Loaded is kept apart from the count because a list that was read may still be empty. The
// constructor sets the item size that the other list functions rely on.
struct ProgramList {
    DynArray list;
    bool loaded = false;
    ProgramList() { initArray(&list, sizeof(char*)); }
};
ProgramList rolePatterns, dateFormats;

int16_t saveList(const DynArray* list, const char* name) {
    char path[kMaxPath];
    if (!makeSettingsDir() || !getSettingsFilePath(name, path)) {
        showMessage(ids::graph::fileNotSaved, 1, name);
        return 0;
    }
    return writeTextList(list, path);
}

// Appends copies of the texts, growing the list once. 1, or 0 after the
// out-of-memory alert (the entries appended so far stay).
int16_t appendEntries(DynArray* list, const std::vector<std::string>& texts) {
    const int32_t first = list->count;
    if (texts.empty()) return 1;
    // The sum is made in 64 bits, so the limit is tested before the total is narrowed to int32_t.
    if (static_cast<int64_t>(first) + static_cast<int64_t>(texts.size()) > INT32_MAX / 2 ||
        !resizeArray(list, first + static_cast<int32_t>(texts.size()))) {
        alertMessage(ids::graph::outOfMemory);
        return 0;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        char* copy = static_cast<char*>(allocMem(static_cast<int32_t>(texts[i].size() + 1)));
        if (!copy) {
            // Cuts the count back to the slots that hold a text: with first 10 and a failure at i
            // = 2 the list keeps 12 entries, so no later walk reads or frees an unset pointer.
            list->count = first + static_cast<int32_t>(i);
            alertMessage(ids::graph::outOfMemory);
            return 0;
        }
        std::memcpy(copy, texts[i].c_str(), texts[i].size() + 1);
        *static_cast<char**>(getArrayItem(list, first + static_cast<int32_t>(i))) = copy;
    }
    return 1;
}

} // namespace

int16_t readTextList(DynArray* list, const char* path, int32_t maxLength, int16_t keepWords) {
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) return 0;
    const bool translate = !keepWords && deviationWordIsDev();
    // Holds the entries of the list and, as reading goes on, the new ones too, so one lookup finds
    // duplicates of both kinds.
    std::unordered_set<std::string> known;
    for (int32_t i = 0; i < list->count; ++i) known.insert(entryAt(list, i));
    std::string line;
    std::vector<std::string> found; // new entries, appended in one step
    // A line longer than the buffer comes in pieces and is joined first.
    char buffer[4096];
    bool more = true;
    // The flag is tested only after the body has run, so a last line without a line end is still
    // handled: its piece waits in line, the next readLine fails, and the joined text is processed
    // once more before the loop ends.
    while (more) {
        more = readLine(&stream, buffer, static_cast<int16_t>(sizeof buffer));
        if (more) {
            line += buffer;
            if (line.empty() || line.back() != '\n') continue;
        } else if (line.empty()) {
            break;
        }
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }), line.end());
        if (!isBlankText(line.c_str())) {
            if (translate) translateWords(line);
            // Comes after the translation, which can shorten a line, and before the duplicate
            // test. With maxLength 36, two lines that differ only from character 37 on therefore
            // count as the same entry.
            if (static_cast<int32_t>(line.size()) > maxLength) line.resize(static_cast<size_t>(maxLength));
            if (known.insert(line).second) found.push_back(line);
        }
        line.clear();
    }
    closeStream(&stream);
    return appendEntries(list, found);
}

int16_t writeTextList(const DynArray* list, const char* path) {
    os::PathInfo info;
    // Tested before the safe save begins, so a read-only file gets its own message; a path without
    // a file passes on to the save.
    if (os::statPath(path, info) && info.exists && info.readOnly) {
        showMessage(ids::graph::fileReadOnly, 1, path);
        return 0;
    }
    StreamFile stream;
    char workPath[kMaxPath];
    if (!beginSafeSave(&stream, path, workPath)) {
        showMessage(ids::graph::fileNotSaved, 1, path);
        return 0;
    }
    bool ok = true;
    for (int32_t i = 0; i < list->count && ok; ++i)
        ok = writeText(&stream, entryAt(list, i)) && writeBytes(&stream, "\r\n", 2);
    // The work file is either given up or put in place of the target. Finishing can fail as well,
    // so the message waits until both outcomes are known.
    if (!ok) {
        abandonSafeSave(&stream, workPath);
    } else {
        ok = finishSafeSave(&stream, path, workPath);
    }
    if (!ok) showMessage(ids::graph::fileNotSaved, 1, path);
    return ok ? 1 : 0;
}

int32_t addTextListEntry(DynArray* list, const char* text) {
    const size_t n = std::strlen(text);
    // The bound leaves room for the closing NUL within int32_t.
    char* copy = n < INT32_MAX ? static_cast<char*>(allocMem(static_cast<int32_t>(n + 1))) : nullptr;
    // The array takes the pointer, not the text, so the block can be filled after it was appended.
    if (!copy || !appendArrayItem(list, &copy)) {
        freeMem(copy);
        alertMessage(ids::graph::outOfMemory);
        return -1;
    }
    std::memcpy(copy, text, n + 1);
    return list->count - 1;
}

void deleteTextListEntry(DynArray* list, int32_t index) {
    if (index < 0 || index >= list->count) return;
    // The text is freed while the slot still holds its pointer; after deleteArrayItem it could not
    // be reached through this index.
    freeMem(entryAt(list, index));
    deleteArrayItem(list, index);
}

// The text still belongs to the list, so the pointer is good only until the entry is deleted or
// the list freed.
const char* textListEntry(const DynArray* list, int32_t index) {
    return index >= 0 && index < list->count ? entryAt(list, index) : nullptr;
}

int16_t textListContains(const DynArray* list, const char* text) {
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strcmp(entryAt(list, i), text) == 0) return 1;
    return 0;
}

int16_t isBlankText(const char* text) {
    // A tab is not counted as blank, so a line holding just a tab becomes an entry.
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\n') return 0;
    return 1;
}

void freeTextListEntries(DynArray* list) {
    for (int32_t i = 0; i < list->count; ++i) freeMem(entryAt(list, i));
    freeArray(list);
}

DynArray* getRolePatternList() {
    if (!rolePatterns.loaded) {
        // Set before reading, so that a missing file leaves an empty list and is not looked for
        // again at each call.
        rolePatterns.loaded = true;
        char path[kMaxPath];
        findProgramFile(kRolePatternFileName, path);
        setTablePointer(1);
        readTextList(&rolePatterns.list, path, kMaxRolePatternEntry, 0);
        setTablePointer(0);
    }
    return &rolePatterns.list;
}

void loadDateFormats() {
    // readTextList appends, so the old entries must go first. Pointers obtained from the list
    // earlier are invalid from here on.
    freeTextListEntries(&dateFormats.list);
    dateFormats.loaded = true;
    char path[kMaxPath];
    findProgramFile(kDateFormatFileName, path);
    setTablePointer(1);
    readTextList(&dateFormats.list, path, kMaxDateFormatEntry, 1);
    setTablePointer(0);
}

DynArray* getDateFormatList() {
    if (!dateFormats.loaded) loadDateFormats();
    return &dateFormats.list;
}

int16_t getDateFormat(int32_t n, char* out) {
    const char* format = textListEntry(getDateFormatList(), n);
    if (!format) return 0;
    // Entries added by addTextListEntry are not cut to 36 characters, so the length is limited
    // again here to keep the text and its NUL within 37 bytes.
    const size_t length = std::min<size_t>(std::strlen(format), kMaxDateFormatEntry);
    std::memcpy(out, format, length);
    out[length] = '\0';
    return 1;
}

// Writes the list as it is in memory without loading it, so the list must have been fetched
// before.
int16_t saveRolePatterns() { return saveList(&rolePatterns.list, kRolePatternFileName); }
int16_t saveDateFormats() { return saveList(&dateFormats.list, kDateFormatFileName); }

void freeTableTextLists() {
    freeTextListEntries(&rolePatterns.list);
    freeTextListEntries(&dateFormats.list);
    // Without this reset the getters would hand out the emptied lists instead of reading the files
    // again.
    rolePatterns.loaded = dateFormats.loaded = false;
}
