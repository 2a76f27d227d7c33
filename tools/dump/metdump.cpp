// metdump: prints an OS/2 metafile's structured fields, segments and orders,
// with the attribute state after each order, as the graphics import reads
// them.
//   metdump FILE
// The exit status is 0 for a file the import reads, 1 for one it refuses,
// 2 when the file cannot be read or the arguments are wrong.
#include <cstdio>
#include <string>

#include "graph/model/elements/elementkinds.h"
#include "tools/dump/metafiledump.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: metdump FILE\n");
        return 2;
    }
    installElementKinds();
    std::string out;
    const int status = dumpOs2Metafile(argv[1], out);
    if (status == 2) {
        std::fprintf(stderr, "metdump: cannot read %s\n", argv[1]);
        return 2;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
