// qrc: compiles resource sources into a resource library, or dumps a library
// back as source text.
//   qrc -o QAVO.LIB source...   compile the sources, in the order given
//   qrc --dump QAVO.LIB          print the library as source text
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/qrc/qrcmodel.h"

namespace {

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw qrc::QrcError(std::string("cannot open ") + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int usage() {
    std::fprintf(stderr, "usage: qrc -o LIBRARY SOURCE...\n       qrc --dump LIBRARY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
            std::string bytes = readText(argv[2]);
            qrc::Library lib = qrc::readLibrary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            std::fputs(qrc::dumpLibrary(lib).c_str(), stdout);
            return 0;
        }
        if (argc < 3 || std::strcmp(argv[1], "-o") != 0) return usage();
        qrc::Library lib;
        for (int i = 3; i < argc; ++i) qrc::parseSource(readText(argv[i]), argv[i], lib);
        std::vector<uint8_t> bytes = qrc::writeLibrary(lib);
        std::string temp = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) throw qrc::QrcError("cannot write " + temp);
        }
        if (std::rename(temp.c_str(), argv[2]) != 0) throw qrc::QrcError(std::string("cannot write ") + argv[2]);
        return 0;
    } catch (const qrc::QrcError& e) {
        std::fprintf(stderr, "qrc: %s\n", e.what());
        return 1;
    }
}
