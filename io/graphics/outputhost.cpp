// The host of printing and the copy tool: verb-first wrappers with the
// defaults of empty slots.
#include "io/graphics/outputhost.h"

#include "framework/files/streamfile.h"

namespace {

constexpr GraphOutputHostOps kNoHost{};
// Global: the table the shell installs at start-up.
const GraphOutputHostOps* hostOps = &kNoHost;
// Global: the directory answered while no host keeps one.
char scratchDirectory[kMaxPath];

} // namespace

void setGraphOutputHostOps(const GraphOutputHostOps* ops) { hostOps = ops ? ops : &kNoHost; }

char* graphExportDirectory() {
    if (hostOps->exportDirectory) return hostOps->exportDirectory();
    scratchDirectory[0] = '\0';
    return scratchDirectory;
}

char* graphListDirectory() { return hostOps->listDirectory ? hostOps->listDirectory() : graphExportDirectory(); }

int16_t editGraphFileList(QplWindow* owner, std::vector<std::string>* files, char* directory) {
    return hostOps->editFileList ? hostOps->editFileList(owner, files, directory) : 0;
}

int16_t selectGraphDirectory(QplWindow* owner, StringId title, const char* label, char* directory) {
    return hostOps->selectDirectory ? hostOps->selectDirectory(owner, title, label, directory) : 0;
}
