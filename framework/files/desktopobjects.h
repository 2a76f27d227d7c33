// Desktop objects: program and folder objects become freedesktop.org desktop
// entries in the user's data directory ($XDG_DATA_HOME, else
// ~/.local/share): programs in applications/, folders in
// desktop-directories/, each named after its object id
// ("<QAVO_CHARTS>" -> qavo-QAVO_CHARTS.desktop; the program's own id "<QAVO>"
// -> qavo.desktop). An entry of the same id is replaced.
// Texts are written as given; the values are escaped as desktop entries
// require, so that no text can add keys or change the command.
#pragma once
#include <cstdint>

// The object id that names the desktop itself; it is never destroyed.
constexpr const char* kDesktopObjectId = "<WP_DESKTOP>";

// A folder object (Type=Directory). The location is not used: entries have
// one place. Returns a nonzero handle, 0 on failure.
int32_t createFolderObject(const char* title, const char* location, const char* objectId);
// A program object (Type=Application) that runs the program file with the
// parameters (split at blanks; "..." keeps blanks inside one parameter).
int32_t createProgramObject(const char* title, const char* parameters, const char* location, const char* objectId,
                            const char* programFile);
// A program object with a start directory, and with the file filter (such as
// "*.QGF") and file type it opens recorded in the entry when given.
int32_t createAssociatedProgramObject(const char* title, const char* programFile, const char* startDir,
                                      const char* location, const char* objectId, const char* filter, const char* type);
// Removes the entry of the id. 1 when one was removed; 0 when there was none,
// it could not be removed, or the id is kDesktopObjectId.
int16_t destroyObject(const char* objectId);
// The path of the entry file of an object id (kMaxPath bytes); 0 when the id
// gives no usable name or there is no data directory. folder selects the
// folder kind.
int16_t getDesktopEntryPath(const char* objectId, int16_t folder, char* out);
