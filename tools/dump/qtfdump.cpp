// qtfdump FILE...: prints QTF table files record by record.
// qtfdump --recalc FILE...: prints the cells of each table after all its
// formula columns were recalculated.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/cp850.h"
#include "tools/dump/tabledump.h"

int main(int argc, char** argv) {
    const bool recalc = argc > 1 && std::strcmp(argv[1], "--recalc") == 0;
    const int first = recalc ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: qtfdump [--recalc] FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        // The system hands the names over in UTF-8; the file layer takes them
        // in the program's code page.
        std::string path;
        if (!os::utf8ToCp850(argv[i], path)) {
            std::fprintf(stderr, "qtfdump: %s: the file name cannot be given in the program's code page\n", argv[i]);
            status = 1;
            continue;
        }
        std::string out;
        if (!(recalc ? dumpRecalculatedTable(path.c_str(), &out) : dumpTableFile(path.c_str(), &out))) status = 1;
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}
