// Drives. A Linux system has one drive, the root '/', which the drive
// operations offer as drive index kRootDrive (letter C) so that code that
// lists drives shows exactly one.
#pragma once
#include <cstdint>

constexpr int16_t kRootDrive = 2; // 0 = A:

// The current drive: always kRootDrive.
int16_t getCurrentDrive();
// 1 for kRootDrive, 0 for any other.
int16_t setCurrentDrive(int16_t drive);
// Bit mask of the existing drives, bit 0 = A:.
uint32_t getDriveMap();
// Free space of the drive (1 = A:) in 512-byte units; 0 for a drive that does
// not exist or cannot be queried.
uint32_t getDiskFreeBlocks(int16_t driveNumber);
// There are no drive letters and no volume labels: always 0 and "".
int16_t queryVolumeLabel(const char* path, char* out);
// Properties of the file system that holds the path (or its nearest existing
// parent): 8 remote, plus 4 read-only; -1 when it cannot be queried.
int16_t queryDriveKind(const char* path);
