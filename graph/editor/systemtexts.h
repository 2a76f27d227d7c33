// System texts: text elements named "SysTextFilename", "SysTextDate" and
// "SysTextTime" whose contents the program writes (the document's file
// name, the local date and time), placed on a new page and refreshed after
// the document was saved or renamed.
#pragma once
#include <cstddef>
#include <cstdint>

struct GraphDocument;

inline constexpr const char* kSysTextFilename = "SysTextFilename";
inline constexpr const char* kSysTextDate = "SysTextDate";
inline constexpr const char* kSysTextTime = "SysTextTime";

// The system texts a new page gets (the preferences of the program).
struct SystemTextChoice {
    int16_t fileName;
    int16_t time;
    int16_t date;
};

// The date as "yyyy-mm-dd" when the two texts differ, else as "dd.mm.yyyy"
// (the two resource texts that tell the program's language); `out` holds 16.
void formatSystemDate(const char* first, const char* second, int year, int month, int day, char* out);

// The plain text of a system text name into `out` (`size` bytes, cut to
// fit): the file name, the local date (its form by the resource texts
// 0x15370055 and 0x15370056) or the local time as "hh:mm:ss". 1, or 0 for
// any other name (out is then empty).
int16_t makeSystemText(const GraphDocument* document, const char* name, char* out, size_t size);

// Places the chosen texts 0.5 cm in from the page's lower left corner, the
// file name lowest, the time above it and the date above that. 1.
int16_t createSystemTexts(GraphDocument* document, const SystemTextChoice& choice);
// A text of the name with its top at y minus its height, at x; `y` moves up
// by the height for the next text. 1, or 0 for no system text name or when
// the element could not be made.
int16_t createSystemText(GraphDocument* document, const char* name, int32_t x, int32_t* y);
// Writes the current text into every element of the name and redraws them
// (the out-of-memory box when that failed).
void refreshSystemText(GraphDocument* document, const char* name);
