// The settings file QAVO.CFG: a chunked file of the magic "Q9G3" and records
// of a 16-bit tag and a 32-bit length (both big-endian) around payloads whose
// fields keep their own byte order. Read once at start into the program-wide
// settings and preferences, written once at the end. Files back to "Q9G(" are
// read.
#pragma once
#include <cstdint>

constexpr const char* kSettingsFileName = "QAVO.CFG";
constexpr int32_t kSettingsMagic = 0x51394733;       // "Q9G3", written
constexpr int32_t kOldestSettingsMagic = 0x51394728; // "Q9G("

// Writes QAVO.PAL and QAVO.CFG into the settings directory; 1 in every case
// (a failure is reported, and the old file stays).
int16_t saveSettings();
// Reads QAVO.PAL and QAVO.CFG (the settings directory's, else the program
// directory's) and applies them. 1, or 0 when memory ran out while growing
// the recent-file list.
int16_t loadSettings();
// The record filter of the reader: whether a record with this tag is read.
bool acceptSettingsTag(int16_t tag);
// The font id for a font name read from the file, with notification of
// replacements; the generic font "*" when none matches.
int16_t findSettingsFont(const char* name, int16_t codePage);

// The two halves on a given path. writeSettingsFile: 1, or 0 after reporting
// (the old file kept). readSettingsFile: as loadSettings, without the
// palette; a missing file keeps the defaults and runs only the last step.
int16_t writeSettingsFile(const char* path);
int16_t readSettingsFile(const char* path);
