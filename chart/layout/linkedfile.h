// The search for a chart's linked table file that is no longer where the
// link says.
#pragma once
#include <cstdint>

// Where the file of `storedPath` is: 1 where stored (status empty), -1
// under its name beside the document `documentPath`, -2 in the default
// table folder of the chart preferences; 0 when none of these exists (the
// path is then the stored one). `status` receives the text that says where
// the file was found or that it was not (at most statusSize bytes, cut to
// fit), `path` the path found (kMaxPath bytes). Only regular files count.
int16_t locateLinkedFile(char* status, int32_t statusSize, char* path, const char* documentPath,
                         const char* storedPath);
