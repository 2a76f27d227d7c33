// The copy tool's run: the analysis of every listed graph file and its
// table links, then the copies of the graph files with their links turned to
// the copied tables, and of the tables themselves, all written to the log.
// Every file is written beside its target and takes the target's place only
// when complete, so a failed copy leaves an older target whole.
#include "io/graphics/copytool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "chart/model/chart.h"
#include "chart/model/datastore.h"
#include "chart/model/linkedtables.h"
#include "framework/base/alert.h"
#include "framework/base/ownedstring.h"
#include "framework/files/directories.h"
#include "framework/files/files.h"
#include "framework/files/paths.h"
#include "framework/files/safesave.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/file/graphfile.h"
#include "graph/model/graphdocument.h"
#include "resources/stringids.h"

namespace {

namespace copyitem {
// Item numbers in the tool's form: one shows the name of the file in work, the other the running
// count of graph files copied.
constexpr int16_t current = 18, copied = 23;
} // namespace copyitem

// The owner tag of hidden windows the tool opens.
constexpr int32_t kToolOwner = -2;
// The most characters of a file name the status item is given; the log, the targets and the
// messages keep the full name.
constexpr size_t kShownName = 31;

// The log, written as the run goes; a failed write of the log does not stop
// the run.
struct CopyLog {
    // The struct has no destructor of its own, so copyGraphFiles calls close on each way out once
    // openLog has succeeded. A new early return there needs the same call.
    StreamFile stream{};
    bool open = false;
    void add(const char* text) {
        // Before openLog succeeds and after close, add does nothing, so text may be passed without
        // asking whether there is a log. A null text is skipped as well.
        if (open && text) writeBytes(&stream, text, static_cast<int32_t>(std::strlen(text)));
    }
    void add(const std::string& text) { add(text.c_str()); }
    void close() {
        if (open) closeStream(&stream);
        open = false;
    }
};

std::string joined(const char* dir, const std::string& name) {
    // The path is built in a local buffer of kMaxPath characters and returned as a string of its
    // own, so the result outlives the buffer.
    char out[kMaxPath];
    joinPath(out, dir, name.c_str());
    return out;
}

std::string fileNameOf(const std::string& path) {
    char dir[kMaxPath], name[kMaxPath];
    splitPath(path.c_str(), dir, name);
    return name;
}

// Links that name no table file: they count as existing and are neither
// redirected nor copied.
bool isLeftAlone(const char* path) {
    // Null and empty are tested first, so the comparisons and isNotLinkedName get a real string.
    // collectLinks, redirectLinks and restoreLinks share this one test and have to agree: a link
    // skipped by one must be skipped by the others.
    return !path || !*path || std::strcmp(path, getResString(ids::graph::copyToolDataInChart)) == 0 ||
           std::strcmp(path, getResString(ids::graph::copyToolNoTable)) == 0 || isNotLinkedName(path);
}

bool isSameFile(const std::string& a, const std::string& b) {
    // With an error code passed, the comparison reports failure instead of throwing, and a failure
    // counts as "not the same file". Two spellings of one path do compare equal, because the files
    // themselves are compared and not the strings.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void showStatus(CopyToolState* s, int16_t item, const char* text) {
    // The run also works without a form; then nothing is shown.
    if (s->form) setFormItemText(s->form, item, text);
}

// Appends the table links of every chart of the document.
bool collectLinks(GraphDocument* d, int32_t graphIndex, std::vector<TableLinkEntry>* out) {
    // Running out of memory while the list grows ends as a false result. Entries appended before
    // that stay in the list, so after a false the caller has an incomplete list and must not copy
    // by it.
    try {
        for (int32_t c = 0; c < d->charts.count; ++c) {
            auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, c));
            if (!chart) continue;
            const ChartDataStore& store = chart->dataStore;
            for (int16_t i = 0; i < store.linkCount; ++i) {
                const char* path = store.links[i].fileName;
                if (isLeftAlone(path)) continue;
                // Whether the table exists is looked up now and stored; reportMissingTables relies
                // on that stored answer. The chart pointer belongs to the open document, while
                // path and name are the entry's own and remain readable once the graph is closed.
                out->push_back(
                    {path, fileNameOf(path), graphIndex, chart, 0, fileExists(path) ? int16_t{1} : int16_t{0}});
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Points every table link of the document to the table target; the old
// names go to `previous` in link order. false when memory ran out.
bool redirectLinks(GraphDocument* d, const char* tableTarget, std::vector<std::string>* previous) {
    for (int32_t c = 0; c < d->charts.count; ++c) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, c));
        if (!chart) continue;
        ChartDataStore& store = chart->dataStore;
        for (int16_t i = 0; i < store.linkCount; ++i) {
            // A reference to the pointer inside the link, so that setString changes the link and
            // not a local copy.
            char*& path = store.links[i].fileName;
            // The old name is saved before the link changes, and also for links that are then left
            // alone (null becomes an empty string). Thus the position in the list equals the
            // position of the link: of three links with the second left alone, the third is still
            // entry 2.
            previous->push_back(path ? path : "");
            if (isLeftAlone(path)) continue;
            // Only the folder changes: a link to C:/data/sales.qtf with the target D:/out becomes
            // sales.qtf in D:/out. copyTablesOf builds its target from the same folder and file
            // name, so the copied graph finds the copied table.
            if (!setString(&path, joined(tableTarget, fileNameOf(path)).c_str())) return false;
        }
    }
    return true;
}

bool restoreLinks(GraphDocument* d, const std::vector<std::string>& previous) {
    // One counter runs on through all charts and must visit the links in the order of
    // redirectLinks. With two links in the first chart and three in the second, the second chart
    // takes entries 2 to 4.
    size_t k = 0;
    for (int32_t c = 0; c < d->charts.count; ++c) {
        auto* chart = static_cast<Chart*>(getArrayPtr(&d->charts, c));
        if (!chart) continue;
        ChartDataStore& store = chart->dataStore;
        // The bound on k matters when redirectLinks stopped halfway or was never reached: links
        // without a saved name were not changed and are not touched here. Names that are left
        // alone were not redirected either, so they need no restoring.
        for (int16_t i = 0; i < store.linkCount && k < previous.size(); ++i, ++k)
            if (!isLeftAlone(previous[k].c_str()) && !setString(&store.links[i].fileName, previous[k].c_str()))
                return false;
    }
    return true;
}

// The document into a new file beside the target, which takes the target's
// place when complete. Reports a read-only target (0x1537000D) and a failed
// write (0x15370006).
bool writeCopyToolGraphCopy(GraphDocument* d, const std::string& target) {
    // Each failure in this function is shown to the user here or by the writer, so the caller only
    // has to log it.
    if (isReadOnlyFile(target.c_str())) {
        showMessage(ids::graph::fileReadOnly, 1, target.c_str());
        return false;
    }
    StreamFile stream{};
    char work[kMaxPath];
    if (!beginSafeSave(&stream, target.c_str(), work)) {
        showMessage(ids::graph::fileReadOnly, 1, target.c_str());
        return false;
    }
    // The stream leads to the work file, although the writer is given the name of the final
    // target. On failure the work file is abandoned and the target is not replaced.
    if (!writeGraphFile(d, &stream, target.c_str())) {
        abandonSafeSave(&stream, work);
        return false; // the writer reported it
    }
    if (!finishSafeSave(&stream, target.c_str(), work)) {
        showMessage(ids::graph::fileNotSaved, 1, target.c_str());
        return false;
    }
    return true;
}

// A table, byte for byte, beside its target and then in its place.
bool copyTableFile(const std::string& source, const std::string& target) {
    // A table that already lies in the target folder counts as copied. Without this test the file
    // would be replaced by a copy of itself.
    if (isSameFile(source, target)) return true;
    StreamFile in{};
    StreamFile out{};
    char work[kMaxPath];
    int32_t size = 0;
    // The size is taken before the copy starts and sets how many bytes are copied.
    if (!getFileSize(source.c_str(), &size) || !openStream(&in, source.c_str(), 'r')) return false;
    if (!beginSafeSave(&out, target.c_str(), work)) {
        closeStream(&in);
        return false;
    }
    const bool copied = copyStreamBytes(&out, &in, size) != 0;
    // The source is closed before the result is looked at, so the success and the failure path
    // both leave it closed.
    closeStream(&in);
    if (!copied) {
        abandonSafeSave(&out, work);
        return false;
    }
    return finishSafeSave(&out, target.c_str(), work) != 0;
}

// A graph window together with the note whether it was there before the tool asked for it. That
// note decides in closeGraph whether the window is destroyed, and in copyOneFile whether its links
// are restored.
struct OpenedGraph {
    QplWindow* frame = nullptr;
    bool wasOpen = false;
};

OpenedGraph openGraph(const std::string& path) {
    OpenedGraph g;
    // A window already showing the file is used as it is; otherwise the file is opened in one
    // carrying the tool's owner tag. frame is still null when opening failed, so callers have to
    // test it.
    g.frame = findGraphWindow(path.c_str());
    g.wasOpen = g.frame != nullptr;
    if (!g.frame) g.frame = openGraphWindow(path.c_str(), 0, 0, 0, kToolOwner, 0, 0);
    return g;
}

void closeGraph(OpenedGraph& g) {
    // Windows that were open before are left to their user. Clearing frame after the destruction
    // makes a second call do nothing.
    if (g.wasOpen || !g.frame) return;
    g.frame->ownerTag = 0;
    destroyWindow(g.frame);
    g.frame = nullptr;
}

// Step 2: every listed file is read for its links. false (logged and
// reported) at the first file that fails.
bool analyseFiles(CopyToolState* s, CopyLog& log, std::vector<TableLinkEntry>* links) {
    for (size_t i = 0; i < s->files.size(); ++i) {
        const std::string& path = s->files[i];
        // Stays null as long as the file is in order; any text set below ends the analysis, and
        // with it the whole run, before a single file has been copied.
        const char* reason = nullptr;
        if (!fileExists(path.c_str())) {
            reason = "File does not exist";
        } else if (findGraphWindow(path.c_str())) {
            reason = "This QGF file is currently open in Qavo! Close this file to copy it.";
        } else {
            // Reached only for files without an open window, so closeGraph below really closes
            // what was opened here, also when reading the links failed.
            OpenedGraph g = openGraph(path);
            GraphDocument* d = g.frame ? graphDocumentOf(g.frame) : nullptr;
            if (!d)
                reason = "File not readable";
            else if (!collectLinks(d, static_cast<int32_t>(i), links))
                reason = "Memory error searching tablenames in QGF file";
            closeGraph(g);
        }
        if (!reason) continue;
        log.add("Error reading file:\r\n");
        log.add(path);
        log.add("\r\n");
        log.add(reason);
        log.add("\r\n");
        showMessage(ids::graph::fileCannotOpen, 1, path.c_str());
        log.add("No files copied");
        return false;
    }
    return true;
}

// Compares file names without regard to case.
int compareNames(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps letters above 127 from reaching tolower as negative values, for which its
        // behaviour is undefined.
        const int x = std::tolower(static_cast<unsigned char>(a[i])),
                  y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter comes first: "ab" before "abc".
    // "Data.qtf" and "data.QTF" give 0 and so count as one name.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool lessByName(const TableLinkEntry& a, const TableLinkEntry& b) { return compareNames(a.name, b.name) < 0; }

// Step 3: tables of one name in different places. Each further path of a
// name is paired with the first path of that name (each pair once).
bool reportAmbiguities(const CopyToolState* s, CopyLog& log, std::vector<TableLinkEntry> sorted) {
    // The list came by value, so the caller's keeps its order. Sorting puts equal names side by
    // side, and a stable sort keeps the order of the links among them, so the path each group is
    // compared with is the one found first.
    std::stable_sort(sorted.begin(), sorted.end(), lessByName);
    bool found = false;
    size_t first = 0;
    std::vector<std::string> reported;
    // `first` marks the start of the current group of equal names. An empty list never enters the
    // loop, and the round with i equal to the size only closes the last group; the size test keeps
    // it from reading past the end.
    for (size_t i = 1; i <= sorted.size(); ++i) {
        if (i < sorted.size() && compareNames(sorted[i].name, sorted[first].name) == 0) {
            const TableLinkEntry& e = sorted[i];
            // For one name with the paths a/t.qtf, b/t.qtf, b/t.qtf and c/t.qtf, the log gets two
            // pairs: a with b and a with c. The third entry is skipped because b is already in
            // `reported`.
            if (e.path == sorted[first].path || std::find(reported.begin(), reported.end(), e.path) != reported.end())
                continue;
            reported.push_back(e.path);
            found = true;
            log.add("\r\nAmbiguous names of table files in QGF-file:\r\n");
            log.add(s->files[static_cast<size_t>(e.graphIndex)]);
            log.add("\r\nName of table file:\r\n");
            log.add(sorted[first].path);
            log.add("\r\nName of table file:\r\n");
            log.add(e.path);
            log.add("\r\n");
            continue;
        }
        first = i;
        reported.clear();
    }
    return found;
}

// Step 4: each missing table once.
bool reportMissingTables(CopyToolState* s, CopyLog& log, const std::vector<TableLinkEntry>& links) {
    std::vector<std::string> listed;
    for (const TableLinkEntry& e : links) {
        // A table missing from several graphs is logged with the first graph that links to it. The
        // heading is written only when the first missing table turns up.
        if (e.exists || std::find(listed.begin(), listed.end(), e.path) != listed.end()) continue;
        if (listed.empty()) log.add("The following linked tables could not be opened:\r\n");
        listed.push_back(e.path);
        log.add("QGF file:\r\n");
        log.add(s->files[static_cast<size_t>(e.graphIndex)]);
        log.add("\r\nTable file:\r\n");
        log.add(e.path);
        log.add("\r\n");
    }
    if (!listed.empty()) s->error = 1;
    return !listed.empty();
}

// Step 6.7: the tables of one file; false when one of them was not copied.
bool copyTablesOf(CopyToolState* s, CopyLog& log, std::vector<TableLinkEntry>& links, std::vector<std::string>& done,
                  int32_t graphIndex) {
    bool ok = true, any = false;
    log.add("\r\nLinked table(s) found:\r\n");
    for (TableLinkEntry& e : links) {
        if (e.graphIndex != graphIndex) continue;
        any = true;
        log.add("Copy ");
        log.add(e.path);
        log.add("\r\n");
        // `done` lives for the whole run, so a table that several graphs share is handled with the
        // first of them.
        if (std::find(done.begin(), done.end(), e.path) != done.end()) {
            log.add("File already copied\r\n");
            continue;
        }
        if (!fileExists(e.path.c_str())) continue;
        const std::string target = joined(s->tableTarget, e.name);
        log.add("to: ");
        log.add(target);
        done.push_back(e.path);
        // No question is asked when the target is the source itself, since copyTableFile then
        // leaves the file alone. The question also comes up when an earlier table of the same
        // name, from another folder, was copied to this target in the same run.
        if (fileExists(target.c_str()) && !isSameFile(e.path, target)) {
            if (showMessage(ids::graph::replaceGraphFileAsk, 0, target.c_str()) != 1) {
                log.add("\r\nQavo-table file ");
                log.add(target);
                log.add("\r\nalready exists. User decided not to overwrite.\r\n");
                // A refusal is the user's choice and not an error: s->error stays as it is, but
                // the false result makes copyOneFile keep the source when moving.
                ok = false;
                continue;
            }
            log.add(" File already existed! User decided to overwrite.");
        }
        if (copyTableFile(e.path, target)) {
            e.copied = 1;
            log.add(" Result: Ok");
        } else {
            log.add(" Result: error, file not copied");
            s->error = 1;
            ok = false;
        }
        log.add("\r\n");
    }
    if (!any) log.add("No linked table found.\r\n");
    return ok;
}

// Step 6 for one file: 1 copied with all its tables, 0 otherwise.
bool copyOneFile(CopyToolState* s, CopyLog& log, size_t index, std::vector<std::string>& doneTables) {
    const std::string& path = s->files[index];
    if (!fileExists(path.c_str())) {
        showMessage(ids::graph::fileCannotOpen, 1, path.c_str());
        return false;
    }
    const std::string name = fileNameOf(path);
    showStatus(s, copyitem::current, name.substr(0, kShownName).c_str());
    log.add("\r\n");
    log.add(s->move ? "Move " : "Copy ");
    log.add(path);
    log.add("\r\n");
    OpenedGraph g = openGraph(path);
    GraphDocument* d = g.frame ? graphDocumentOf(g.frame) : nullptr;
    if (!d) {
        log.add(" Result: error, file not readable");
        s->error = 1;
        return false;
    }
    std::vector<TableLinkEntry> links;
    std::vector<std::string> previous;
    bool ok = true;
    // The links must be collected before redirectLinks overwrites them: `links` holds the source
    // paths that copyTablesOf reads from, while the document then names the targets, which is what
    // gets written.
    if (!collectLinks(d, static_cast<int32_t>(index), &links)) {
        log.add("Memory error finding tablenames in QGF-file");
        s->error = 1;
        ok = false;
    } else if (!redirectLinks(d, s->tableTarget, &previous)) {
        log.add("Memory error while patching names in QGF");
        s->error = 1;
        ok = false;
    }
    const std::string target = joined(s->graphTarget, name);
    bool declined = false;
    if (ok) {
        log.add("to: ");
        log.add(target);
        if (fileExists(target.c_str())) {
            if (showMessage(ids::graph::replaceGraphFileAsk, 0, target.c_str()) == 1) {
                log.add(" File already existed! User decided to overwrite.");
            } else {
                log.add("\r\nQavo-graphics file ");
                log.add(target);
                log.add("\r\nalready exists. User decided not to overwrite.");
                declined = true;
                ok = false;
            }
        }
    }
    if (ok && !declined) {
        if (writeCopyToolGraphCopy(d, target)) {
            log.add(" Result: Ok");
            // Counts graph files written, before their tables are tried. A graph whose table then
            // fails is still in the count, although this function returns false for it.
            ++s->copiedCount;
        } else {
            log.add(" Result: error, file not copied");
            s->error = 1;
            ok = false;
        }
        if (ok && !copyTablesOf(s, log, links, doneTables, static_cast<int32_t>(index))) ok = false;
    }
    // A window that was open before gets its old links back, since the redirected ones were meant
    // for the copy alone. A window opened by the tool is simply closed, before its source file may
    // be deleted below.
    if (g.wasOpen) {
        if (!restoreLinks(d, previous)) {
            log.add("Memory error patching tablenames in opened QGF-file");
            s->error = 1;
        }
    } else {
        closeGraph(g);
    }
    if (s->move) {
        // The source goes only after its copy and every table of it were
        // made; never when the copy is the source itself.
        if (ok && !isSameFile(path, target)) {
            if (deleteFile(path.c_str())) {
                log.add("Source file (QGF) deleted");
            } else {
                log.add("Error: Unable to delete QGF-file");
                s->error = 1;
            }
        } else {
            log.add("Source file (QGF) kept");
        }
        log.add("\r\n");
    }
    if (s->form) setFormItemInt(s->form, copyitem::copied, s->copiedCount);
    return ok;
}

bool openLog(CopyToolState* s, CopyLog& log) {
    // The log lies in the folder of the graph copies, which therefore has to exist; runCopyTool
    // sees to that. A log left by an earlier run is deleted, so the new one holds a single run.
    const std::string path = joined(s->graphTarget, kCopyToolLogName);
    if (isReadOnlyFile(path.c_str())) {
        showMessage(ids::graph::fileReadOnly, 1, path.c_str());
        return false;
    }
    if (fileExists(path.c_str())) deleteFile(path.c_str());
    if (!createStream(&log.stream, path.c_str())) {
        showMessage(ids::graph::fileReadOnly, 1, path.c_str());
        return false;
    }
    log.open = true;
    return true;
}

} // namespace

int16_t copyGraphFiles(CopyToolState* s) {
    CopyLog log;
    // The result is 1 on every path, also when nothing was copied. The outcome is in s->error,
    // s->copiedCount and the log.
    if (!openLog(s, log)) return 1;
    char text[160];
    log.add(s->move ? "Move " : "Copy ");
    std::snprintf(text, sizeof text, "%d Qavo-graphics file(s) with dependent QTF-tables:\r\n\r\n",
                  static_cast<int>(s->files.size()));
    log.add(text);
    log.add("Copy Qavo-graphics file(s) to\r\n");
    log.add(s->graphTarget);
    log.add("\r\n\r\n");
    log.add("Copy linked Qavo-table(s) to\r\n");
    log.add(s->tableTarget);
    log.add("\r\n\r\n");
    log.add("Analyze Qavo-graphics files:\r\n");
    std::vector<TableLinkEntry> links;
    if (!analyseFiles(s, log, &links)) {
        s->error = 1;
        log.close();
        return 1;
    }
    // Both reports are written before either can stop the run, so one log shows ambiguous and
    // missing tables together.
    const bool ambiguous = reportAmbiguities(s, log, links);
    const bool missing = reportMissingTables(s, log, links);
    if (ambiguous) {
        log.add("\r\nError: Ambiguous file names of table files!\r\n");
        // Without this setting the run goes on, and tables of one name share one target: the links
        // of all graphs concerned then point to the same copied file.
        if (s->stopOnAmbiguous) {
            log.add("\r\nNo QGF files copied/moved!");
            s->error = 1;
            log.close();
            return 1;
        }
    }
    if (missing) {
        log.add("\r\nNo QGF files copied/moved");
        log.close();
        return 1;
    }
    if (!ambiguous) log.add("Analyze: No errors!\r\n");
    std::vector<std::string> doneTables;
    for (size_t i = 0; i < s->files.size(); ++i) {
        s->current = static_cast<int32_t>(i);
        // The result is not used: a file that fails or is declined does not keep the following
        // ones from being copied.
        copyOneFile(s, log, i, doneTables);
    }
    s->current = -1;
    // With three files listed and one declined, the line reads "2 QGF-files of 3 wanted QGF-files
    // copied".
    std::snprintf(text, sizeof text, "\r\n\r\n%d QGF-files of %d wanted QGF-files copied\r\n", s->copiedCount,
                  static_cast<int>(s->files.size()));
    log.add(text);
    log.close();
    showStatus(s, copyitem::current, "");
    return 1;
}

int16_t runCopyTool(CopyToolState* s, int16_t move) {
    // Both folders are settled before anything else happens. If they are the same missing folder,
    // the question comes once, as the second round finds it created. A refusal or a failed
    // creation returns 0 with the state's counters untouched.
    for (const char* dir : {s->graphTarget, s->tableTarget}) {
        if (dirExists(dir)) continue;
        if (showMessage(ids::graph::createDirectoryAsk, 0, dir) != 1) return 0;
        if (!makeDir(dir)) {
            showMessage(ids::graph::directoryNotCreated, 1, dir);
            return 0;
        }
    }
    // The state may be used for several runs, so the results of the last one are cleared here. The
    // file list, the two target folders and stopOnAmbiguous are the caller's to fill in
    // beforehand.
    s->move = move;
    s->error = 0;
    s->copiedCount = 0;
    s->current = -1;
    copyGraphFiles(s);
    return 1;
}
