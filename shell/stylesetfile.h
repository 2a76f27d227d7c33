// Curve style set files: QLO holds the line, marker, marker line and marker
// fill sets, QFO the curve fill set, both of the program's curveStyleSets.
// Written in the current version 4201; read in 4201, 4200 (colours of four
// packed bytes) and the oldest form without header.
#pragma once
#include <cstdint>

constexpr int16_t kStyleSetFileVersion = 4201;

// 1 on success; 0 after the failure was reported with the path. A save goes
// through a work file, so a failed save keeps the old file. A read failure
// leaves the entries read so far in place.
int16_t writeLineStyleSetFile(const char* path);
int16_t readLineStyleSetFile(const char* path);
int16_t writeFillStyleSetFile(const char* path);
int16_t readFillStyleSetFile(const char* path);

// The names the two pages save and load under: saving keeps the set's
// extension ("QLO" or "QFO") in any case and gives any other name the set's
// in lower case; loading takes the name as given when it exists (in any
// case), else the name with the set's extension. `out` holds kMaxPath bytes.
void styleSetSavePath(const char* name, const char* extension, char* out);
void styleSetLoadPath(const char* name, const char* extension, char* out);
