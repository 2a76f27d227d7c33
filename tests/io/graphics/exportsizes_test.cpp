// The sizes of bitmaps and metafiles (the margin, the widened rows, the
// empty page), the graph file preview, the printable area and the drawing
// loop with its progress and cancel.
#include <cmath>

#include "export_fixture.h"
#include "framework/base/memory.h"
#include "framework/windows/progressbox.h"
#include "graph/editor/graphfilepreview.h"
#include "graphics/imagefile.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/printablearea.h"
#include "io/graphics/rendertodevice.h"
#include "io/graphics/vectorrender.h"
#include "tests/graphics/drivers/record_walkers.h"

using namespace exporttest;
namespace fs = std::filesystem;

TEST(BitmapLayout, RowsGetTheMarginAndTheWidthFillsWholeFourByteRows) {
    struct Case {
        const char* what;
        int32_t width, height; // micrometres
        int16_t depthCode;
        double dpi;
        int32_t pixels, rows, bytesPerRow;
        int16_t bits;
    };
    // 25400 micrometres make one inch.
    const Case cases[] = {
        {"the empty page's square at 150 dpi", 10000, 10000, 0, 150, 64, 61, 8, 1},
        {"24 bits, 5 pixels wide", 3 * 25400 / 100, 25400, 4, 100, 8, 102, 24, 24},
        {"1 bit, 33 pixels wide", 31 * 25400 / 100, 25400, 0, 100, 64, 102, 8, 1},
        {"8 bits, 9 pixels widen to 12", 7 * 25400 / 100, 25400, 2, 100, 12, 102, 12, 8},
        {"4 bits, 8 pixels need no widening", 6 * 25400 / 100, 25400, 1, 100, 8, 102, 4, 4},
        {"16 bits", 6 * 25400 / 100, 25400, 3, 100, 8, 102, 16, 16},
        {"an unknown depth code is 1 bit", 6 * 25400 / 100, 25400, 9, 100, 32, 102, 4, 1},
        {"the resolution rounds half away from zero", 25400, 25400, 4, 71.5, 76, 74, 228, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BitmapLayout l = layoutBitmap(c.width, c.height, c.depthCode, c.dpi);
        EXPECT_EQ(l.bitsPerPixel, c.bits);
        EXPECT_EQ(l.width, c.pixels);
        EXPECT_EQ(l.height, c.rows);
        EXPECT_EQ(l.bytesPerRow, c.bytesPerRow);
        EXPECT_EQ(l.bytesPerRow % 4, 0);
    }
}

class ExportSizesTest : public ExportTest {};

TEST_F(ExportSizesTest, AnEmptyPageMakesAMillimetreMetafileAndATenMillimetreBitmap) {
    // Windows metafile: the placeable header is 1000 x 1000 micrometres at
    // 576 units an inch (23 units rounded), plus the driver's edge of 5.
    const std::string base = dir.file("empty");
    ASSERT_EQ(exportWindowsMetafile(d, base.c_str(), "WMF", 0), 1);
    const std::string wmf = readBytes(base + ".wmf");
    EXPECT_TRUE(walkers::walkWmf(wmf, 22).ok);
    const int32_t side = 23 + 5;
    EXPECT_EQ(walkers::s16(wmf, 10) - walkers::s16(wmf, 6), side);
    EXPECT_EQ(walkers::s16(wmf, 12) - walkers::s16(wmf, 8), side);
    // The OS/2 metafile is made and saved.
    ASSERT_EQ(exportMetafile(d, base.c_str()), 1);
    const std::string met = readBytes(base + ".met");
    const std::vector<walkers::Field> fields = walkers::readFields(std::vector<uint8_t>(met.begin(), met.end()));
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.back().type, 0xA9A8u);
    // TIFF at 150 dpi: 10 mm make 59 pixels, 61 rows with the margin; one bit
    // a pixel widens the width to 64.
    ASSERT_EQ(exportTiffFile(d, 150, 0, base.c_str()), 1);
    const ToolRun info = runTool("tiffinfo " + quoted(base + ".tif"));
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Image Width: 64 Image Length: 61"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Bits/Sample: 1"), std::string::npos) << info.output;
}

TEST_F(ExportSizesTest, ThePreviewFitsTheDrawingInto200By140PixelsAndADrawingWithoutBoundsHasNone) {
    // A drawing twice as wide as high fills the width.
    addRect(0, 0, 100000, 50000, true, 0);
    StreamFile stream{};
    const std::string path = dir.file("PREVIEW.IMG");
    ASSERT_EQ(createStream(&stream, path.c_str()), 1);
    EXPECT_EQ(renderGraphPreview(d, &stream, path.c_str(), 4), 1);
    closeStream(&stream);
    const std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 40u);
    const Rect drawn = drawnBounds(d);
    const double dpi = std::min(200.0 / drawn.w * 25400, 140.0 / drawn.h * 25400);
    const BitmapLayout l = layoutBitmap(drawn.w, drawn.h, 4, dpi);
    EXPECT_LE(l.width, 204);
    EXPECT_LE(l.height, 142);
    EXPECT_GE(l.width, 200);

    // A drawing whose only element is not printed has no bounds: nothing
    // is written.
    GraphDocument* flat = doc(openNew());
    opened.push_back(flat->frameWindow);
    ElementParams p{};
    ElementLineAttr line{};
    ElementFillAttr fill{};
    p.rectangle = {0, 0, 50000, 20000, &line, &fill, nullptr};
    ASSERT_NE(createGraphObject(flat, elementtype::rectangle, &p, 0, elementflag::notPrinted), nullptr);
    const std::string none = dir.file("NONE.IMG");
    ASSERT_EQ(createStream(&stream, none.c_str()), 1);
    EXPECT_EQ(renderGraphPreview(flat, &stream, none.c_str(), 4), 0);
    closeStream(&stream);
    EXPECT_EQ(fs::file_size(none), 0u);
    // Nor for an empty document.
    GraphDocument* empty = doc(openNew());
    opened.push_back(empty->frameWindow);
    ASSERT_EQ(createStream(&stream, none.c_str()), 1);
    EXPECT_EQ(renderGraphPreview(empty, &stream, none.c_str(), 4), 0);
    closeStream(&stream);
}

TEST_F(ExportSizesTest, WithoutAPrinterThePrintableAreaIsThePageLessACentimetreOnEachSide) {
    EXPECT_EQ(queryPrintableArea(d), 0);
    EXPECT_DOUBLE_EQ(d->printArea[0], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[1], 1.0);
    EXPECT_DOUBLE_EQ(d->printArea[2], d->pageWidth / 10000.0 - 2.0);
    EXPECT_DOUBLE_EQ(d->printArea[3], d->pageHeight / 10000.0 - 2.0);
    EXPECT_EQ(d->printerResolution, 0);
}

TEST_F(ExportSizesTest, TheDrawingLoopDrawsInListOrderAndACancelStopsIt) {
    for (int32_t i = 0; i < 300; ++i) addRect(i * 100, 0, i * 100 + 50, 50, true, 0);
    Vgc* vgc = openRecordingVgc(false);
    ASSERT_NE(vgc, nullptr);
    EXPECT_EQ(renderToDevice(d, nullptr, "", d->elements, vgc, 100), 1);
    const size_t whole = recorder.calls.size();
    EXPECT_GE(whole, 300u);
    // In list order: the rectangles march to the right.
    int64_t lastX = INT64_MIN, drawn = 0;
    for (const DriverCall& c : recorder.calls) {
        if (c.points.empty() || (c.op != "box" && c.op != "polygon" && c.op != "fillPath")) continue;
        int64_t x = INT64_MAX;
        for (const Point& p : c.points) x = std::min<int64_t>(x, p.x);
        EXPECT_GE(x, lastX);
        lastX = x;
        ++drawn;
    }
    EXPECT_GE(drawn, 300);
    // A box whose cancel was confirmed ends the loop at its first update.
    ProgressBox* box = openProgressBox(frame, "Export", 0);
    ASSERT_NE(box, nullptr);
    box->cancelled = 1;
    recorder.clear();
    EXPECT_EQ(renderToDevice(d, box, "", d->elements, vgc, 100), -1);
    EXPECT_LT(recorder.calls.size(), whole / 10);
    box->cancelled = 0;
    // Without a cancel the box reaches the steps' share.
    recorder.clear();
    EXPECT_EQ(renderToDevice(d, box, "step", d->elements, vgc, 30), 1);
    EXPECT_GE(box->percent, 29);
    EXPECT_LE(box->percent, 30);
    EXPECT_STREQ(box->text, "step");
    closeProgressBox(box);
    closeRecordingVgc(vgc);
}

TEST_F(ExportSizesTest, SavedGraphFilesCarryTheFittedPreviewAndNoneForADrawingWithoutBounds) {
    // Twice as wide as high: the picture is 200 pixels wide (plus the margin)
    // and 100 high, the drawing in it.
    addRect(-50000, -25000, 50000, 25000, true, 0);
    const std::string wide = dir.file("WIDE.QGF");
    ASSERT_EQ(saveGraphDocument(d, wide.c_str(), 0, 0), 1);
    PixelImage* image = nullptr;
    ASSERT_EQ(readGraphPreviewQuietly(wide.c_str(), &image), PreviewRead::read);
    ASSERT_NE(image, nullptr);
    const Rect drawn = drawnBounds(d);
    const BitmapLayout l = layoutBitmap(drawn.w, drawn.h, 4, 200.0 / drawn.w * 25400);
    EXPECT_EQ(image->width, l.width);
    EXPECT_EQ(image->height, l.height);
    EXPECT_LE(image->width, 204);
    EXPECT_NEAR(image->height, 102, 2);
    EXPECT_EQ(image->bitsPerPixel, 24);
    freeImageData(image);
    freeMem(image);

    // A drawing of only an element that is not printed has no area: no
    // preview, and the file still opens.
    GraphDocument* flat = doc(openNew());
    opened.push_back(flat->frameWindow);
    ElementParams p{};
    ElementLineAttr line{};
    ElementFillAttr fill{};
    p.rectangle = {0, 0, 50000, 20000, &line, &fill, nullptr};
    ASSERT_NE(createGraphObject(flat, elementtype::rectangle, &p, 0, elementflag::notPrinted), nullptr);
    const std::string thin = dir.file("THIN.QGF");
    ASSERT_EQ(saveGraphDocument(flat, thin.c_str(), 0, 0), 1);
    EXPECT_EQ(readGraphPreviewQuietly(thin.c_str(), &image), PreviewRead::none);
    QplWindow* reopened = openGraphWindow(thin.c_str(), 0, 0, 1, 0, 0, 0);
    ASSERT_NE(reopened, nullptr);
    opened.push_back(reopened);
    EXPECT_EQ(countRecords(doc(reopened)->elements, 1), 1);
}
