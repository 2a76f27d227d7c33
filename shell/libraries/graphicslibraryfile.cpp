/*
 * Moves a graphics library's index between disk and memory and tells the user when that fails.
 * Reading derives the name and folder from the path first, then fills in the rectangle and flags
 * from the file's bytes. Writing encodes the whole record in memory and passes it to the safe
 * writer through a file-level pointer, so two writes must not overlap.
 */
#include "shell/libraries/graphicslibraryfile.h"

#include <vector>

#include "framework/base/alert.h"
#include "framework/files/streamfile.h"
#include "resources/stringids.h"
#include "shell/recentfiles.h"
#include "shell/safewrite.h"

namespace {
// writeFileSafely takes a plain function: the bytes being written wait here.
const std::vector<uint8_t>* pendingIndex = nullptr;

int16_t writePendingIndex(StreamFile* stream) {
    return writeBytes(stream, pendingIndex->data(), static_cast<int32_t>(pendingIndex->size()));
}
} // namespace

std::optional<GraphicsLibrary> readGraphicsLibraryIndex(const std::string& indexPath) {
    std::optional<GraphicsLibrary> library = libraryForIndexPath(indexPath);
    if (!library) {
        showMessage(ids::grapheditor::graphicsLibraryIndexBad, 1, indexPath.c_str());
        return std::nullopt;
    }
    StreamFile stream{};
    if (!openStream(&stream, indexPath.c_str(), 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, indexPath.c_str());
        return std::nullopt;
    }
    // Just the fixed record size is read; bytes after it in a longer file are not looked at.
    uint8_t bytes[graphicsLibraryIndexSize];
    const bool complete = readBytes(&stream, bytes, sizeof bytes) != 0;
    // Closed before the result is judged, so the failure path leaves no open stream.
    closeStream(&stream);
    if (!complete || !decodeGraphicsLibraryIndex(bytes, *library)) {
        showMessage(ids::grapheditor::graphicsLibraryIndexBad, 1, indexPath.c_str());
        return std::nullopt;
    }
    return library;
}

int16_t writeGraphicsLibraryIndex(const GraphicsLibrary& library) {
    const std::vector<uint8_t> bytes = encodeGraphicsLibraryIndex(library);
    pendingIndex = &bytes;
    const int16_t written = writeFileSafely(library.indexPath.c_str(), writePendingIndex, ids::graph::fileCannotOpen);
    pendingIndex = nullptr;
    // Entered only after a successful write.
    if (written) addRecentFile(nullptr, library.indexPath.c_str());
    return written;
}
