// The preview of a file in the file dialogs: the first lines of a text file,
// or the size and comment of a QTF table file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rect;
struct Vgc;

// Fills `lines` with lineLimit texts of at most lineWidth - 1 characters.
// A text file: its first lines, each cut to lineWidth - 1 characters; count
// is the index of the last line filled. A QTF file (either revision, told by
// its magic): line 0 gives the column and line counts, the comment (or the
// words for none) follows cut into lines; count is the number of lines
// filled. 1, or 0 after a message (cannot open, a damaged record).
int16_t readFilePreview(const char* path, std::vector<std::string>* lines, int32_t lineLimit, int32_t lineWidth,
                        int32_t* count);
// Draws the preview of a QTF, CSV, text or untyped file into the box at
// (x, y) of width x height on any context: white ground, clipped to the box,
// the generic font at 10 points, 16 lines of 37 characters. 1 when something
// was drawn.
int16_t paintFilePreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height);
// Readies the context for a preview in the box: white ground, clipped to the
// box, the generic font at 10 points in black. endPreviewBox lifts the clip.
void beginPreviewBox(Vgc* vgc, const Rect& box);
void endPreviewBox(Vgc* vgc);
