// Previews of text and table files.
#include "table/filepreview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/base/alert.h"
#include "framework/files/chunkfile.h"
#include "framework/files/filetype.h"
#include "framework/files/streamfile.h"
#include "framework/resources/reslib.h"
#include "graphics/attributes.h"
#include "graphics/draw.h"
#include "graphics/fontman.h"
#include "graphics/textout.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "resources/stringids.h"
#include "table/recordpayload.h"
#include "table/tabledocument.h"
#include "table/tablefileformat.h"

namespace {

// Reads the opening of a file into a fixed set of short lines and paints them into a box.
// readFilePreview tells two kinds apart by the magic at the front: a table file is walked record
// by record until its size and comment are found, any other file is rewound and read as
// characters. Both readers write into the same vector, sized beforehand to the line limit, so
// lines they do not reach stay empty. paintFilePreview reads first and touches the context only on
// success, then draws between beginPreviewBox and endPreviewBox, which belong in pairs because the
// clip stays set in between.
constexpr int32_t kPreviewLines = 16;
constexpr int32_t kPreviewWidth = 38;
constexpr FileType kQtfType = 5, kCsvType = 9, kTextType = 14;

// A text file byte by byte: a line ends at NUL, CR or LF or when it is
// full (the rest of a full line is passed over); the LF of a CR LF pair
// ends no second line.
void readTextPreview(StreamFile* s, std::vector<std::string>* lines, int32_t lineLimit, int32_t lineWidth,
                     int32_t* count) {
    // index also moves over blank lines, while lastFilled moves only when a character is stored,
    // so trailing blank lines do not raise the count.
    int32_t index = 0;
    bool skipping = false; // passing over the rest of a full line
    bool afterCr = false;  // the last line ended at a CR
    int32_t lastFilled = 0;
    int c;
    while (index < lineLimit && (c = std::fgetc(s->handle)) != EOF) {
        const bool lineEnd = c == 0 || c == '\r' || c == '\n';
        if (c == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == '\r';
        if (lineEnd) {
            // A full line was counted when it filled up.
            if (!skipping) ++index;
            skipping = false;
            continue;
        }
        if (skipping) continue;
        std::string& line = (*lines)[static_cast<size_t>(index)];
        line += static_cast<char>(c);
        lastFilled = index;
        // With a lineWidth of 38 the 37th character fills the line and moves index on at once. If
        // an LF follows directly, it finds skipping set and only clears it, so the line is not
        // counted twice.
        if (static_cast<int32_t>(line.size()) >= lineWidth - 1) {
            skipping = true;
            ++index;
        }
    }
    *count = lastFilled;
}

// Cuts a text into lines of lineWidth - 1 characters from line `first` on.
int32_t fillWrapped(std::vector<std::string>* lines, int32_t first, const std::string& text, int32_t lineWidth) {
    // The result is the index after the last line written, or first itself for an empty text. 80
    // characters at a lineWidth of 38 take three lines of 37, 37 and 6.
    int32_t index = first;
    const size_t step = static_cast<size_t>(std::max(lineWidth - 1, 1));
    for (size_t at = 0; at < text.size() && index < static_cast<int32_t>(lines->size()); at += step)
        (*lines)[static_cast<size_t>(index++)] = text.substr(at, step);
    return index;
}

// 1, or 0 when a record is cut short or damaged.
int16_t readTablePreview(StreamFile* s, std::vector<std::string>* lines, int32_t lineLimit, int32_t lineWidth,
                         int32_t* count) {
    ChunkFile file{s, nullptr, 1, 0, 4};
    int32_t lineCount = 0, columnCount = 0;
    bool sized = false, commented = false;
    std::string comment;
    // Only as much of the comment as the lines can show is read.
    const int64_t wanted = int64_t(lineLimit) * std::max(lineWidth - 1, 1);
    int16_t tag;
    RecordPayload p;
    while (!(sized && commented) && nextChunk(&file, &tag)) {
        beginRecordPayload(&p, s, file.length);
        if (tag == TableFileTag::size) {
            if (!takeLe32(&p, &lineCount) || !takeLe32(&p, &columnCount)) return 0;
            sized = true;
        } else if (tag == TableFileTag::comment) {
            int32_t n;
            // The length is checked against the bytes left in the record before it sizes the
            // buffer, so a damaged length ends the preview instead of asking for that much memory.
            if (!takeLe32(&p, &n) || n < 0 || n > payloadLeft(&p)) return 0;
            comment.resize(static_cast<size_t>(std::min<int64_t>(n, wanted)));
            if (!comment.empty() && !takeBytes(&p, comment.data(), static_cast<int64_t>(comment.size()))) return 0;
            // The text ends at its first NUL, even when the stored length goes further.
            comment.resize(std::strlen(comment.c_str()));
            commented = true;
        }
    }
    // The loop also ends when nextChunk finds no further record, so a failed seek has to be told
    // apart from a normal end. After a normal end without a size record the counts are shown as 0.
    if (s->status == kStreamSeekFailed) return 0;
    char head[200];
    std::snprintf(head, sizeof head, "%s: %i, %s: %i", getResString(ids::table::previewColumns),
                  static_cast<int>(columnCount), getResString(ids::table::previewLines), static_cast<int>(lineCount));
    if (lineLimit > 0)
        fillWrapped(lines, 0, std::string(head).substr(0, static_cast<size_t>(lineWidth - 1)), lineWidth);
    const std::string text = commented && !comment.empty() ? comment : getResString(ids::table::previewNoComment);
    *count = std::min(fillWrapped(lines, 1, text, lineWidth), lineLimit);
    return 1;
}

} // namespace

int16_t readFilePreview(const char* path, std::vector<std::string>* lines, int32_t lineLimit, int32_t lineWidth,
                        int32_t* count) {
    lines->assign(static_cast<size_t>(std::max(lineLimit, 0)), std::string());
    *count = 0;
    StreamFile stream;
    if (!openStream(&stream, path, 'r')) {
        showMessage(ids::graph::fileCannotOpen, 1, path);
        return 0;
    }
    int32_t magic = 0;
    // When the magic cannot be read, as in a file too short for it, the file is previewed as text.
    const bool table = readBe32(&stream, &magic) && (magic == kCurrentTableMagic || magic == kOlderTableMagic);
    int16_t result = 1;
    if (table) {
        result = readTablePreview(&stream, lines, lineLimit, lineWidth, count);
        if (!result) {
            lines->assign(static_cast<size_t>(std::max(lineLimit, 0)), std::string());
            *count = 0;
            showMessage(ids::graph::fileDamaged, 1, path);
        }
    } else if (seekStream(&stream, 0, 0)) {
        // The rewind before this makes the bytes read as a magic part of the text again.
        readTextPreview(&stream, lines, lineLimit, lineWidth, count);
    }
    closeStream(&stream);
    return result;
}

int16_t paintFilePreview(const char* path, Vgc* vgc, int32_t x, int32_t y, int32_t width, int32_t height) {
    const FileType type = getFileType(path);
    if (type != kQtfType && type != kCsvType && type != kTextType && type != 0) return 0;
    std::vector<std::string> lines;
    int32_t count = 0;
    if (!readFilePreview(path, &lines, kPreviewLines, kPreviewWidth, &count)) return 0;
    beginPreviewBox(vgc, Rect{x, y, width, height});
    // count is the last filled index for text but the number of lines for a table, so a table's
    // loop can reach one empty line further; the second test keeps i inside the vector.
    // Multiplying before dividing spreads the rounding: at height 100 the last line lies at y +
    // 98, not y + 96.
    for (int32_t i = 0; i <= count && i < kPreviewLines; ++i)
        drawText(vgc, x, y + (i + 1) * (height - 2) / kPreviewLines, lines[static_cast<size_t>(i)].c_str());
    endPreviewBox(vgc);
    return 1;
}

void beginPreviewBox(Vgc* vgc, const Rect& box) {
    FillAttr fill{};
    fill.kind = kFillSolid;
    fill.colour = ColourRecord{255, 255, 255, 0};
    setFillAttr(vgc, fill);
    vgc->drawMode = 1;
    drawRect(vgc, box);
    setVgcClipRect(vgc, &box);
    TextAttr text = kDefaultTextAttr;
    text.fontId = getFontIdByName(0, 0, "*", -1, 0);
    text.size = 10000;
    text.colour = ColourRecord{0, 0, 0, 255};
    setTextAttr(vgc, text);
}

// Only the clip is taken back; the fill, draw mode and text attributes stay as beginPreviewBox set
// them.
void endPreviewBox(Vgc* vgc) { setVgcClipRect(vgc, nullptr); }
