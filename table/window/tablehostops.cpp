// The table window's calls to the program, with their empty defaults.
#include "table/window/tablehostops.h"

namespace {

// Global: the program's table, installed once at start-up.
const TableHostOps* hostOps = nullptr;

constexpr int32_t kDefaultUndoSteps = 20;
constexpr int32_t kDefaultUndoBytes = 50000;

} // namespace

void setTableHostOps(const TableHostOps* ops) { hostOps = ops; }

void getTableDirectory(char* out) {
    out[0] = '\0';
    if (hostOps && hostOps->getTableDirectory) hostOps->getTableDirectory(out);
}

void setTableDirectory(const char* dir) {
    if (hostOps && hostOps->setTableDirectory) hostOps->setTableDirectory(dir);
}

void getTableUndoLimits(int32_t* steps, int32_t* bytes) {
    *steps = kDefaultUndoSteps;
    *bytes = kDefaultUndoBytes;
    if (hostOps && hostOps->getUndoLimits) hostOps->getUndoLimits(steps, bytes);
}

void addRecentTableFile(QplWindow* window, const char* path) {
    if (hostOps && hostOps->addRecentFile) hostOps->addRecentFile(window, path);
}
