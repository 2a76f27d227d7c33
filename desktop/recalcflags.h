// The recalculate-before-printing flag of graph files, kept per file in the
// state file "desktop-recalc" of the settings directory, keyed by the file's
// absolute path. A file without a line has the flag off.
#pragma once
#include <cstdint>
#include <string>

// The flag of the file (an absolute path, code page 850); 0 when the state
// file has no line for it or cannot be read.
int16_t queryRecalcFlag(const std::string& file);
// Stores the flag (0 or 1) through a safe save of the state file; the other
// files' lines stay. 1, or 0 when the file could not be written.
int16_t setRecalcFlag(const std::string& file, int16_t flag);
