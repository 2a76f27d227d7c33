// The resource library QAVO.LIB: string tables and template trees, loaded
// whole at start and looked up by StringId or by resource name.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/resources/formitem.h"
#include "framework/base/stringid.h"

// A loaded template resource: its items, records, strings and image words and
// the run-time item records. Owned by a ResLibEntry.
struct ResourceData;
struct ResourceDataDeleter {
    void operator()(ResourceData* data) const;
};

// A directory entry with its loaded data. The library's directory owns its
// entries; a private copy (loadResourceCopy) is an entry in the caller's
// storage that owns its own data until freeResourceCopy.
struct ResLibEntry {
    char name[11]; // "QSTR" for a string table, else the resource name
    int16_t useCount;
    int16_t loadFlag;
    int32_t size;                   // bytes of data in the file
    int32_t offset;                 // from the start of the data area
    int32_t group;                  // string tables: group number (low 16 bits compared)
    int16_t count;                  // string tables: strings; resources: trees
    std::vector<char> strings;      // string tables: the entry's bytes
    std::vector<const char*> texts; // string tables: text of each index
    std::unique_ptr<ResourceData, ResourceDataDeleter> resource;
};

// Opens the library file, reads and checks every entry, loads them all and
// closes the file. 1, or 0 after a system box ("The lib file is either missing
// or defective." or "Out of memory!"); a damaged library is refused whole and
// nothing of it stays loaded.
int16_t openResLib(const char* path);
// Frees every entry (with the run-time item data of its trees).
void closeResLib();

// The text of id, owned by the library until closeResLib; never null. A
// missing text shows "Internal error: String not found" and gives
// "Internal Error".
const char* getResString(StringId id);
// The text of id, or null when the library has none; shows nothing.
const char* findResString(StringId id);
// Copies the text of id into buffer, cut to size - 1 characters, terminated.
void copyResString(StringId id, char* buffer, int16_t size);

// Root item of tree `tree` of the named resource, shared and counted; null
// (after ids::common::resourceMissing) for an unknown name, null for a tree
// index the resource lacks.
QplFormItem* getResource(const char* name, int16_t tree);
// Lowers the use count of the named resource.
void releaseResource(const char* name);
// The library's entry of that name, or null (for inspection only).
const ResLibEntry* findResLibEntry(const char* name);

// Loads a private, independent copy of the named resource into copy. 1 or 0.
int16_t loadResourceCopy(ResLibEntry& copy, const char* name);
// Root item of a tree of a private copy; null for a tree the copy lacks.
QplFormItem* getResourceTree(ResLibEntry& copy, int16_t tree);
// Frees the copy's data and run-time item data.
void freeResourceCopy(ResLibEntry& copy);

// Turns an item's file coordinates (character cells in the low byte, a signed
// pixel offset in the high byte) into pixels for the given character height.
void scaleFormItem(QplFormItem* item, int16_t charHeight);
// Converts a text in place to the display character set.
void convertToDisplayChars(char* text);

// The character height used to scale loaded trees; 0 (the default) takes the
// system's height of 8 dialog units (getSystemMetric 2).
void setResLibCharHeight(int16_t charHeight);
// The character height loaded trees are scaled with (for trees built in
// memory that are to look the same).
int16_t resLibCharHeight();
