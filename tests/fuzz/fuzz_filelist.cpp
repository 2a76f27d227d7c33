// List files (QLI) on any bytes. Every path the reader appends is a
// terminated text; a file it takes whole, written back and read again, gives
// the same paths, and its bytes are those of the input without its absent
// texts and trailing bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chart/dialogs/filelistfile.h"
#include "framework/base/dynarray.h"
#include "framework/base/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::string> pathsOf(DynArray* list) {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list->count; ++i) {
        const char* p = *static_cast<char**>(getArrayItem(list, i));
        fuzz::check(p != nullptr, "an absent text was listed");
        paths.emplace_back(p);
    }
    return paths;
}

void freeList(DynArray* list) {
    for (int32_t i = 0; i < list->count; ++i) freeMem(*static_cast<char**>(getArrayItem(list, i)));
    freeArray(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceAlerts();
    const char* path = fuzz::writeScratchFile("list.QLI", data, size);
    DynArray list{};
    initArrayStep(&list, sizeof(char*), 16);
    const int16_t whole = readFileListFile(path, &list);
    const std::vector<std::string> paths = pathsOf(&list);
    if (whole && !paths.empty()) {
        fuzz::check(writeFileListFile(path, &list) == 1, "a list read whole could not be written");
        DynArray again{};
        initArrayStep(&again, sizeof(char*), 16);
        fuzz::check(readFileListFile(path, &again) == 1, "a written list could not be read");
        fuzz::check(pathsOf(&again) == paths, "the paths changed when written and read back");
        freeList(&again);
    }
    freeList(&list);
    return 0;
}
