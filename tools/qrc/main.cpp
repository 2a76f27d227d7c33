// qrc: compiles resource sources into a resource library, writes the header
// of the texts' identifiers, or dumps a library back as source text.
//   qrc -o QAVO.LIB source...        compile the sources, in the order given
//   qrc --ids stringids.h source...  write the header of the named texts; the
//                                    file is left alone when it would not
//                                    change, so that editing a text rebuilds
//                                    nothing that includes it
//   qrc --dump QAVO.LIB [source...]  print the library as source text, with
//                                    the names of its texts taken from the
//                                    sources given (the library holds none)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/savefile.h"
#include "tools/qrc/qrcmodel.h"

namespace {

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw qrc::QrcError(std::string("cannot open ") + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the library the way the program saves its files: a work file beside
// the output (or beside the file a link names), flushed and renamed over it.
// A failed write leaves the old output as it was and no work file behind.
void writeOutput(const char* output, const std::vector<uint8_t>& bytes) {
    std::string path, target;
    if (!os::utf8ToCp850(output, path)) throw qrc::QrcError(std::string("cannot name ") + output);
    if (!os::resolveSaveTarget(path.c_str(), target)) throw qrc::QrcError(std::string("cannot follow ") + output);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : slash == 0 ? "/" : target.substr(0, slash);
    std::string work;
    std::FILE* f = os::createWorkFile(dir.c_str(), work);
    if (!f) throw qrc::QrcError(std::string("cannot write beside ") + output);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !os::commitWorkFile(work.c_str(), target.c_str())) {
        os::removeFile(work.c_str());
        throw qrc::QrcError(std::string("cannot write ") + output);
    }
}

qrc::Library parseSources(int argc, char** argv, int first) {
    qrc::Library lib;
    for (int i = first; i < argc; ++i) qrc::parseSource(readText(argv[i]), argv[i], lib);
    return lib;
}

int usage() {
    std::fprintf(stderr, "usage: qrc -o LIBRARY SOURCE...\n"
                         "       qrc --ids HEADER SOURCE...\n"
                         "       qrc --dump LIBRARY [SOURCE...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::strcmp(argv[1], "--dump") == 0) {
            std::string bytes = readText(argv[2]);
            qrc::Library lib = qrc::readLibrary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            if (argc > 3) qrc::takeNames(lib, parseSources(argc, argv, 3));
            std::fputs(qrc::dumpLibrary(lib).c_str(), stdout);
            return 0;
        }
        if (argc < 3) return usage();
        if (std::strcmp(argv[1], "--ids") == 0) {
            std::string header = qrc::writeIdHeader(parseSources(argc, argv, 3));
            std::ifstream old(argv[2], std::ios::binary);
            if (old && std::string(std::istreambuf_iterator<char>(old), {}) == header) return 0;
            writeOutput(argv[2], std::vector<uint8_t>(header.begin(), header.end()));
            return 0;
        }
        if (std::strcmp(argv[1], "-o") != 0) return usage();
        writeOutput(argv[2], qrc::writeLibrary(parseSources(argc, argv, 3)));
        return 0;
    } catch (const qrc::QrcError& e) {
        std::fprintf(stderr, "qrc: %s\n", e.what());
        return 1;
    }
}
