// The graph file commands' table of outside services, with the defaults of
// a program that has none of them yet.
#include "graph/editor/graphfileops.h"

namespace {

// Global: installed by the shell at start-up.
const GraphFileOps* fileOps = nullptr;

} // namespace

void setGraphFileOps(const GraphFileOps* ops) { fileOps = ops; }

int16_t importGraphicsFile(GraphDocument* d, const char* path, FileType type, int16_t mode) {
    return fileOps && fileOps->importGraphicsFile ? fileOps->importGraphicsFile(d, path, type, mode) : 0;
}
int32_t importGemData(GraphDocument* d, StreamFile* stream) {
    return fileOps && fileOps->importGemData ? fileOps->importGemData(d, stream) : 0;
}
void getSaveStartDirectory(QplWindow* frame, int16_t asTemplate, char* out) {
    out[0] = '\0';
    if (fileOps && fileOps->getStartDirectory) fileOps->getStartDirectory(frame, asTemplate, out);
}
void addRecentGraphFile(QplWindow* frame, const char* path) {
    if (fileOps && fileOps->addRecentFile) fileOps->addRecentFile(frame, path);
}
void announceSavedFile(const char* path) {
    if (fileOps && fileOps->announceSavedFile) fileOps->announceSavedFile(path);
}
