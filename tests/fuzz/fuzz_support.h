// What the fuzz targets share: a silent alert sink, streams over the input's
// bytes, a scratch file for readers that take a path, and the check that
// stops a run when a promised property fails.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"

namespace fuzz {

// Reports go nowhere: a fuzzer shows thousands of refusals a second.
inline void silenceAlerts() {
    static constexpr AlertOps ops{
        .showMessage = [](StringId, int16_t, bool, std::span<const MessageArg>) -> int16_t { return 0; },
        .soundWarningTone = [] {},
        .showSystemMessage = [](const char*) {},
        .writeDebugLine = [](const char*) {},
    };
    setAlertOps(&ops);
}

// A failed property: the message goes to standard error and the run stops
// with a crash that libFuzzer records with its input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// A stream over a copy of the bytes (read only, seekable); closed with
// closeStream. False for an empty input, which the callers skip.
inline bool openBytes(StreamFile* stream, std::string& copy, const uint8_t* data, size_t size) {
    if (size == 0) return false;
    copy.assign(reinterpret_cast<const char*>(data), size);
    *stream = StreamFile{kStreamOk, fmemopen(copy.data(), copy.size(), "rb"), 1};
    if (!stream->handle) std::abort();
    return true;
}
// An empty stream in a real temporary file for writing and reading back.
inline void openScratchStream(StreamFile* stream) {
    *stream = StreamFile{kStreamOk, std::tmpfile(), 1};
    if (!stream->handle) std::abort();
}
// Everything written to a stream so far.
inline std::string streamBytes(StreamFile* stream) {
    std::fflush(stream->handle);
    const long end = std::ftell(stream->handle);
    std::string out(static_cast<size_t>(end), '\0');
    std::rewind(stream->handle);
    if (end > 0 && std::fread(out.data(), 1, out.size(), stream->handle) != out.size()) std::abort();
    return out;
}

// A file of this process's own in the temporary directory, rewritten with
// each input and removed when the fuzzer ends; `name` is its file name.
inline const char* writeScratchFile(const char* name, const uint8_t* data, size_t size) {
    static std::string dir;
    static std::string path;
    if (dir.empty()) {
        // Memory rather than disk where there is: safe saves sync each file.
        const char* tmp = std::getenv("TMPDIR");
        if (!tmp || !*tmp) tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(tmp) + "/qavo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::atexit([] {
            std::remove(path.c_str());
            rmdir(dir.c_str());
        });
    }
    if (!path.empty()) std::remove(path.c_str());
    path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
    return path.c_str();
}

} // namespace fuzz
