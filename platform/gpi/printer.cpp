// The printer device context on a cairo PostScript surface.
#include "platform/gpi/printer.h"

#include <cairo-ps.h>
#include <unistd.h>

#include <cstdio>

#include "platform/os/savefile.h"
#include "platform/gpi/surface_data.h"

namespace gpi {

// Owned by its opener: the surface, the open work file and its path.
struct PrinterDc {
    Surface* surface = nullptr;
    std::FILE* file = nullptr;
    std::string path;
    // Stays set after one failed write, so endPrinterDoc reports the loss even if later writes
    // succeed.
    bool writeFailed = false;
    // Once set, the file belongs to the caller and dropFile no longer deletes it.
    bool handedOver = false;
};

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* dc = static_cast<PrinterDc*>(closure);
    if (!dc->file || std::fwrite(data, 1, length, dc->file) != length) {
        dc->writeFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

void dropSurface(PrinterDc* dc) {
    if (!dc->surface) return;
    cairo_surface_destroy(dc->surface->image);
    delete dc->surface;
    dc->surface = nullptr;
}

void dropFile(PrinterDc* dc) {
    if (dc->file) std::fclose(dc->file);
    dc->file = nullptr;
    if (!dc->path.empty() && !dc->handedOver) ::unlink(dc->path.c_str());
    dc->path.clear();
}

} // namespace

PrinterDc* openPrinterDc(const char* dir, int32_t width, int32_t height, int16_t dpiX, int16_t dpiY) {
    if (width <= 0 || height <= 0 || dpiX <= 0 || dpiY <= 0) return nullptr;
    auto* dc = new PrinterDc;
    dc->file = os::createWorkFile(dir, dc->path);
    if (!dc->file) {
        delete dc;
        return nullptr;
    }
    const double points = 72.0;
    // The page size is given in points: 4960 pels at 600 dpi make 595.2. The stream keeps `dc` as
    // its closure, so `dc` must outlive the surface.
    cairo_surface_t* ps =
        cairo_ps_surface_create_for_stream(writeToFile, dc, width * points / dpiX, height * points / dpiY);
    if (cairo_surface_status(ps) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(ps);
        dropFile(dc);
        delete dc;
        return nullptr;
    }
    // Drawing is in pels; the surface's own unit is the point.
    cairo_surface_set_device_scale(ps, points / dpiX, points / dpiY);
    dc->surface = new Surface{ps, width, height, Region(Bounds{0, 0, width, height})};
    dc->surface->vector = true;
    return dc;
}

Surface* printerSurface(PrinterDc* dc) { return dc ? dc->surface : nullptr; }

bool endPrinterDoc(PrinterDc* dc, std::string* path) {
    if (!dc || !dc->surface || !dc->file) return false;
    // Finishing sends the remaining PostScript through writeToFile, so it must come before the
    // status check and the close.
    cairo_surface_finish(dc->surface->image);
    bool ok = cairo_surface_status(dc->surface->image) == CAIRO_STATUS_SUCCESS && !dc->writeFailed;
    // `ok` stands last so that the flush and the close below run even after an earlier failure.
    ok = std::fflush(dc->file) == 0 && ok;
    ok = std::fclose(dc->file) == 0 && ok;
    dc->file = nullptr;
    if (!ok) {
        dropFile(dc);
        return false;
    }
    *path = dc->path;
    // The stream is already null, so a second call returns false and closePrinterDc leaves the
    // finished file in place.
    dc->handedOver = true;
    return true;
}

void closePrinterDc(PrinterDc* dc) {
    if (!dc) return;
    // The surface goes first: destroying an unfinished one still writes through `dc->file`.
    dropSurface(dc);
    dropFile(dc);
    delete dc;
}

} // namespace gpi
