// Path texts: splitting, joining, extensions, resolving and numbered names.
// Paths are Linux paths with '/' as the one separator and no drive letters;
// out buffers hold kMaxPath (1024) bytes unless said otherwise, and results
// are cut to fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/files/streamfile.h"

// Copies a text into an out buffer of kMaxPath bytes, cut to fit and ended by
// a NUL; the text may lie in the buffer itself.
void copyPathOut(char* out, std::string_view text);
// Splits at the last '/': the directory before it (without the '/'; "/" for a
// file in the root) and the name behind it. Without a '/' the directory is ""
// and the name the whole path. Either out may be null.
void splitPath(const char* path, char* dir, char* name);
// out = dir + '/' + name; no '/' is added when dir ends with one, and an empty
// dir gives '/' + name. out may be the same buffer as dir.
void joinPath(char* out, const char* dir, const char* name);
// Replace every '\' by '/' (or the reverse) in place.
void toForwardSlashes(char* text);
void toBackslashes(char* text);
// A path written by an older version or another system: a leading drive
// ("C:") is dropped and every '\' becomes '/', in place.
void convertLegacyPath(char* text);
// The text after the last '.' of the name part; "" when the name has none.
void getFileExtension(const char* path, char* out);
// Replaces the extension of the name part, or appends '.' + ext.
void setFileExtension(char* path, const char* ext);
// 1 when the path is not empty, fits in kMaxPath and holds no control
// character; else 0.
int16_t isValidPath(const char* path);
int16_t isPathSeparator(char c);
// The first / last separator of the text, or null.
const char* findNextSeparator(const char* text);
const char* findLastSeparator(const char* text);
char* findNextSeparator(char* text);
char* findLastSeparator(char* text);
// Resolves a relative path against a base directory: "." is skipped, ".."
// drops the last component; a leading '/' of the relative path is ignored.
// An empty result is "/". out may be the same buffer as base.
void resolvePath(char* out, const char* base, const char* relative);
// The name with the next version number, without extension: suffix form
// PLAN -> PLAN_00 -> PLAN_01, prefix form PLAN -> 00_PLAN -> 01_PLAN, names
// of any length. `name` is a buffer of `size` bytes; a numbered name that
// would not fit it (numbering adds up to three characters) gives "".
void nextNumberedName(char* name, size_t size, int16_t prefix, char separator);
