// Support of the vector drivers' tests.
#include "tests/graphics/drivers/vector_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <random>
#include <sstream>

#include "framework/files/programdir.h"
#include "graphics/areafill.h"
#include "graphics/attributes.h"
#include "graphics/fontman.h"
#include "resources/stringids.h"
#include "tests/graphics/drivers/reference_drawing.h"

// Gives the vector tests outside programs run through a pipe, files read back whole, children with
// a file-size limit, and drawings written through a file driver. SetUp makes the directory that
// the paths from file() lie in. writeKind opens a context, draws, closes it and returns the file's
// bytes, leaving the close result in closed. expectWriteErrorsReported runs an export under
// runWithFileLimit and judges the messages recorded in the child, so it needs the recorder SetUp
// installs.
ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
    const std::string s = readWholeFile(path);
    return {s.begin(), s.end()};
}

int runWithFileLimit(long limit, const std::function<int()>& work) {
    // Output still buffered here would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // With the signal ignored, a write beyond the limit fails with an error the work can
        // report, instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        setrlimit(RLIMIT_FSIZE, &r);
        // _exit leaves out the exit handlers and stdio buffers copied from the parent. The parent
        // sees the low eight bits of the result, so 256 would read as 0.
        _exit(work());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void VectorTest::SetUp() {
    ScreenTest::SetUp();
    installMessageRecorder(); // a window test before may have installed the real boxes
    storeProgramDir();
    initFontLists();
    registerFileDrivers();
    dir = std::filesystem::temp_directory_path() / ("qavo-vector-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
}

void VectorTest::TearDown() {
    if (!std::getenv("QAVO_KEEP_FILES")) std::filesystem::remove_all(dir);
    freeFontLists();
    ScreenTest::TearDown();
}

// The page points into fonts, so the caller must keep the vector alive and unresized while the
// page is in use.
VectorPage VectorTest::referencePage(std::vector<int16_t>& fonts) {
    fonts = {getFontIdByName(0, 0, "Nimbus Sans", 0, 0), getFontIdByName(0, 0, "Nimbus Roman Regular", 0, 0),
             getFontIdByName(0, 0, "Nimbus Mono PS Regular", 0, 0)};
    VectorPage page{};
    page.unitsPerInch = 25400;
    // Multiplying first keeps the half unit of 25400 / 80 = 317.5: 400 pixels give 127000, not
    // 126800.
    page.width = kWidth * 25400 / 80;
    page.height = kHeight * 25400 / 80;
    page.bounds = {0, 0, page.width, page.height, {0, 0, page.width, page.height}};
    page.fontIds = fonts.data();
    page.fontCount = static_cast<int32_t>(fonts.size());
    page.draw = [](Vgc* vgc, void*) { drawReferencePicture(vgc); };
    return page;
}

std::string VectorTest::writeKind(DeviceKind kind, const std::string& name, const std::function<void(Vgc*)>& draw,
                                  FileDeviceParams p, DocumentBounds bounds, const std::vector<int16_t>& fonts) {
    const std::string path = file(name);
    p.fileName = path.c_str();
    const auto resolution = static_cast<int16_t>(queryDriverValue(kind, kQueryResolutionX));
    if (!p.pageHeight) p.pageHeight = 10 * resolution;
    if (!p.pageWidth) p.pageWidth = 10 * resolution;
    if (!p.copies) p.copies = 1;
    StreamFile stream{};
    if (kind == kDeviceGem) {
        if (!createStream(&stream, path.c_str())) return "";
        p.stream = &stream;
    }
    // Cleared before the open, so that a failed one does not leave the result of an earlier call.
    closed = 0;
    Vgc* v = openVgc(kind, 0, nullptr, &p);
    if (!v) {
        if (stream.open) closeStream(&stream);
        return "";
    }
    setVgcMapping(v, 0, 0, resolution, resolution);
    for (int16_t id : fonts) {
        char face[32];
        int16_t cp;
        getFontName(id, face, &cp);
        defineVgcFont(v, id, face);
    }
    sendVgcEscape(v, kEscapeDocumentBounds, reinterpret_cast<intptr_t>(&bounds));
    draw(v);
    closed = closeVgc(v);
    // A stream still open is closed before the file is read back; its failure counts as a failed
    // close.
    if (stream.open && !closeStream(&stream)) closed = 0;
    return readWholeFile(path);
}

void VectorTest::drawGradientTriangle(Vgc* vgc, const Point corners[3]) {
    FillAttr f{};
    f.kind = kFillGradient;
    f.colour = {255, 0, 0, 0};
    f.background = {0, 0, 255, 0};
    setFillAttr(vgc, f);
    const Point p[4] = {corners[0], corners[1], corners[2], corners[0]};
    fillPolygon(vgc, 4, p);
}

// Takes the signed distance to each edge's line; the corner opposite the first edge tells which
// sign is inside. For (0,0), (10,0), (0,10) that sign is 1, and (5,-1) lies -10 / 10 = -1 from the
// first edge: slack 2 accepts it, slack 0.5 does not. The corners must be distinct, as the edge
// length is the divisor.
bool nearTriangle(Point p, const Point c[3], double slack) {
    // Inside when on the inner side of every edge (either winding), within slack.
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        const Point a = c[i], b = c[(i + 1) % 3];
        const double cross =
            static_cast<double>(b.x - a.x) * (p.y - a.y) - static_cast<double>(b.y - a.y) * (p.x - a.x);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double distance = cross / length;
        if (sign == 0) {
            const Point o = c[(i + 2) % 3];
            sign = (static_cast<double>(b.x - a.x) * (o.y - a.y) - static_cast<double>(b.y - a.y) * (o.x - a.x)) > 0
                       ? 1
                       : -1;
        }
        if (distance * sign < -slack) return false;
    }
    return true;
}

void VectorTest::expectWriteErrorsReported(const std::function<int16_t(const std::string&)>& exportTo, bool removed) {
    const std::string full = file("full.out");
    ASSERT_EQ(exportTo(full), 1);
    const auto size = static_cast<long>(std::filesystem::file_size(full));
    ASSERT_GT(size, 100);
    // A file of 1000 bytes gets the limits 10, 500 and 998, the last cutting off just its final
    // two bytes.
    for (long limit : {10L, size / 2, size - 2}) {
        const std::string path = file("limited.out");
        // Messages recorded in the child do not reach the parent, so the verdict travels as the
        // exit code, 0 for a failure properly reported.
        const int code = runWithFileLimit(limit, [&] {
            clearShownMessages();
            const int16_t ok = exportTo(path);
            const std::vector<StringId> ids = shownMessageIds();
            const bool reported = ids.size() == 1 && ids[0] == ids::framework::fileNotWritten;
            return ok == 0 && reported && (!removed || !std::filesystem::exists(path)) ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << "limit " << limit << " of " << size;
        std::filesystem::remove(path);
    }
}
