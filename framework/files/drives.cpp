// The one drive of a Linux system.
#include "framework/files/drives.h"

#include <string>

#include "platform/os/file.h"

int16_t getCurrentDrive() { return kRootDrive; }

int16_t setCurrentDrive(int16_t drive) { return drive == kRootDrive ? 1 : 0; }

// Bit 2 alone is set, so the mask is 4.
uint32_t getDriveMap() { return 1u << kRootDrive; }

uint32_t getDiskFreeBlocks(int16_t driveNumber) {
    // Drive numbers count from 1 here but from 0 in the other functions: 3 is the drive that
    // getCurrentDrive calls 2.
    if (driveNumber != kRootDrive + 1) return 0;
    os::FsInfo fs;
    if (!os::queryFileSystem("/", fs)) return 0;
    uint64_t blocks = fs.freeBytes / 512;
    // Held at the largest value from 2 TiB of free space on, where the count would no longer fit
    // 32 bits.
    return blocks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(blocks);
}

int16_t queryVolumeLabel(const char*, char* out) {
    out[0] = '\0';
    return 0;
}

int16_t queryDriveKind(const char* path) {
    std::string p = (path && *path) ? path : "/";
    os::FsInfo fs;
    // Shortens the path until a query succeeds: /mnt/a/b, /mnt/a, /mnt, then /. A relative a/b
    // goes to a and then to ".". The loop gives up only when "/" or "." itself fails.
    while (!os::queryFileSystem(p.c_str(), fs)) {
        size_t sep = p.rfind('/');
        if (p == "/" || p == ".") return -1;
        if (sep == std::string::npos)
            p.assign(1, '.');
        else
            p.resize(sep == 0 ? 1 : sep);
    }
    return static_cast<int16_t>((fs.remote ? 8 : 0) + (fs.readOnly ? 4 : 0));
}
