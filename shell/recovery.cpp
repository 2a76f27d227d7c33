// Recovery copies of modified tables and graphs when the program is ended
// from outside, and their offer at the next start.
#include "shell/recovery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "automation/rexxmacro.h"
#include "framework/base/alert.h"
#include "framework/files/paths.h"
#include "framework/files/places.h"
#include "framework/windows/crossthread.h"
#include "framework/windows/window.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/graphwindow.h"
#include "graph/model/graphdocument.h"
#include "platform/os/endsignals.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"
#include "table/tabledocument.h"
#include "table/tablefile.h"
#include "table/window/tableopen.h"
#include "table/window/tablewindowframe.h"

namespace {

// A copy is "recovered-<seconds since the epoch>-<n>.qtf" for a table and
// ".qgf" for a graph; beside it "<copy>.name" holds the path of the
// document's file, or "untitled:" and the window's title. The name file is
// written after the copy, so a copy without one was cut short.
constexpr const char* kCopyPrefix = "recovered-";
constexpr const char* kTableSuffix = ".qtf";
constexpr const char* kGraphSuffix = ".qgf";
constexpr const char* kNameSuffix = ".name";
constexpr const char* kUntitled = "untitled:";
// The answer of the question's first button.
constexpr int16_t kRecoveryAnswerYes = 0;

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Writes `text` into `path` through a work file beside it.
bool writeTextFile(const std::string& folder, const std::string& path, const std::string& text) {
    std::string work;
    std::FILE* f = os::createWorkFile(folder.c_str(), work);
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (written && closed && os::commitWorkFile(work.c_str(), path.c_str())) return true;
    os::removeFile(work.c_str());
    return false;
}

std::string readTextFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string text;
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 4096;) text.append(buffer, n);
    std::fclose(f);
    return text;
}

std::string copyPathFor(const std::string& folder, int32_t n, const char* suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%lld-%d%s", kCopyPrefix, static_cast<long long>(os::currentTime()),
                  static_cast<int>(n), suffix);
    return folder + "/" + name;
}

// The name file beside a copy written; without it the copy goes.
bool nameCopy(const std::string& folder, const std::string& copy, const std::string& origin) {
    if (writeTextFile(folder, copy + kNameSuffix, origin)) return true;
    os::removeFile(copy.c_str());
    return false;
}

bool writeRecoveryCopy(const std::string& folder, QplWindow* window, int32_t n) {
    TableDocument* doc = tableDocumentOf(window);
    const std::string copy = copyPathFor(folder, n, kTableSuffix);
    if (!writeTableCopy(doc, copy.c_str())) return false;
    const std::string origin =
        (doc->flags & tableflag::hasFile) ? std::string(doc->path) : kUntitled + std::string(doc->path);
    return nameCopy(folder, copy, origin);
}

bool writeGraphRecoveryCopy(const std::string& folder, GraphDocument* doc, int32_t n) {
    const std::string copy = copyPathFor(folder, n, kGraphSuffix);
    if (!writeGraphCopy(doc, copy.c_str())) return false;
    const std::string origin = doc->hasFile ? std::string(doc->fileName) : kUntitled + std::string(doc->fileName);
    return nameCopy(folder, copy, origin);
}

// The modified graph documents, each once by its frame.
std::vector<GraphDocument*> modifiedGraphs() {
    std::vector<GraphDocument*> found;
    for (int16_t i = 0; QplWindow* w = getWindowAt(i); ++i) {
        if (w->type != qpltype::document || w->kindCode != kGraphWindowKind) continue;
        GraphDocument* doc = graphDocumentOf(w);
        if (doc && doc->frameWindow == w && doc->modified) found.push_back(doc);
    }
    return found;
}

// The title of an untitled table as the next start numbers it: the word of
// the title it had, and the lowest number no table window carries.
void giveUntitledTitle(QplWindow* window, TableDocument* doc, const std::string& title) {
    std::string word = title;
    while (!word.empty() && (std::isdigit(static_cast<unsigned char>(word.back())) || word.back() == ' '))
        word.pop_back();
    doc->windowNumber = 0;
    doc->windowNumber = lowestFreeTableNumber();
    char text[sizeof doc->path];
    std::snprintf(text, sizeof text, "%s %i", word.c_str(), doc->windowNumber);
    setTablePath(window, text);
}

// Opens the copy as the modified table of its origin. A window that shows
// the origin's file unchanged (opened by the command line before the offer)
// gives its place to the changes: one window per file.
void takeRecoveryCopy(const std::string& copy, const std::string& origin) {
    QplWindow* window = openTableWindow(copy.c_str(), nullptr, 0, tableopen::newWindow | tableopen::noQuestion);
    TableDocument* doc = window ? tableDocumentOf(window) : nullptr;
    if (!doc) return;
    if (QplWindow* shown = findTableWindowByPath(origin.c_str()); shown && shown != window) {
        const TableDocument* unchanged = tableDocumentOf(shown);
        if (unchanged && (unchanged->flags & tableflag::hasFile) && !(unchanged->flags & tableflag::modified) &&
            shown->ownerTag == 0)
            destroyWindow(shown);
    }
    if (origin.rfind(kUntitled, 0) == 0) {
        doc->flags = static_cast<uint8_t>(doc->flags & ~tableflag::hasFile);
        giveUntitledTitle(window, doc, origin.substr(std::strlen(kUntitled)));
    } else {
        setTablePath(window, origin.c_str());
        doc->flags |= tableflag::hasFile;
    }
    doc->flags |= tableflag::modified;
}

// Opens the copy as the modified graph of its origin. A window that shows
// the origin's file as it is on disk, unchanged (opened by the command line
// before the offer), gives its place to the changes: one window per file.
void takeGraphRecoveryCopy(const std::string& copy, const std::string& origin) {
    QplWindow* frame = openGraphWindow(copy.c_str(), 0, 0, 1, 0, 0, 0);
    GraphDocument* doc = frame ? graphDocumentOf(frame) : nullptr;
    if (!doc) return;
    if (QplWindow* shown = findGraphWindow(origin.c_str())) {
        const GraphDocument* unchanged = graphDocumentOf(shown);
        if (unchanged && !unchanged->modified && shown->ownerTag == 0) destroyWindow(shown);
    }
    if (origin.rfind(kUntitled, 0) == 0) {
        char title[sizeof doc->fileName];
        nextUntitledTitle(frame, title);
        setGraphFileName(frame, title);
        doc->hasFile = 0;
    } else {
        setGraphFileName(frame, origin.c_str());
        doc->hasFile = 1;
        doc->untitledNumber = 0;
    }
    doc->modified = 1;
}

} // namespace

std::string recoveryFolder() {
    char dir[kMaxPath];
    if (!getSettingsDir(dir)) return std::string();
    return std::string(dir) + "/work";
}

bool isRecoveryCopy(const char* path) {
    const std::string folder = recoveryFolder();
    return !folder.empty() && path && std::strncmp(path, folder.c_str(), folder.size()) == 0 &&
           path[folder.size()] == '/';
}

namespace {

void postEndFromOutside(int signal) {
    // A running macro keeps the main window from its messages: it is halted
    // first, and the end follows once it has stopped.
    abandonRexxMacro();
    if (QplWindow* main = getMainWindow()) postWindowMessage(main, kEndedFromOutsideMessage, signal, 0);
}

} // namespace

void startWatchingEndSignals() { os::watchEndSignals(postEndFromOutside); }

void stopWatchingEndSignals() { os::stopWatchingEndSignals(); }

int32_t writeRecoveryCopies() {
    const std::string folder = recoveryFolder();
    if (folder.empty() || !makeSettingsDir()) return 0;
    os::makeDirectory(folder.c_str(), 0700);
    int32_t written = 0;
    for (QplWindow* w = nextTableWindow(nullptr); w; w = nextTableWindow(w)) {
        const TableDocument* doc = tableDocumentOf(w);
        if (doc && (doc->flags & tableflag::modified) && writeRecoveryCopy(folder, w, written + 1)) ++written;
    }
    for (GraphDocument* doc : modifiedGraphs())
        if (writeGraphRecoveryCopy(folder, doc, written + 1)) ++written;
    return written;
}

void endFromOutside() {
    const int32_t written = writeRecoveryCopies();
    std::fprintf(stderr, "qavo: ended from outside; %d modified document(s) kept for the next start in %s\n",
                 static_cast<int>(written), recoveryFolder().c_str());
    win::postQuitMessage(0);
}

void offerRecoveryCopies() {
    const std::string folder = recoveryFolder();
    std::vector<os::DirEntry> entries;
    if (folder.empty() || !os::listDirectory(folder.c_str(), entries)) return;
    std::vector<std::string> copies;
    for (const os::DirEntry& e : entries)
        if (!e.nameSubstituted && e.name.rfind(kCopyPrefix, 0) == 0 &&
            (endsWith(e.name, kTableSuffix) || endsWith(e.name, kGraphSuffix)))
            copies.push_back(folder + "/" + e.name);
    std::sort(copies.begin(), copies.end());
    for (const std::string& copy : copies) {
        const std::string origin = readTextFile(copy + kNameSuffix);
        // A copy without its name was cut short: nothing to offer.
        if (!origin.empty()) {
            const bool untitled = origin.rfind(kUntitled, 0) == 0;
            const std::string shown = untitled ? origin.substr(std::strlen(kUntitled)) : origin;
            if (showMessage(ids::graph::recoverChangesAsk, 0, shown.c_str()) == kRecoveryAnswerYes) {
                if (endsWith(copy, kGraphSuffix))
                    takeGraphRecoveryCopy(copy, origin);
                else
                    takeRecoveryCopy(copy, origin);
            }
        }
        os::removeFile(copy.c_str());
        os::removeFile((copy + kNameSuffix).c_str());
    }
}
