// The bitmap file writers: TIFF with LZW strips, Windows BMP, PCX, the
// program's own image file and the OS/2 2.0 BMP. They share one input record
// and one signature, so that an export chooses a writer by its address.
#pragma once
#include <cstdint>

struct ProgressBox;
struct StreamFile;

// The picture a writer turns into a file. Filled by the export from a memory
// bitmap's bits; the writer only reads the bits and the palette (both stay
// the caller's) and sets `status`.
struct BitmapFileInfo {
    const uint8_t* bits;    // rows bottom-up (the first is the picture's bottom), bytesPerRow each
    const int32_t* palette; // 2^bits entries 0x00RRGGBB for 8 or fewer bits per pixel
    int32_t width;          // pixels; width x bits fills each row (rows are 4-byte aligned)
    int32_t height;
    int32_t bytesPerRow;
    int16_t bitsPerPixel; // 1, 4, 8, 16 or 24
    int16_t resolutionX;  // dots per inch
    int16_t resolutionY;
    int16_t status;       // set by writeBmp: kBitmapStatusWriteError or kBitmapStatusCancelled
    int16_t noFileHeader; // writeBmp: leave out the 14-byte file header
};

inline constexpr int16_t kBitmapStatusWriteError = 2;
inline constexpr int16_t kBitmapStatusCancelled = 4;

// Results of every writer: the file is whole; it failed (reported, except a
// refused depth); the user cancelled in the progress box (the stream holds a
// cut file, which the caller removes).
inline constexpr int16_t kBitmapWritten = 1;
inline constexpr int16_t kBitmapFailed = 0;
inline constexpr int16_t kBitmapCancelled = -1;

// (stream open for writing at its start, file name for messages, progress
// box or null, picture) -> kBitmapWritten, kBitmapFailed or kBitmapCancelled.
// The caller creates and closes the stream. Progress runs from 30 to 100 %.
using BitmapWriter = int16_t (*)(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);

// TIFF, little-endian, LZW strips; 1, 4, 8 and 24 bits (others: 0, nothing written).
int16_t writeTiff(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);
// Windows BMP with a 40-byte information header; any depth.
int16_t writeBmp(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);
// PCX version 5, run-length coded; 1 and 8 bits (others: 0, nothing written).
int16_t writePcx(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);
// The program's image file: an image record followed by run-length rows.
int16_t writeImageFile(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);
// OS/2 2.0 BMP with a 64-byte information header; any depth.
int16_t writeOs2Bmp(StreamFile* stream, const char* fileName, ProgressBox* box, BitmapFileInfo* info);
