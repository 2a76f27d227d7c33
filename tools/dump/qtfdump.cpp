// qtfdump FILE...: prints QTF table files record by record.
// qtfdump --recalc FILE...: prints the cells of each table after all its
// formula columns were recalculated.
#include <cstdio>
#include <cstring>
#include <string>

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
        std::string out;
        if (!(recalc ? dumpRecalculatedTable(argv[i], &out) : dumpTableFile(argv[i], &out))) status = 1;
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}
