// qgfdump: prints a graph file's chunks, sub-records, fonts and element
// headers.
//   qgfdump FILE
// The exit status is 0 for a whole file, 1 for a damaged one, 2 when the
// file cannot be read or the arguments are wrong.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/dump/graphdump.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qgfdump FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qgfdump: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string out;
    const int status = dumpGraphFile(bytes, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
