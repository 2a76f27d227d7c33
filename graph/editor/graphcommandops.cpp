// The installed table of command operations from above the graph editor.
#include "graph/editor/graphcommandops.h"

namespace {

// Global: the modules above install their operations once at start-up.
const GraphCommandOps* commandOps = nullptr;

} // namespace

void setGraphCommandOps(const GraphCommandOps* ops) { commandOps = ops; }
const GraphCommandOps* getGraphCommandOps() { return commandOps; }

int16_t importClipboardPicture(GraphDocument* document, const char* format, const char* path) {
    return canImportClipboardPicture() ? commandOps->importClipboardPicture(document, format, path) : 0;
}
bool canImportClipboardPicture() { return commandOps && commandOps->importClipboardPicture; }
