// The file selection dialog of every open, save, import and export command.
// It works by changing the process's current directory while it runs and
// restores it when it closes, whatever the result. GUI thread only; nothing
// else may rely on the current directory meanwhile.
#pragma once
#include <cstdint>

struct Vgc;
struct Rect;

// Decides whether a file is listed under the filter of that index.
using AcceptFileFn = int16_t (*)(const char* name, int16_t filterIndex);
// Draws a preview of the file at `path` into the area; nonzero when it drew.
using PreviewPainterFn = int16_t (*)(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height,
                                     Rect* update);

// The caller's description of the request; cleared by initFileRequest.
struct FileRequest {
    int16_t acceptEmptyName; // 1: an empty name confirms the directory
    int16_t saveMode;        // set by callers that save; not read here
    int32_t reserved;
    const char* title;
    int16_t filterIndex; // selected when the dialog opens (not written back)
    int16_t filterCount;
    const char* const* filterTexts;
    AcceptFileFn acceptFile;
    PreviewPainterFn previewPainter; // null: no preview
};

// One listed directory entry.
struct FileListEntry {
    int16_t isDirectory;
    char* name; // owned copy
    int32_t size;
    uint32_t stamp;
};

// Items of the form "RSCFSEL".
namespace fileitem {
constexpr int16_t name = 3, driveLabel = 4, drives = 5, filterLabel = 6, filters = 7, parent = 9, directory = 10,
                  files = 11, preview = 13, ok = 14;
} // namespace fileitem

// The longest name the name field takes.
constexpr int32_t kFileNameLimit = 1024;

void initFileRequest(FileRequest* request);

// Runs the dialog starting in `directory` with `name` in the name field. On
// confirmation (1) the name field goes to `name` and the current directory
// at that moment to `directory`; both buffers are left as they were on 0. A
// confirmed name that `nameSize` bytes cannot hold is refused with a message
// and the dialog stays open.
int16_t selectFile(FileRequest* request, char* directory, int32_t directorySize, char* name, int32_t nameSize);
// The dialog for choosing a directory: confirming without a file name
// chooses the directory shown, which goes to `directory` (kMaxPath bytes).
// What the request's acceptance lists is the caller's (one that accepts no
// file shows directories only). 1 when confirmed.
int16_t selectDirectory(FileRequest* request, char* directory);
// Paints a preview box's area in the window background colour (no preview).
void clearPreviewArea(Vgc* vgc, int32_t x, int32_t y, int32_t w, int32_t h);

// The same with directories only listed, under `title`, with one filter
// line showing `filterText`.
int16_t selectDirectoryOnly(const char* title, const char* filterText, char* directory);

// The list text of an entry: " \x07 name" for a directory, "   name, n KB"
// for a file; names of 29 characters or more show 25 and "...".
void formatFileListText(const FileListEntry& entry, char* out, int32_t size);
// The directory as the dialog shows it in at most 42 characters.
void shortenDirectoryText(const char* directory, char* out, int32_t size);
