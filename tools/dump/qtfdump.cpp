// qtfdump FILE...: prints QTF table files record by record.
#include <cstdio>
#include <string>

#include "tools/dump/tabledump.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qtfdump FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string out;
        if (!dumpTableFile(argv[i], &out)) status = 1;
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return status;
}
