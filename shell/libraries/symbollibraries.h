// The symbol libraries the program knows: folders of graph files whose
// pictures are dragged into graphs, each described by a descriptor file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/libraries/symbollibraryfile.h"

// The libraries, in the order they were read and created.
std::vector<SymbolLibrary>& symbolLibraries();

// Reads the descriptors ("*.QSL") of each directory of `dirs` in turn, in
// byte order of their names; a descriptor whose name was met in an earlier
// directory is passed over. A relative folder lies in the descriptor's own
// directory. A descriptor that cannot be opened or is cut short is reported
// and ends the reading (0; the libraries read so far stay). Then each library
// whose folder is known to be missing loses its descriptor and its entry; a
// folder that cannot be queried keeps both. 1 when every descriptor was read.
int16_t readSymbolLibrariesFrom(const std::vector<std::string>& dirs, std::vector<SymbolLibrary>& out);
// readSymbolLibrariesFrom the settings directory, then the program directory,
// into symbolLibraries().
int16_t readSymbolLibraries();

// Writes the descriptor of `library` (a read-only one is refused). 1/0, each
// failure reported with the descriptor's path.
int16_t writeSymbolLibrary(const SymbolLibrary& library);

// Creates a library named `name` in `dir`: the first free folder "SYMBOLn"
// (n = 0..98, free in every directory of `taken` too) with its descriptor
// beside it, appended to `out`. 0 with nothing left behind when the folder or
// the descriptor cannot be made.
int16_t createSymbolLibrary(const std::string& name, const std::string& dir, const std::vector<std::string>& taken,
                            std::vector<SymbolLibrary>& out);

// Deletes the library at `index`: its descriptor and entry, and, when the
// program made its folder ("SYMBOLn" beside the descriptor "SYMBOLn.QSL"),
// its symbol files ("*.QGF") and the folder; a folder of the user's keeps
// every file. Each failure is reported.
void deleteSymbolLibrary(std::vector<SymbolLibrary>& libraries, size_t index);
