// Graph windows with the export renderers installed, a sample graph saved by
// the graph file writer and opened again, outside checkers and children that
// run an export without root rights or with a small file-size limit.
#pragma once
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "graph/editor/graphexport.h"
#include "graph/editor/graphexportoptions.h"
#include "graph/editor/graphload.h"
#include "graph/editor/graphsave.h"
#include "graph/editor/pageformat.h"
#include "graph/editor/tools/texttool.h"
#include "graph/model/elementdispatch.h"
#include "graph/model/elementfactory.h"
#include "graph/model/elementlist.h"
#include "graph/model/elements/elementparams.h"
#include "graph/model/elements/groupelement.h"
#include "graph/model/elements/textelement.h"
#include "graph/model/elementtransform.h"
#include "graphics/drivers/filedevice.h"
#include "graphics/fontman.h"
#include "io/graphics/bitmaprender.h"
#include "io/graphics/exportformats.h"
#include "io/graphics/exportrenderers.h"
#include "tests/framework/scratch_dir.h"
#include "tests/graph/editor/editing_fixture.h"
#include "tests/graph/model/file/testimage.h"

namespace exporttest {

// What an outside program printed (standard output and error) and its status.
struct ToolRun {
    int status = -1;
    std::string output;
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `work` in a child and answers its exit code (-1 when it did not end
// normally). `prepare` runs in the child first (rights, limits).
inline int runInChild(const std::function<void()>& prepare, const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        prepare();
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child gives up root for the user nobody.
inline void dropRoot() {
    if (::getuid() != 0) return;
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
}

// The child's files may not grow beyond `limit` bytes; writes beyond it fail
// instead of ending the child.
inline void limitFileSize(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(91);
}

// One export of the document to `path` through the dispatcher of the export
// dialog, the batch and the pipe, with the options the dialog would store;
// the file it writes is `path` with `extension` in lower case (file()).
struct ExportCase {
    const char* name;
    const char* extension;
    uint32_t flags;
    int16_t resolution;
    int16_t depthCode;
    int16_t run(GraphDocument* document, const std::string& path) const {
        GraphExportOptions options;
        options.flags = flags;
        options.resolution = resolution;
        options.depthCode = depthCode;
        std::snprintf(options.extension, sizeof options.extension, "%s", extension);
        return exportByExtension(document->frameWindow, path.c_str(), options);
    }
    // The file an export to `path` without extension writes.
    std::string file(const std::string& path) const {
        std::string name = path + ".";
        for (const char* c = extension; *c; ++c)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        return name;
    }
};

inline const std::vector<ExportCase>& exportFormats() {
    // The defaults of the options without the second driver; a preview in
    // EPS files unless the case says otherwise.
    constexpr uint32_t base = exportflag::defaults & ~(exportflag::alternativeDriver | exportflag::noEpsPreview);
    static const std::vector<ExportCase> formats = {
        {"EPS", "EPS", base, 150, 0},
        {"EPS, second driver, fonts embedded", "EPS",
         base | exportflag::noEpsPreview | exportflag::embedFonts | exportflag::alternativeDriver, 150, 0},
        {"PS", "PS", base | exportflag::noEpsPreview, 150, 0},
        {"WMF", "WMF", base, 150, 0},
        {"WMF, second driver", "WMF", base | exportflag::alternativeDriver, 150, 0},
        {"CLP", "CLP", base, 150, 0},
        {"PLT", "PLT", base, 150, 0},
        {"AI", "AI", base, 150, 0},
        {"GEM", "GEM", base, 150, 0},
        {"GEM RGB", "GEM", base | exportflag::gemVariant3, 150, 0},
        {"MET", "MET", base, 150, 0},
        {"TIF", "TIF", base, 150, 2},
        {"BMP", "BMP", base, 150, 4},
        {"OS/2 BMP", "BMP", base | exportflag::os2Bmp, 100, 1},
        {"PCX", "PCX", base, 150, 0},
    };
    return formats;
}

// "Größe ±5 µm" in code page 850, as texts are held.
inline constexpr const char* kSampleText = "Gr\x94\xe1"
                                           "e \xf1"
                                           "5 \xe6m";

// A picture as 24-bit rows: red, green, blue bytes, and its size.
struct RgbPicture {
    std::string bytes;
    int32_t width = 0, height = 0;
};

// Pixels of `b` off by more than 24 in a channel from those of `a`, the
// best of the shifts by a pixel either way (the border left out).
inline int64_t countPixelsOff(const RgbPicture& a, const RgbPicture& b) {
    const int32_t w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    int64_t best = INT64_MAX;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            int64_t off = 0;
            for (int32_t y = 1; y + 1 < h; ++y)
                for (int32_t x = 1; x + 1 < w; ++x) {
                    const size_t i = 3 * (static_cast<size_t>(y) * a.width + x);
                    const size_t j = 3 * (static_cast<size_t>(y + dy) * b.width + x + dx);
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(static_cast<uint8_t>(a.bytes[i + c]) - static_cast<uint8_t>(b.bytes[j + c])) >
                            24) {
                            ++off;
                            break;
                        }
                }
            best = std::min(best, off);
        }
    return best;
}

// Pixels where the pictures differ by more than 24 in a channel, both the
// same size.
inline std::vector<bool> pixelsApart(const RgbPicture& a, const RgbPicture& b) {
    std::vector<bool> apart(static_cast<size_t>(a.width) * a.height, false);
    if (a.width != b.width || a.height != b.height) return apart;
    for (size_t p = 0; p < apart.size(); ++p)
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<uint8_t>(a.bytes[3 * p + c]) - static_cast<uint8_t>(b.bytes[3 * p + c])) > 24)
                apart[p] = true;
    return apart;
}

// Pixels inside `mask` (grown by a pixel) where the two pictures differ and
// one of them has nothing like the other's pixel within a pixel of it: a
// glyph set a pixel apart counts only where its shape differs.
inline int64_t countPixelsOffNear(const RgbPicture& a, const RgbPicture& b, const std::vector<bool>& mask) {
    const int32_t w = a.width, h = a.height;
    if (w != b.width || h != b.height) return INT64_MAX;
    auto at = [&](const RgbPicture& p, int32_t x, int32_t y, int c) {
        return static_cast<int>(static_cast<uint8_t>(p.bytes[3 * (static_cast<size_t>(y) * w + x) + c]));
    };
    auto near = [&](const RgbPicture& p, int32_t x, int32_t y, const RgbPicture& q) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                bool same = true;
                for (int c = 0; c < 3 && same; ++c) same = std::abs(at(p, nx, ny, c) - at(q, x, y, c)) <= 24;
                if (same) return true;
            }
        return false;
    };
    auto masked = [&](int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && mask[static_cast<size_t>(ny) * w + nx]) return true;
            }
        return false;
    };
    int64_t off = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (masked(x, y) && (!near(b, x, y, a) || !near(a, x, y, b))) ++off;
    return off;
}

// Removes the document's texts.
inline void removeTexts(GraphDocument* document) {
    for (int32_t i = countRecords(document->elements, 1); i >= 1; --i) {
        auto* e = static_cast<GraphElement*>(getRecord(document->elements, i));
        if (e->type == elementtype::text) removeElement(document, e);
    }
}

// Factors in x and y.
struct Scale {
    double x = 0, y = 0;
};

// Scales every element of the document about the origin; texts keep their
// size and box (a narrower box would wrap them) and only move with the left
// end of their first baseline (3/4 down their box), where metafiles hold
// them.
inline void scaleDocument(GraphDocument* document, Scale f) {
    ElementTransform t{};
    t.flags = transformflag::scale;
    t.scaleLineWidth = 1;
    t.scaleX = f.x;
    t.scaleY = f.y;
    const int32_t n = countRecords(document->elements, 1);
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(document->elements, i));
        if (e->type == elementtype::text) {
            const Rect& box = reinterpret_cast<TextElement*>(e)->box;
            const int32_t baseline = box.y + box.h / 4 * 3;
            ElementTransform move{};
            move.flags = transformflag::shift;
            move.dx = scaleCoordinate(box.x, 0, f.x) - box.x;
            move.dy = scaleCoordinate(baseline, 0, f.y) - baseline;
            transformElement(document, e, &move);
        } else if (!isGroupType(e->type)) {
            transformElement(document, e, &t);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        auto* e = static_cast<GraphElement*>(getRecord(document->elements, i));
        if (isGroupType(e->type)) computeElementBounds(document, e);
    }
}

class ExportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        registerFileDrivers();
        registerGpiDrivers();
        storeProgramDir();
        // The Type 1 fonts that the PostScript driver declares and embeds.
        ASSERT_EQ(initFontLists(), 1);
        installGraphExportRenderers();
        // Graph files open in windows through the program's own reader.
        setGraphServiceOps(&kLoader);
    }
    static constexpr GraphServiceOps kLoader{.loadGraphDocument = loadGraphWindowFile};
    void TearDown() override {
        for (QplWindow* w : opened)
            if (graphDocumentOf(w)) {
                doc(w)->modified = 0;
                destroyWindow(w);
            }
        win::test::processPending();
        removeGraphExportRenderers();
        freeFontLists();
        EditingTest::TearDown();
    }

    // Sets the page of the window's document to A4 in the orientation.
    static void setA4(GraphDocument* document, int16_t orientation) {
        for (int16_t i = 0; i < 10; ++i) {
            int32_t w = 0, h = 0;
            if (getPaperSize(i, kPortrait, &w, &h) && w == 2100 && h == 2970) {
                applyPageFormat(document, i, document->unit, orientation);
                return;
            }
        }
        FAIL() << "no A4 in the paper table";
    }

    GraphElement* addText(int32_t x, int32_t y, const char* face) {
        ElementParams p{};
        defaultTextParams(d, x, y, x + 1, y + 1, &p.text);
        p.text.text = kSampleText;
        p.text.textLength = static_cast<int32_t>(std::strlen(kSampleText));
        p.text.autoSize = 1;
        p.text.format.font = getFontIdByName(0, 0, face, 0, 0);
        p.text.format.size = 24000;
        return createGraphObject(d, elementtype::text, &p, 0, 0);
    }

    // The sample graph on an A4 page of the orientation: filled and outlined
    // shapes across the page, texts in two fonts, a bitmap and a group.
    void drawSample(int16_t orientation) {
        setA4(d, orientation);
        const int32_t w2 = d->pageWidth / 2, h2 = d->pageHeight / 2;
        addRect(-w2 + 10000, -h2 + 10000, -w2 + 50000, -h2 + 40000, true, 500);
        ElementLineAttr line{};
        line.colour = {200, 0, 0, 0};
        line.width = 300;
        line.packed = linebits::pack(0, 0, 1, 1);
        ElementFillAttr fill{};
        fill.kind = 1;
        fill.colour = {0, 120, 220, 0};
        ElementParams p{};
        p.arc = {w2 - 40000, h2 - 30000, 25000, 15000, 0, 3600, 0, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::ellipse, &p, 0, 0), nullptr);
        p.line = {-w2 + 20000, h2 - 20000, w2 - 20000, -h2 + 20000, &line, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::line, &p, 0, 0), nullptr);
        const int32_t coords[8] = {-30000, 40000, -10000, 60000, 10000, 40000, 30000, 60000};
        p.freehand = {coords, 8, &line, &fill, nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::openPolyline, &p, 0, 0), nullptr);
        ASSERT_NE(addText(-60000, -30000, "Nimbus Sans"), nullptr);
        ASSERT_NE(addText(-60000, 0, "Nimbus Roman Regular"), nullptr);
        p.bitmap = {20000, -40000, 30000, 22000, 0, graphtest::makeTestImage(8, 12, 9, 72), nullptr};
        ASSERT_NE(createGraphObject(d, elementtype::bitmap, &p, 0, 0), nullptr);
        GraphElement* a = reinterpret_cast<GraphElement*>(addRect(60000, -60000, 80000, -40000, true, 200));
        GraphElement* b = reinterpret_cast<GraphElement*>(addRect(70000, -50000, 95000, -30000, false, 200));
        groupTwo(a, b);
        deselectAll(d);
    }

    // An A4 page in portrait with a white sheet, `inset` inside the page and
    // without outline, behind what follows: drawings with it have its bounds,
    // and their pictures one grid.
    GraphElement* addWhiteSheet(int32_t inset) {
        setA4(d, kPortrait);
        const int32_t w2 = d->pageWidth / 2 - inset, h2 = d->pageHeight / 2 - inset;
        const ElementLineAttr none{{0, 0, 0, 255}, 0, linebits::pack(0, 0, 1, 0)};
        ElementFillAttr white{};
        white.kind = 1;
        white.colour = {255, 255, 255, 0};
        const int32_t corners[10] = {-w2, -h2, w2, -h2, w2, h2, -w2, h2, -w2, -h2};
        ElementParams page{};
        page.freehand = {corners, 10, &none, &white, nullptr};
        return createGraphObject(d, elementtype::openPolyline, &page, 0, 0);
    }

    // Saves the window's document with the graph file writer and opens the
    // file in a window of its own; its document.
    GraphDocument* saveAndReopen(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(saveGraphDocument(d, path.c_str(), 0, 0), 1);
        QplWindow* w = openGraphWindow(path.c_str(), 0, 0, 1, 0, 0, 0);
        win::test::processPending();
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        opened.push_back(w);
        return doc(w);
    }

    // The union of the top-level elements' bounds with their line widths.
    static Rect drawnBounds(GraphDocument* document) {
        Rect out{};
        bool any = false;
        const int32_t n = countRecords(document->elements, 1);
        for (int32_t i = 1; i <= n; ++i) {
            auto* e = static_cast<GraphElement*>(getRecord(document->elements, i));
            if (!e || e->groupNumber != 0) continue;
            Rect r{};
            getElementBounds(e, &r);
            if (any)
                unionRect(&out, out, r);
            else
                out = r;
            any = true;
        }
        return out;
    }

    // The document drawn into a 24-bit memory bitmap at `dpi`, read back
    // with ImageMagick.
    RgbPicture drawnPicture(GraphDocument* document, const std::string& name, int16_t dpi) {
        const std::string path = dir.file(name);
        StreamFile stream{};
        EXPECT_EQ(createStream(&stream, path.c_str()), 1);
        EXPECT_EQ(exportWindowsBmp(document, &stream, path.c_str(), 4, dpi), 1);
        closeStream(&stream);
        RgbPicture picture;
        const ToolRun size = runTool("identify -format '%w %h' " + quoted(path));
        EXPECT_EQ(std::sscanf(size.output.c_str(), "%d %d", &picture.width, &picture.height), 2) << size.output;
        picture.bytes = runTool("convert " + quoted(path) + " -depth 8 rgb:-").output;
        return picture;
    }

    // Exports the document in the format; the written file's path.
    std::string exportAs(GraphDocument* document, const std::string& name) {
        for (const ExportCase& f : exportFormats())
            if (name == f.name) {
                const std::string path = (dir.path / "page").string();
                std::filesystem::remove(f.file(path));
                EXPECT_EQ(f.run(document, path), 1) << name;
                return f.file(path);
            }
        ADD_FAILURE() << "no format " << name;
        return "";
    }

    ScratchDir dir;
    std::vector<QplWindow*> opened;
};

} // namespace exporttest
