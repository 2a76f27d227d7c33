// Finding and opening the tables linked to a chart's data sets.
#include "chart/model/linkedtables.h"

#include <cstring>

#include "chart/model/chart.h"
#include "chart/model/chartcomputeops.h"
#include "chart/model/chartpreferences.h"
#include "framework/base/alert.h"
#include "framework/base/ownedstring.h"
#include "framework/files/filetype.h"
#include "framework/files/paths.h"
#include "framework/resources/reslib.h"
#include "views/fileselect.h"
#include "framework/windows/window.h"
#include "graph/model/graphdocument.h"
#include "platform/os/file.h"
#include "resources/stringids.h"
#include "table/window/tablehostops.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"

namespace {

// Turns the file name stored in a chart's link into a table window. The lookup goes from the
// cheapest answer to the most intrusive: a window already showing the file, the stored path, the
// same file name in two other folders, and last a question to the user. Each step runs when the
// ones before gave no window. When the file turns up under another path, the link is rewritten and
// the document marked modified, so the next lookup succeeds at once. Windows with an owner are
// never asked anything.
constexpr FileType kTableFileType = 5;

// A link name comes from a graph file: only an existing regular file is
// opened (never a device, a pipe or a folder), and only for reading.
bool isOpenableTableFile(const char* path) {
    os::PathInfo info;
    return path && *path && os::statPath(path, info) && info.exists && info.isRegular;
}

QplWindow* openTableReadOnly(const char* path, int16_t hidden) {
    if (!isOpenableTableFile(path)) return nullptr;
    // The missing-file question is always suppressed; the caller decides what to ask.
    const int16_t flags = static_cast<int16_t>(tableopen::noQuestion | (hidden ? tableopen::hidden : 0));
    return openTableWindow(path, "", 0, flags);
}

// A null graph counts as having no owner, so questions are shown for it.
bool ownedWindow(const QplWindow* graph) { return graph && graph->ownerTag != 0; }

// The candidate `folder`/<file name of the link>: asked about (unless the
// graph window has an owner) and opened. Null when it does not exist, is
// refused or cannot be opened; *tried is set when it existed.
QplWindow* tryCandidate(QplWindow* graph, const char* folder, const char* name, int16_t hidden, std::string& opened) {
    if (!folder || !*folder) return nullptr;
    char file[1024];
    char candidate[1024];
    // Just the file name of the link is kept and its own folder dropped: a link to F in folder A
    // is looked for as F in `folder`.
    splitPath(name, nullptr, file);
    joinPath(candidate, folder, file);
    if (!isOpenableTableFile(candidate)) return nullptr;
    // Answer 1 refuses the candidate. The question comes after the existence check, so it is never
    // asked about a missing file.
    if (!ownedWindow(graph) &&
        showMessage(ids::table::linkedTableCandidate, 0, static_cast<const char*>(candidate)) == 1)
        return nullptr;
    QplWindow* window = openTableReadOnly(candidate, hidden);
    if (window) opened = candidate;
    return window;
}

std::string resourceText(StringId id) { return getResString(id); }

int16_t acceptTableFile(const char* name, int16_t) { return getFileType(name) == kTableFileType ? 1 : 0; }

} // namespace

const char* defaultTableName() { return getResString(ids::graph::defaultTableName); }

bool isNotLinkedName(const char* name) {
    // Null is not a placeholder name; openLinkedTables passes such a link on and openLinkedTable
    // answers it with null.
    if (!name) return false;
    return std::strcmp(name, getResString(ids::graph::placeholderNameA)) == 0 ||
           std::strcmp(name, getResString(ids::graph::placeholderNameB)) == 0;
}

QplWindow* openLinkedTable(QplWindow* graph, Chart* chart, int32_t link, int16_t hidden, int16_t* wasOpen) {
    *wasOpen = 0;
    ChartDataStore& store = chart->dataStore;
    if (link < 0 || link >= store.linkCount || !store.links[link].fileName) return nullptr;
    // A working copy: the file dialog may replace it while the link keeps its old name until a
    // table has really been opened.
    std::string name = store.links[link].fileName;
    if (name.empty()) return nullptr;
    // Comes before any file check, so an open table is found even if its file has since gone. The
    // link stays unchanged.
    if (QplWindow* open = findTableWindowByPath(name.c_str())) {
        *wasOpen = 1;
        return open;
    }
    // The stored path still works, so neither the link nor the modified mark is touched.
    if (QplWindow* window = openTableReadOnly(name.c_str(), hidden)) {
        if (!hidden) addRecentTableFile(window, name.c_str());
        return window;
    }
    std::string opened;
    QplWindow* window = tryCandidate(graph, chartPreferences.defaultTableFolder, name.c_str(), hidden, opened);
    GraphDocument* document = graph ? chartDocumentOf(graph) : nullptr;
    // A document without a file name has no folder to search.
    if (!window && document && document->fileName[0]) {
        char folder[1024];
        splitPath(document->fileName, folder, nullptr);
        window = tryCandidate(graph, folder, name.c_str(), hidden, opened);
    }
    if (!window) {
        // Repeats until the name is an openable file, because the user may pick an unusable one.
        // An owned window, an answer other than 0 or a cancelled dialog ends it early; the open
        // below then fails on the same check and the result is null. A stored file that exists
        // skips the loop and is tried once more.
        while (!isOpenableTableFile(name.c_str())) {
            if (ownedWindow(graph)) break;
            if (showMessage(ids::table::linkedTableNotFound, 0, name.c_str()) != 0) break;
            if (!chooseLinkedTableFile(name)) break;
        }
        window = openTableReadOnly(name.c_str(), hidden);
        if (window) opened = name;
    }
    if (!window) return nullptr;
    if (!hidden) addRecentTableFile(window, opened.c_str());
    if (document) document->modified = 1;
    // Reached only with an open window, so a failed search never overwrites the stored name.
    setString(&store.links[link].fileName, opened.c_str());
    return window;
}

// A link that cannot be opened does not stop the loop or change the result.
int16_t openLinkedTables(QplWindow* graph, int16_t hidden) {
    GraphDocument* document = chartDocumentOf(graph);
    if (!document || document->charts.count == 0) return 0;
    for (int32_t i = 0; i < document->charts.count; ++i) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&document->charts, i));
        for (int32_t link = 0; link < chart->dataStore.linkCount; ++link) {
            if (isNotLinkedName(chart->dataStore.links[link].fileName)) continue;
            int16_t wasOpen = 0;
            QplWindow* table = openLinkedTable(graph, chart, link, hidden, &wasOpen);
            if (table && wasOpen && !hidden) raiseWindow(table);
        }
    }
    return 1;
}

int16_t chooseLinkedTableFile(std::string& name) {
    char folder[1024] = {};
    char file[1024] = {};
    splitPath(name.c_str(), folder, file);
    // The request holds pointers into these local strings, so they must live until selectFile
    // returns.
    const std::string title = resourceText(ids::graph::openTitle);
    const std::string filter = resourceText(ids::table::tableDocumentsFilter);
    const char* filters[1] = {filter.c_str()};
    FileRequest request;
    initFileRequest(&request);
    request.title = title.c_str();
    request.filterCount = 1;
    request.filterTexts = filters;
    request.acceptFile = acceptTableFile;
    // folder and file go in as the link's present location and come back as the user's choice.
    if (!selectFile(&request, folder, sizeof folder, file, sizeof file)) return 0;
    char oldFile[1024] = {};
    splitPath(name.c_str(), nullptr, oldFile);
    // The same file name in another folder is taken without a question. For a different name an
    // answer other than 0 cancels and leaves `name` as it was.
    if (std::strcmp(oldFile, file) != 0 &&
        showMessage(ids::table::replaceLinkedTable, 0, static_cast<const char*>(oldFile),
                    static_cast<const char*>(file)) != 0)
        return 0;
    char chosen[1024];
    joinPath(chosen, folder, file);
    name = chosen;
    return 1;
}
