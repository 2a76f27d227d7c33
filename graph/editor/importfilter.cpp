// The graphics import dialog's filter by file type.
#include "graph/editor/importfilter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "framework/files/filetype.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// The file types of each filter, by index.
const std::initializer_list<FileType> kFilterTypes[] = {
    {1, 2, 3, 4, 14, 22, 27, 28, 34, 35, 37, 40, 41, 44, 45},
    {1, 2, 40, 41},
    {22},
    {4},
    {3},
    {27},
    {28},
    {14, 34, 35},
    {37},
    {45},
};
// Taken from the table, so a new row widens the accepted range by itself; the ten rows give
// filters 0 to 9.
constexpr int16_t kFilterCount = static_cast<int16_t>(std::size(kFilterTypes));

} // namespace

int16_t acceptGraphicsImportFile(const char* path, int16_t filter) {
    if (!path) return 0;
    const char* always = findResString(ids::grapheditor::parentDirectory);
    // Tested before the filter's range, so this entry passes even under a filter that lists
    // nothing else.
    if (always && std::strcmp(path, always) == 0) return 1;
    if (filter < 0 || filter >= kFilterCount) return 0;
    const FileType type = getFileType(path);
    // The range test above must come first, as the filter is used directly as an index. Filter 1,
    // for example, accepts types 1, 2, 40 and 41.
    const auto& types = kFilterTypes[filter];
    return std::find(types.begin(), types.end(), type) != types.end() ? 1 : 0;
}
