// The search and replace form: non-modal, it stays open while its caller
// searches between the commands the user gives. GUI thread.
//
//     if (openSearchDialog(&request, 0)) {
//         while (runSearchDialog(&request)) {
//             ... find or replace as request.flags say, count request.replaceCount ...
//         }
//     }
//     closeSearchDialog(&request);   // reports the replacements
#pragma once
#include <cstdint>

#include "framework/windows/form.h"

// Flags bits.
namespace searchflag {
constexpr uint16_t option2 = 0x0001, option13 = 0x0002, option14 = 0x0004, option16 = 0x0008;
constexpr uint16_t replace = 0x0010, replaceAll = 0x0020, find = 0x0040, close = 0x0080;
constexpr uint16_t inSelection = 0x0100, stop = 0x0200, keepOption16Disabled = 0x0400;
constexpr uint16_t commands = replace | replaceAll | find;
} // namespace searchflag

// Items of "RSCSRTX" template 0.
namespace searchitem {
constexpr int16_t option2 = 2, find = 3, replace = 4, replaceAll = 5, close = 6, searchText = 10, replaceText = 11,
                  option13 = 13, option14 = 14, opposite16 = 15, option16 = 16, restart = 17;
} // namespace searchitem

constexpr int32_t kSearchTextSize = 1025;

// The caller's record, kept while the form is open.
struct SearchRequest {
    uint16_t flags;
    char* searchText;  // kSearchTextSize bytes
    char* replaceText; // kSearchTextSize bytes
    int32_t position;  // the caller's; -2 after the form closed
    int32_t callerValue;
    int32_t replaceCount; // -1 while none were counted
    QplForm form;
};

// 1 when the form is open (also when it already was), 0 when it cannot be
// opened or shown.
int16_t openSearchDialog(SearchRequest* request, int16_t reduced);
// Waits for the user's next command: 1 with its bit in flags, 0 when the
// form ends.
int16_t runSearchDialog(SearchRequest* request);
// Closes the form; reports the replacements when any were counted.
void closeSearchDialog(SearchRequest* request);
