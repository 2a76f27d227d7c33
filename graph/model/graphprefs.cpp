// The program's graph preferences.
#include "graph/model/graphprefs.h"

GraphPreferences& graphPreferences() {
    // Global: the one set of the program (see the header).
    static GraphPreferences preferences;
    return preferences;
}
