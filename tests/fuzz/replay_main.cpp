// Runs the fuzz targets without libFuzzer: every file named on the command
// line, each of its prefixes at a stride, and a fixed series of damaged
// copies (bytes overwritten, counts made large or negative).
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::mt19937 random(53);
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<uint8_t> seed = readFile(argv[i]);
        if (seed.empty()) {
            std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
            return 1;
        }
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        for (size_t length = 0; length < seed.size(); length += 997) LLVMFuzzerTestOneInput(seed.data(), length);
        static const uint8_t kWords[][2] = {{0xFF, 0x7F}, {0xFF, 0xFF}, {0x00, 0x80}, {0x01, 0x00}};
        for (int n = 0; n < 150; ++n) {
            std::vector<uint8_t> copy = seed;
            const size_t at = random() % (copy.size() - 1);
            const uint8_t* word = kWords[random() % 4];
            copy[at] = word[0];
            copy[at + 1] = word[1];
            LLVMFuzzerTestOneInput(copy.data(), copy.size());
            ++runs;
        }
    }
    std::printf("replay: %d damaged copies of %d records read\n", runs, argc - 1);
    return 0;
}
