// The vector drivers' tests: a screen context beside them (fonts and text
// measuring come from it), the file drivers registered, the reference
// drawing as an export page, outside programs run on what the drivers write,
// and a child process with a small file-size limit for write errors.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/drivers/filedevice.h"
#include "tests/graphics/drivers/drivers_fixture.h"

// What an outside program printed (standard output and error) and its exit status.
struct ToolRun {
    int status = -1;
    std::string output;
};
// Runs the command through the shell; every argument must be quoted by the caller.
ToolRun runTool(const std::string& command);
std::string quoted(const std::string& text);
std::string readWholeFile(const std::filesystem::path& path);
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

// Runs `work` in a child whose files may not grow beyond `limit` bytes; the
// child's exit code (work's result), or -1 when it did not end normally.
int runWithFileLimit(long limit, const std::function<int()>& work);

class VectorTest : public ScreenTest {
protected:
    std::filesystem::path dir;
    void SetUp() override;
    void TearDown() override;
    // A path in the test's own directory.
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // The reference drawing as a page of the 400 x 300 screen (micrometres).
    VectorPage referencePage(std::vector<int16_t>& fonts);
    // Opens `kind` on the file `name` with page units equal to its device
    // units, declares `fonts`, sends the bounds record as it stands, runs
    // `draw` and closes (the close's result in `closed`); the file's bytes.
    std::string writeKind(DeviceKind kind, const std::string& name, const std::function<void(Vgc*)>& draw,
                          FileDeviceParams p = {}, DocumentBounds bounds = {}, const std::vector<int16_t>& fonts = {});
    int16_t closed = 0;
    // Writes a file with `exportTo` once in full, then in children whose file
    // size limit cuts it early, in the middle and at the very end: each such
    // export must fail, say "could not be written" once and, with `removed`,
    // leave no file behind.
    void expectWriteErrorsReported(const std::function<int16_t(const std::string&)>& exportTo, bool removed);
    // A triangle filled with a gradient (page units of the kind's device).
    static void drawGradientTriangle(Vgc* vgc, const Point corners[3]);
};

// True when the point lies inside the triangle or within `slack` of it.
bool nearTriangle(Point p, const Point corners[3], double slack);
