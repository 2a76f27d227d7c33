// The installed table of command operations from above the graph editor.
#include "graph/editor/graphcommandops.h"

namespace {

// Global: the modules above install their operations once at start-up.
const GraphCommandOps* commandOps = nullptr;

} // namespace

void setGraphCommandOps(const GraphCommandOps* ops) { commandOps = ops; }
const GraphCommandOps* getGraphCommandOps() { return commandOps; }
