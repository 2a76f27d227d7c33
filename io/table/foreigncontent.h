// Files that no table importer reads, told by their content whatever their
// extension says: archives, Office Open XML and OpenDocument files, PDF and
// pictures.
#pragma once
#include <string>

// What the file is, in words for the user's message ("an Office Open XML
// workbook (.xlsx) ..."), or "" when it may be a table the importers read.
std::string describeForeignContent(const char* path);
