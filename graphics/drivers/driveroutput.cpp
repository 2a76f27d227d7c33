// Opening and closing the output of the text-file drivers.
#include "graphics/drivers/driveroutput.h"

#include <cstdio>

#include "framework/base/alert.h"
#include "framework/files/files.h"
#include "resources/stringids.h"

// Holds the shared steps around a text driver's page: the matrix, the opening and closing of the
// output, and the answers to queries. The name that createDriverOutput stores is the one
// closeDriverOutput needs for deleting and reporting.
void setUprightPageMatrix(double matrix[6], int32_t pageHeight) {
    // Maps y to H - 1 - y: with H = 100, row 0 goes to 99 and row 99 to 0.
    const double m[6] = {1, 0, 0, -1, 0, pageHeight - 1.0};
    for (int i = 0; i < 6; ++i) matrix[i] = m[i];
}

int16_t createDriverOutput(VectorFile* file, char* fileName, size_t size, const char* path) {
    std::snprintf(fileName, size, "%s", path ? path : "");
    if (path && createVectorFile(file, path)) return 1;
    // The context reports nothing of its own: say why it did not open.
    showMessage(ids::framework::fileNotOpened, 1, fileName);
    return 0;
}

int16_t closeDriverOutput(VectorFile* file, const char* fileName, const char* trailer) {
    putText(file, trailer);
    const int16_t ok = closeVectorFile(file);
    // Tested after the close, so a trailer that could not be written counts too.
    if (!ok) {
        deleteFile(fileName);
        showMessage(ids::framework::fileNotWritten, 1, fileName);
    }
    return ok;
}

intptr_t answerPageQuery(int16_t code, int16_t resolution, const double* matrix) {
    if (code == 5 || code == 6) return resolution;
    if (code == 7) return reinterpret_cast<intptr_t>(matrix);
    return 0;
}
