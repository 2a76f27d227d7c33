// The command line, in the order of its grammar: "-b" marks batch mode but
// stays a (missing) file name; "/P" or "/p" with files prints them; any
// other "/" switch (a slash and one letter) with a further argument opens
// nothing; everything else, absolute paths among them, is a list of files
// opened in order by their type.
#include "shell/commandline.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/alert.h"
#include "framework/files/directories.h"
#include "framework/files/files.h"
#include "framework/files/filetype.h"
#include "framework/files/places.h"
#include "framework/files/streamfile.h"
#include "framework/files/targetname.h"
#include "framework/windows/window.h"
#include "graph/editor/graphwindow.h"
#include "platform/os/cp850.h"
#include "platform/win/unattended.h"
#include "resources/stringids.h"
#include "shell/fileopening.h"

namespace {

// File types the command line tells apart.
constexpr FileType kTypeQgf = 1;
constexpr FileType kTypeMtl = 2;
constexpr FileType kTypeGem = 3;
constexpr FileType kTypeQtf = 5;
constexpr FileType kTypeQcd = 15;
constexpr FileType kTypeQge = 47;
// Pictures and drawings of other programs (WMF, MET, BMP, TIF, DXF, SHP):
// imported into a new graph window when the graphics import reads them.
bool isPictureType(FileType type) {
    return type == 4 || type == 22 || type == 27 || type == 28 || type == 44 || type == 45;
}

// Owner of the helper windows the command line keeps for itself.
constexpr int32_t kInternalOwner = -1;

constexpr CommandLineOps kNoOps{};
// Global: the slots the modules above the shell filled at start-up.
const CommandLineOps* ops = &kNoOps;
// Global: set by "-b" or "/P", read through isBatchMode.
int16_t batchMode = 0;
// Global: the exit status the last command line asked for.
int exitStatus = 0;

bool isGraphType(FileType type) { return type == kTypeQgf || type == kTypeMtl || type == kTypeGem; }

// A switch is a slash and one letter; "/home/..." is an absolute path.
bool isSwitch(const char* arg) {
    return arg[0] == '/' && ((arg[1] >= 'A' && arg[1] <= 'Z') || (arg[1] >= 'a' && arg[1] <= 'z')) && arg[2] == '\0';
}

// Makes the start directory current for the call and the previous one
// current again afterwards.
struct StartDirectory {
    char saved[kMaxPath]{};
    bool restore = false;
    StartDirectory() {
        char start[kMaxPath];
        getStartDirectory(start);
        restore = getCurrentDir(saved) == 0;
        if (start[0]) changeDir(start);
    }
    ~StartDirectory() {
        if (restore) changeDir(saved);
    }
    StartDirectory(const StartDirectory&) = delete;
    StartDirectory& operator=(const StartDirectory&) = delete;
};

// The path in a buffer of the size every file operation takes, relative
// paths joined to the start directory so that the document keeps a name that
// stays valid; false (with a line on standard error) when it does not fit or
// names no file.
bool takePath(const char* arg, char (&path)[kMaxPath], bool quiet = false) {
    // The system hands the arguments over in UTF-8; the program names files
    // in its code page, to which the file layer converts back. A name with
    // a character the code page lacks would name another file.
    std::string full;
    if (!os::utf8ToCp850(arg, full)) {
        if (!quiet) std::fprintf(stderr, "qavo: %s: the file name cannot be given in the program's code page\n", arg);
        return false;
    }
    if (arg[0] != '/') {
        char start[kMaxPath];
        getStartDirectory(start);
        if (start[0]) full = std::string(start) + (start[std::strlen(start) - 1] == '/' ? "" : "/") + full;
    }
    if (full.size() >= kMaxPath) {
        std::fprintf(stderr, "qavo: %.60s...: the file name is too long\n", arg);
        return false;
    }
    std::strcpy(path, full.c_str());
    // A name given in another case than the file's (a script of the older
    // platform) opens the file; the exact name wins.
    char found[kMaxPath];
    if (!fileExists(path) && findFileInAnyCase(path, found) && fileExists(found)) std::strcpy(path, found);
    if (!fileExists(path)) {
        if (!quiet) std::fprintf(stderr, "qavo: %s: no such file\n", arg);
        return false;
    }
    return true;
}

// A new empty graph window owned by the command line, when the
// recalculate-after-loading option asks for one.
QplWindow* openExtraWindow() {
    if (!ops->recalculateAfterLoading || !ops->recalculateAfterLoading()) return nullptr;
    return openGraphWindow("", 0, 1, 1, kInternalOwner, 0, 0);
}

void tellNotYet(const char* path) { showMessage(ids::graph::fileKindNotOpened, 1, path); }

void openFile(const char* path) {
    const FileType type = getFileType(path);
    if (isGraphType(type)) {
        QplWindow* extra = openExtraWindow();
        QplWindow* frame = openGraphWindow(path, 0, 0, 1, 0, 0, 0);
        if (extra) destroyWindow(extra);
        if (frame && type != kTypeGem && ops->addRecentFile) ops->addRecentFile(path);
    } else if (type == kTypeQge) {
        if (!ops->openGraphicsLibrary) return tellNotYet(path);
        if (ops->openGraphicsLibrary(path) && ops->addRecentFile) ops->addRecentFile(path);
    } else if (type == kTypeQcd) {
        if (!ops->runRexxMacro) return tellNotYet(path);
        ops->runRexxMacro(nullptr, path);
        // The windows the macro opened belong to the user from now on.
        auto ownedByMacro = [](QplWindow* w, void*) -> int32_t { return w->ownerTag == kInternalOwner; };
        while (QplWindow* w = findWindow(ownedByMacro, nullptr)) w->ownerTag = 0;
    } else if (isPictureType(type) && ops->importFileIntoGraph) {
        // As the Open command: a new graph window, else the tables.
        openChosenFile(path);
    } else {
        if (!ops->openTableWindow) return tellNotYet(path);
        if (ops->openTableWindow(path) && type == kTypeQtf && ops->addRecentFile) ops->addRecentFile(path);
    }
}

// Batch printing never waits for a user: its boxes answer at once, with
// their texts on standard error, while it runs.
struct UnattendedRun {
    UnattendedRun() { win::setUnattendedBoxes(true); }
    ~UnattendedRun() { win::setUnattendedBoxes(false); }
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;
};

void printFiles(int argc, const char* const* argv) {
    batchMode = 1;
    UnattendedRun unattended;
    if (!ops->printGraphFiles) {
        std::fprintf(stderr, "qavo: printing graph files from the command line is not available\n");
        exitStatus = 1;
        return;
    }
    QplWindow* extra = openExtraWindow();
    for (int i = 2; i < argc; ++i) {
        char path[kMaxPath];
        if (!takePath(argv[i], path) || !isGraphType(getFileType(path))) continue;
        QplWindow* frame = openGraphWindow(path, 0, 1, 0, kInternalOwner, 0, 0);
        if (!frame) {
            exitStatus = 1;
            continue;
        }
        if (!ops->printGraphFiles(frame)) exitStatus = 1;
        frame->ownerTag = 0;
        destroyWindow(frame);
    }
    if (extra) destroyWindow(extra);
}

} // namespace

void setCommandLineOps(const CommandLineOps* newOps) { ops = newOps ? newOps : &kNoOps; }

const CommandLineOps& getCommandLineOps() { return *ops; }

int16_t isBatchMode() { return batchMode; }

bool asksForBatchPrint(int argc, const char* const* argv) {
    return argc >= 3 && isSwitch(argv[1]) && (argv[1][1] == 'P' || argv[1][1] == 'p');
}

int commandLineExitStatus() { return exitStatus; }

int16_t processCommandLine(int argc, const char* const* argv) {
    batchMode = 0;
    exitStatus = 0;
    StartDirectory startDirectory;
    if (argc >= 2 && std::strncmp(argv[1], "-b", 2) == 0) batchMode = 1;
    if (argc >= 3 && isSwitch(argv[1])) {
        if (asksForBatchPrint(argc, argv)) printFiles(argc, argv);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        char path[kMaxPath];
        // "-b" stays a file name, but one that is not reported missing.
        if (takePath(argv[i], path, i == 1 && batchMode)) openFile(path);
    }
    return 1;
}
