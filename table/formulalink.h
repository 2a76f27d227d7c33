// Linked tables of LINK() formulas: finding or opening the table a link
// names, reading one of its cells, and copying a whole column of it.
#pragma once
#include <cstdint>
#include <string>

struct TableDocument;
struct FormulaEvalContext;

// The table opened last for a link, kept for one recalculation by the
// routine that starts it.
struct LinkCache {
    std::string fileName;            // upper-cased path of the file opened last
    TableDocument* window = nullptr; // its table, or none
    std::string options;             // the options given with an Excel file, else empty
};

// Empties the cache.
void resetLinkCache(LinkCache* cache);

// The table of a linked file: a table window open on the path (or on the
// file of that name beside the document) or the cache's table, else the file
// opened in a new hidden table that joins the document's linked tables. Only
// regular files are opened. When the path does not exist but the file beside
// the document does, the user is asked (0x04D20099) before it is used; a
// table owned by a macro or a remote session gives up silently. Null when
// none can be had.
TableDocument* findLinkedTable(TableDocument* doc, LinkCache* cache, const char* path, const char* options,
                               int32_t column);
// The stored text of the linked table's cell (line, column), copied to out.
// 1, or 0 when no table can be had.
int16_t readLinkedCell(TableDocument* doc, LinkCache* cache, const char* path, const char* options, int32_t line,
                       int32_t column, std::string* out);
// A formula that is only LINK("file"[, "options"], n): copies column n of the
// linked table into the formula's column from its first line to the end of
// the table, empty texts below the copied lines; a text link ("Q7LINK"
// options, not Excel) takes its title from the linked table's line 1 and its
// data from line 2. 1, or 0 when no table can be had or a cell cannot be
// stored (message shown).
int16_t copyLinkedColumn(FormulaEvalContext* context, LinkCache* cache, const char* path, const char* options,
                         int32_t column);

// The stand-in for a table window opened for a link: the regular file read
// into a new document without window (QTF and older table files; other files
// through the import with the options). Null when it cannot be read (message
// shown by the reader).
TableDocument* openHiddenTable(const char* path, const char* options);

// Destroys the linked tables of the document, last first, and empties the
// list. Tables that were open before the recalculation are not in it.
void closeLinkedTables(TableDocument* doc);
