// The names files are written under and found by: one rule for every save,
// export, print file, library and work file, and the lookup of a name given
// in another case. Paths hold kMaxPath (1024) bytes.
//
// A name the user or a caller gives is used exactly as given: its case, its
// blanks and its extension. Only a name without extension gets one, the
// program's default for the file, always in lower case ("plan" becomes
// "plan.qgf"; "PLAN" becomes "PLAN.qgf"; "Plan.QGF" stays).
#pragma once
#include <cstdint>

// Appends '.' and `ext` in lower case when the name part of `path` has no
// extension (or `ext` in capitals when only a file of that name exists); a
// name with one is left as it is.
void addDefaultExtension(char* path, const char* ext);
// The name of a file whose format is fixed by `ext` (an export): a name
// whose extension is `ext` in any case is left as it is; one without
// extension gets `ext` in lower case; any other extension is replaced by
// `ext` in lower case (a picture is not written under the name of a graph
// or a table file).
void setFormatExtension(char* path, const char* ext);
// The extension in lower case, as the program writes it (`out` holds at
// least strlen(ext) + 1 bytes).
void lowerExtension(const char* ext, char* out);
// The name a file dialog proposes for a document written in another form:
// the folder of `documentPath` into `dir` and its name with `ext` (lower
// case) in place of its extension into `name` (both kMaxPath bytes). A
// document without path gives dir "" and "*." + ext. 1 when the document
// had a path.
int16_t proposeTargetName(const char* documentPath, const char* ext, char* dir, char* name);

// The file a name given in any case means: `path` itself when it names a
// file or directory; else, component by component, the entry whose name
// differs only in case (files named by another system, or by scripts of the
// older platform, where names were found in any case). Of two such entries
// the first in byte order is taken. 1 and the path into `out` (which may be
// `path`), or 0 and `out` untouched when no such file exists.
int16_t findFileInAnyCase(const char* path, char* out);
