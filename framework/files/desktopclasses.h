// Desktop classes of document files: a class is a MIME type of the
// freedesktop.org shared-mime-info database in the user's data directory
// ($XDG_DATA_HOME, else ~/.local/share), with its file name patterns and the
// magic of the files' headers; the user's default applications of a type are
// the lines of $XDG_CONFIG_HOME/mimeapps.list (else ~/.config).
#pragma once
#include <cstdint>
#include <string>

// A class this system knows: its name, MIME type, the pattern of its files'
// names (matched in any case) and the big-endian magic at the start of its
// files (a second, older one when not 0).
struct DesktopClassType {
    const char* className;
    const char* mimeType;
    const char* comment;
    const char* glob;
    uint32_t magic;
    uint32_t olderMagic;
};
// The classes of graph and table documents; null for any other name.
const DesktopClassType* findDesktopClass(const char* className);

// Writes the package $XDG_DATA_HOME/mime/packages/qavo-<class>.xml of a
// known class and rebuilds the user's MIME database (update-mime-database).
// The module name is not used: the database names no code. 1, or 0 for an
// unknown class (nothing written) or when the package cannot be written.
int16_t registerDesktopClass(const char* className, const char* moduleName);
// Removes the package of the class and rebuilds the database; it does not
// wait afterwards. 1 when a package was removed, else 0.
int16_t deregisterDesktopClass(const char* className);
// Removes the default-application lines of the MIME type from mimeapps.list;
// every other byte of the file stays. 1 when a line was removed, else 0.
int16_t removeAssocType(const char* mimeType);
// removeAssocType for the type whose files the pattern (such as "*.QGF")
// names: a known class's pattern, or one of the user's MIME database.
int16_t removeAssocFilter(const char* filter);
// A module in use is never locked on this system: its file can be replaced
// while it runs, and the running program keeps the old one. Nothing to do;
// always 1.
int16_t releaseModule(const char* moduleFile);
// The user's MIME folder ($XDG_DATA_HOME/mime) and mimeapps.list; empty when
// there is no home.
std::string getUserMimeDir();
std::string getMimeAppsListPath();
