// The progress box of a rendering: shown for documents of many elements in
// the user's own windows, else the wait pointer.
#pragma once
#include <cstdint>

struct GraphDocument;
struct ProgressBox;

// Elements from which the exports and printing show a box.
constexpr int32_t kVectorProgressThreshold = 200;
constexpr int32_t kPrintProgressThreshold = 100;
constexpr int32_t kBitmapProgressThreshold = 0;

// Opens a box titled `title` when the document holds at least `threshold`
// elements and its window is not owned by a pipe session or a macro;
// otherwise shows the wait pointer and answers null.
ProgressBox* openRenderProgress(GraphDocument* document, int32_t threshold, const char* title);
// Closes the box (or restores the pointer); null is fine.
void closeRenderProgress(ProgressBox* box);
// The title of an export: "Exporting" and the format's name, with
// "with preview" appended when asked.
void formatExportTitle(char* out, int32_t size, const char* format, bool withPreview);
