// qavo-launch: what the desktop runs for graph and table files. It sends the
// request to the running Qavo over its pipe, starting Qavo unattended when
// nobody answers; it writes thumbnails of graph files, and installs and
// removes the desktop integration.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/desktopinstall.h"
#include "desktop/desktoprequest.h"
#include "desktop/launcher.h"
#include "desktop/recalcflags.h"
#include "desktop/recalcpage.h"
#include "desktop/thumbnail.h"
#include "framework/files/desktopclasses.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/limits.h"
#include "platform/os/module.h"

namespace {

constexpr const char* kUsage =
    "Usage: qavo-launch FILE...              open graph (.qgf) or table (.qtf) files in Qavo\n"
    "       qavo-launch -r FILE              recalculate a graph and save it\n"
    "       qavo-launch -p [--printer NAME] FILE\n"
    "                                        print a graph (the default queue without a name)\n"
    "       qavo-launch --settings FILE      whether the graph is recalculated before it is printed\n"
    "       qavo-launch --thumbnail -s SIZE FILE OUT.png\n"
    "                                        write the graph's preview as a thumbnail\n"
    "       qavo-launch --install [--program PATH]\n"
    "       qavo-launch --uninstall          add or remove the desktop integration\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The argument as an absolute path in code page 850; false (after a message)
// when it names characters the program cannot take.
bool takePath(const char* arg, std::string& out) {
    if (!os::utf8ToCp850(arg, out)) {
        std::fprintf(stderr, "qavo-launch: Qavo cannot open %s: its name has characters outside code page 850.\n", arg);
        return false;
    }
    if (!out.empty() && out[0] != '/') {
        const std::string dir = os::currentDirectory();
        if (dir.empty()) {
            std::fprintf(stderr, "qavo-launch: the current directory cannot be named for %s.\n", arg);
            return false;
        }
        out = dir + "/" + out;
    }
    return true;
}

// A table file by its header, else by its name; a graph otherwise.
bool isTableFile(const std::string& path) {
    const DesktopClassType* table = findDesktopClass("QavoTData");
    if (std::FILE* f = os::openFile(path.c_str(), "rb")) {
        unsigned char head[4];
        const bool read = std::fread(head, 1, 4, f) == 4;
        std::fclose(f);
        const uint32_t magic = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
        if (read && (magic == table->magic || magic == table->olderMagic)) return true;
        if (read && magic == findDesktopClass("QavoGData")->magic) return false;
    }
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".qtf";
}

// The request as the desktop classes send it (libqgd.so for graphs,
// libqtd.so for tables): 0, or 1 after a message on standard error when the
// request does not fit, Qavo cannot be started or answers with an error.
int send(DesktopRequest request) {
    if (request.action == DesktopAction::print) request.recalculate = queryRecalcFlag(request.file) != 0;
    std::string failure;
    if (launchAndSend(request, &failure)) return 0;
    std::fprintf(stderr, "qavo-launch: %s\n", os::cp850ToUtf8(failure).c_str());
    return 1;
}

// A thumbnailer runs on every graph file a file manager shows, a downloads
// folder's too: besides the preview reader's own checks, the process may
// take no more than this memory and processor time.
constexpr int64_t kThumbnailMemory = int64_t{512} << 20;
constexpr int32_t kThumbnailSeconds = 10;

int thumbnail(int argc, char** argv) {
    if (argc != 6 || std::strcmp(argv[2], "-s") != 0) return usage();
    os::limitProcess(kThumbnailMemory, kThumbnailSeconds);
    char* end = nullptr;
    const long size = std::strtol(argv[3], &end, 10);
    if (!end || *end || size <= 0 || size > 4096) return usage();
    std::string in, out;
    if (!takePath(argv[4], in) || !takePath(argv[5], out)) return 1;
    const int16_t result = writeThumbnail(in.c_str(), static_cast<int32_t>(size), out.c_str());
    if (result == 3) std::fprintf(stderr, "qavo-launch: the preview of %s is too large for a thumbnail.\n", argv[4]);
    if (result == 2) std::fprintf(stderr, "qavo-launch: %s cannot be written.\n", argv[5]);
    return result == 0 ? 0 : 1;
}

// Qavo beside the launcher when installed, in the shell's folder in the
// build tree; empty when it is in neither place.
std::string programBeside(const std::string& dir) {
    for (const char* candidate : {"/qavo", "/../shell/qavo"}) {
        os::PathInfo info;
        if (!dir.empty() && os::statPath((dir + candidate).c_str(), info) && info.isRegular) return dir + candidate;
    }
    return {};
}

int install(int argc, char** argv) {
    const std::string dir = os::getExecutableDir();
    std::string program;
    if (argc == 4 && std::strcmp(argv[2], "--program") == 0) {
        if (!takePath(argv[3], program)) return 1;
    } else if (argc != 2) {
        return usage();
    } else {
        program = programBeside(dir);
        if (program.empty()) {
            std::fputs("qavo-launch: Qavo is not beside the launcher; name it with --program PATH.\n", stderr);
            return 1;
        }
    }
    if (dir.empty()) {
        std::fputs("qavo-launch: the launcher's own folder cannot be named.\n", stderr);
        return 1;
    }
    return installDesktopIntegration(dir + "/qavo-launch", program) ? 0 : 1;
}

// The settings form of the file's recalculate flag, with the forms of the
// resource library beside Qavo.
int settings(int argc, char** argv) {
    if (argc != 3) return usage();
    std::string file;
    if (!takePath(argv[2], file)) return 1;
    const std::string program = programBeside(os::getExecutableDir());
    if (program.empty()) {
        std::fputs("qavo-launch: Qavo is not beside the launcher, so its forms cannot be found.\n", stderr);
        return 1;
    }
    const std::string library = program.substr(0, program.rfind('/')) + "/QAVO.LIB";
    const int16_t result = showRecalcSettings(file, library);
    if (result == 0) std::fprintf(stderr, "qavo-launch: the settings form cannot be shown (%s).\n", library.c_str());
    return result == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string first = argv[1];
    if (first == "--thumbnail") return thumbnail(argc, argv);
    if (first == "--install") return install(argc, argv);
    if (first == "--settings") return settings(argc, argv);
    if (first == "--uninstall") return argc == 2 && uninstallDesktopIntegration() ? 0 : argc == 2 ? 1 : usage();
    DesktopRequest request;
    if (first == "-r" || first == "-p") {
        int i = 2;
        if (first == "-p" && i + 1 < argc && std::strcmp(argv[i], "--printer") == 0) {
            request.printer = argv[i + 1];
            i += 2;
        }
        if (i + 1 != argc) return usage();
        if (!takePath(argv[i], request.file)) return 1;
        request.action = first == "-r" ? DesktopAction::recalculate : DesktopAction::print;
        return send(request);
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && std::strcmp(argv[i], "--") != 0) return usage();
        if (std::strcmp(argv[i], "--") == 0) continue;
        DesktopRequest open;
        if (!takePath(argv[i], open.file)) {
            status = 1;
            continue;
        }
        open.action = isTableFile(open.file) ? DesktopAction::openTable : DesktopAction::openGraph;
        if (send(open) != 0) status = 1;
    }
    return status;
}
