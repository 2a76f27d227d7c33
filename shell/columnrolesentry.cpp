// The preferences' column roles buttons.
#include "shell/columnrolesentry.h"

#include <algorithm>
#include <cstring>

#include "table/window/roleoptionsdialog.h"

int16_t editPreferenceColumnRoles(char* pattern, uint16_t* flags, int32_t limit) {
    if (!pattern || !flags || limit <= 0) return 0;
    // The dialog works on a pattern buffer of its own size.
    char edited[257] = {};
    std::strncpy(edited, pattern, sizeof edited - 1);
    if (!editColumnRoleOptions(edited, flags, 0)) return 0;
    const size_t keep = std::min(std::strlen(edited), static_cast<size_t>(limit - 1));
    std::memcpy(pattern, edited, keep);
    pattern[keep] = '\0';
    return 1;
}
