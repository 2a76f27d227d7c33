// A rich text laid out with the program's own text output (screen-font
// metrics through the desktop context) and drawn into a memory bitmap,
// compared with a golden image.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>

#include "graphics/drivers/drivers.h"
#include "graphics/fontman.h"
#include "graphics/transform.h"
#include "graphics/vgc.h"
#include "platform/gpi/ps.h"
#include "platform/gpi/surface.h"
#include "tests/text/text_fixture.h"
#include "text/textmeasure.h"

namespace {

namespace fs = std::filesystem;

// Size in pixels. The box, the bitmap, the row length and the permitted number of differing pixels
// all derive from it, so a change here also calls for a new golden image.
constexpr int32_t kWidth = 420, kHeight = 240;

// Holds two contexts: one on a presentation space, through which text is measured, and a memory
// bitmap that is drawn into. The drivers have to be registered before either context is opened.
class MemoryBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        installScreenDriver();
        initVgcDrivers();
        registerGpiDrivers();
        surface = gpi::createSurface(kWidth, kHeight);
        ps = gpi::openPresSpace(surface, {0, 0}, gpi::Region(gpi::Bounds{0, 0, kWidth, kHeight}));
        screen = openVgc(kDeviceScreen, static_cast<int16_t>(kScreenOnPresSpace | 4), ps, nullptr);
        ASSERT_NE(screen, nullptr);
        // The desktop context as the program opens it: 25400 units per inch, rounding on.
        setVgcValue(screen, kSetWidth, kWidth);
        setVgcValue(screen, kSetHeight, kHeight);
        setVgcMapping(screen, 0, 0, 25400, 25400);
        setVgcRounding(screen, 1);
        // The measuring operations are shared by the whole process, so the previous set is kept
        // for TearDown to restore; otherwise later tests would measure through a closed context.
        saved = getTextMeasureOps();
        setTextMeasureOps(&kContextTextMeasure);
        // 24 bits per pixel is what writePpm relies on when it steps three bytes per pixel. The 96
        // matches the divisor used for the text box.
        BitmapDescription d{24, 96, 96, kWidth, kHeight};
        bitmap = openVgc(kDeviceMemoryBitmap, 0, nullptr, &d);
        ASSERT_NE(bitmap, nullptr);
        setVgcMapping(bitmap, 0, 0, 25400, 25400); // micrometres, y down from the top
        setVgcRounding(bitmap, 1);
    }
    void TearDown() override {
        setTextMeasureOps(saved);
        // The contexts close before the drivers shut down, and the presentation space and its
        // surface go last because the screen context was opened on them.
        closeVgc(bitmap);
        closeVgc(screen);
        shutdownVgcDrivers();
        gpi::closePresSpace(ps);
        gpi::destroySurface(surface);
    }
    // The bitmap's bits as a binary PPM file (rows top-down, RGB).
    bool writePpm(const fs::path& path) {
        BitmapBits bits{};
        if (sendVgcEscape(bitmap, kEscapeReadBits, reinterpret_cast<intptr_t>(&bits)) != 1 || !bits.bits) return false;
        // Rows are padded to a multiple of four bytes. With 420 pixels that is 1260 bytes, which
        // needs no padding, but other widths do: 421 pixels take 1263 bytes, rounded up to 1264.
        int32_t rowBytes = (kWidth * 3 + 3) / 4 * 4;
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        // The bitmap stores its bottom row first and a PPM file its top row, so the rows are
        // written from last to first.
        for (int32_t y = kHeight - 1; y >= 0; --y) {
            const uint8_t* row = bits.bits + size_t(y) * size_t(rowBytes);
            for (int32_t x = 0; x < kWidth; ++x) {
                // Pixels are stored as blue, green, red, and PPM wants red, green, blue.
                const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
                out.write(rgb, 3);
            }
        }
        // Reached after write errors too, so the bits are released before the stream state is
        // returned.
        sendVgcEscape(bitmap, kEscapeFreeBits, 0);
        return bool(out);
    }
    TextFormat face(const char* name, int32_t size) {
        TextFormat f{};
        f.font = getFontIdByName(0, 0, name, 0, 0);
        f.size = size;
        f.colour = ColourRecord{0, 0, 0, 255};
        f.alignment = kAlignLeft;
        // A line spacing of 1.25 times the size, converted from thousandths of a point to 25400
        // units per inch: 12000 gives 5291, where the bare size would be 4233. Multiplying first
        // keeps the precision in integer arithmetic.
        f.lineSpacing = size * 1270 / 2880;
        return f;
    }
    // Appends at the end of the text. A failed ASSERT leaves only this helper, and the test itself
    // runs on.
    void add(TextEditor* e, const char* s, const TextFormat& f) {
        setEditorCaret(e, e->length, 1, 0);
        ASSERT_EQ(insertEditorChars(e, s, int32_t(std::strlen(s)), &f), 1);
    }

    gpi::Surface* surface = nullptr;
    gpi::PresSpace* ps = nullptr;
    Vgc* screen = nullptr;
    Vgc* bitmap = nullptr;
    const TextMeasureOps* saved = nullptr;
};

TEST_F(MemoryBitmapTest, RichTextMatchesTheGoldenImage) {
    TextEditor e;
    // Pixels become context units through 25400 / 96, so 400 pixels give a width of 105833.
    Rect box{2540, 2540, (kWidth - 20) * 25400 / 96, (kHeight - 20) * 25400 / 96};
    ASSERT_EQ(initTextEditor(&e, bitmap, &box), 1);
    e.flags |= kEditorWrap | kEditorWordWrap;
    // Turning on the wrap flags does not set a width, so it is taken from the text rectangle here.
    e.wrapWidth = e.textRect.w;
    TextFormat sans = face("Nimbus Sans", 12000), bold = face("Nimbus Sans Bold", 14000);
    TextFormat roman = face("Nimbus Roman", 12000), mono = face("Nimbus Mono PS Regular", 10000);
    // Different ids show that the names led to different fonts; if two fell back to one font, the
    // image would no longer tell the faces apart.
    EXPECT_NE(sans.font, bold.font);
    EXPECT_NE(sans.font, roman.font);
    EXPECT_NE(mono.font, roman.font);
    EXPECT_NE(mono.font, 0);
    TextFormat red = roman, under = roman, super = sans, centred = sans, justified = sans;
    red.colour = ColourRecord{200, 0, 0, 0};
    under.charFlags = kCharUnderline;
    super.charFlags = kCharSuperscript;
    centred.alignment = kAlignCentre;
    justified.alignment = kAlignJustify;
    justified.firstIndent = 5080;
    mono.tabCount = 2;
    // The stops lie one and three inches from the start, at 25400 units per inch.
    mono.tabs[0] = TabStop{25400, kTabLeft, 0};
    mono.tabs[1] = TabStop{76200, kTabDecimal, '.'};
    add(&e, "Memory bitmap: ", sans);
    add(&e, "bold", bold);
    add(&e, ", red, ", red);
    add(&e, "underlined", under);
    add(&e, " and e = mc", sans);
    add(&e, "2", super);
    add(&e, ".\n", sans);
    add(&e, "Centred in its box\n", centred);
    add(&e, "Justified lines take the spare width of each line but the last and spread it over their spaces.\n",
        justified);
    add(&e, "pi\t3.14159\ne\t2.71828", mono);
    // "Memory bitmap: " has 15 characters, so offsets 15 to 19 select the word "bold" and the
    // selection is part of the image.
    TextPos a{15, 0}, c{19, 0};
    setEditorSelection(&e, &a, &c, 1, 0);
    setEditorUpdate(&e, 1);
    repaintEditor(&e);

    // The random number keeps test runs in progress at the same time from overwriting each other's
    // output.
    fs::path out = fs::temp_directory_path() / ("qavo_text_bitmap_" + std::to_string(std::random_device{}()) + ".ppm");
    ASSERT_TRUE(writePpm(out));
    fs::path golden = fs::path(QAVO_FIXTURES) / "text" / "memory_bitmap_golden.png";
    ASSERT_TRUE(fs::exists("/usr/bin/convert") && fs::exists("/usr/bin/compare"))
        << "ImageMagick is missing (run ./setup)";
    // With the variable set, the golden image is replaced before the comparison, so that run
    // compares the new image with itself.
    if (std::getenv("QAVO_UPDATE_GOLDEN"))
        std::system(("/usr/bin/convert '" + out.string() + "' '" + golden.string() + "'").c_str());
    // The AE metric counts the pixels that differ by more than the fuzz. compare prints it to the
    // error stream, hence the redirection into the pipe, and "null:" discards the difference
    // image.
    std::string command =
        "/usr/bin/compare -metric AE -fuzz 20% '" + golden.string() + "' '" + out.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    int status = pclose(pipe);
    std::string answer(buffer, n);
    // pclose returns a wait status, in which 256 stands for exit code 1. compare exits with 1 when
    // the images differ, which is still acceptable here, and with 2 on an error.
    EXPECT_TRUE(status == 0 || status == 256) << answer;
    // Allows 100800 / 500 = 201 pixels, room for small differences in edge smoothing.
    EXPECT_LE(std::atof(answer.c_str()), kWidth * kHeight / 500) << "pixels off the golden image: " << answer;
    fs::remove(out);
    freeTextEditor(&e);
}

TEST_F(MemoryBitmapTest, MeasuresTheSameOnTheBitmapAsOnTheScreen) {
    TextEditor onBitmap, onScreen;
    Rect box{0, 0, 100000, 100000};
    ASSERT_EQ(initTextEditor(&onBitmap, bitmap, &box), 1);
    ASSERT_EQ(initTextEditor(&onScreen, screen, &box), 1);
    TextFormat sans = face("Nimbus Sans", 11000);
    for (TextEditor* e : {&onBitmap, &onScreen}) {
        e->flags |= kEditorWrap | kEditorWordWrap;
        // Far narrower than the box, so the sentence has to break and there are line ends to
        // compare.
        e->wrapWidth = 60000;
        add(e, "The same words break at the same places on every device.", sans);
    }
    // Has to stop the test on failure, since the loop uses one count to index the lines of both
    // editors.
    ASSERT_EQ(onBitmap.lines.count, onScreen.lines.count);
    EXPECT_GT(onBitmap.lines.count, 1);
    for (int32_t i = 0; i < onBitmap.lines.count; ++i) {
        EXPECT_EQ(getEditorLine(&onBitmap, i)->length, getEditorLine(&onScreen, i)->length);
        EXPECT_EQ(getColumnX(&onBitmap, i, 5, nullptr), getColumnX(&onScreen, i, 5, nullptr));
    }
    freeTextEditor(&onBitmap);
    freeTextEditor(&onScreen);
}

} // namespace
