// The renderers behind the graph export wrappers, installed at start-up.
#pragma once

struct GraphExportOps;
struct GraphPreviewOps;

// The table of this module's renderers for the export wrappers.
extern const GraphExportOps kGraphExportRenderers;
// The graph file writer's preview: renderGraphPreview in chunk 1.
extern const GraphPreviewOps kGraphFilePreview;
// Installs both tables (setGraphExportOps, setGraphPreviewOps).
void installGraphExportRenderers();
// Removes them again.
void removeGraphExportRenderers();
