// The progress box: cancelling, the rate of dispatched messages, the file
// variant and the picture of the bar.
#include "dialog_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "framework/files/streamfile.h"
#include "framework/windows/pointers.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "resources/stringids.h"

namespace fs = std::filesystem;

namespace {

// A file of exactly the given number of bytes under a random name, which lives as long as the
// object.
struct TempFile {
    fs::path path = fs::temp_directory_path() / ("qavo-progress-" + std::to_string(std::random_device{}()));
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // full size is on disk before a test opens the path.
    explicit TempFile(size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }
    ~TempFile() {
        // The error-code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

// Posted to the box's frame as a counter: the probes still queued after some updates tell how many
// messages those updates dispatched.
constexpr uint32_t kProbe = win::msg::firstPrivate + 0x777;

// Empties the frame's queue and counts the probes in it. Other messages are taken out too and
// dropped undispatched, so the next case starts with an empty queue.
int drainProbes(win::Hwnd frame) {
    int n = 0;
    win::Message m;
    while (win::peekMessage(m, frame, true))
        if (m.msg == kProbe) ++n;
    return n;
}

} // namespace

using ProgressBoxTest = DialogTest;

// Answer 0 to the stop question ends the operation, answer 1 lets it go on.
TEST_F(ProgressBoxTest, CancelAnsweredYesStopsTheLoopAndNoGoesOn) {
    for (int16_t answer : {0, 1}) {
        clearShownMessages();
        setMessageAnswer(answer);
        ProgressBox* box = openProgressBox(nullptr, "Reading", 0);
        ASSERT_NE(box, nullptr);
        win::test::processPending();
        win::test::queueClick(centreOf(&box->form, progressitem::cancel));
        int steps = 0;
        // The percentage rises every tenth call, from 0 to 99 over 1000 steps, and a changed
        // percentage dispatches at once. The queued click is thus handled within a few dozen
        // steps.
        for (; steps < 1000; ++steps)
            if (!updateProgressBox(box, static_cast<int16_t>(steps / 10), "step")) break;
        closeProgressBox(box);
        // Exactly one question is expected for both answers: after a "no" the remaining updates
        // must not ask again.
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::stopOperation}) << answer;
        if (answer == 0)
            EXPECT_LT(steps, 50) << "the next update after the click answers 0";
        else
            EXPECT_EQ(steps, 1000);
        EXPECT_EQ(currentPointerShape(), pointershape::arrow);
    }
    // A null box goes on and closes quietly.
    EXPECT_EQ(updateProgressBox(nullptr, 50, "x"), 1);
    closeProgressBox(nullptr);
}

// Each dispatch takes one message from the queue. Of three probes, 100 calls leave 3, the 101st
// takes one and leaves 2, and 202 calls take two and leave 1.
TEST_F(ProgressBoxTest, AnUnchangedPercentageDispatchesOnlyEvery101stCall) {
    ProgressBox* box = openProgressBox(nullptr, "Counting", 0);
    ASSERT_NE(box, nullptr);
    updateProgressBox(box, 5, "same");
    // Clears what opening and the first update left queued; otherwise those messages would be
    // dispatched in place of the probes.
    win::test::processPending();
    const win::Hwnd frame = box->form.frame;
    struct Case {
        int calls, left;
    } cases[] = {{100, 3}, {101, 2}, {202, 1}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) win::postMessage(frame, kProbe, 0, 0);
        for (int i = 0; i < c.calls; ++i) ASSERT_EQ(updateProgressBox(box, 5, "same"), 1);
        EXPECT_EQ(drainProbes(frame), c.left) << c.calls << " calls";
        // The counter outlives a case. Left at 100 after the first one, it would make the next
        // case dispatch too early.
        box->calls = 0;
    }
    // A changed percentage dispatches at once.
    for (int i = 0; i < 3; ++i) win::postMessage(frame, kProbe, 0, 0);
    // Going from 5 to 6 dispatches one message without waiting for the count, so 2 of 3 probes
    // remain.
    updateProgressBox(box, 6, "same");
    EXPECT_EQ(drainProbes(frame), 2);
    closeProgressBox(box);
}

TEST_F(ProgressBoxTest, OnlyFilesAbove99999BytesGetABox) {
    {
        TempFile file(99999);
        StreamFile stream{};
        ASSERT_EQ(openStream(&stream, file.path.c_str(), 'r'), 1);
        EXPECT_EQ(openFileProgressBox(nullptr, &stream, file.path.c_str(), 0), nullptr);
        EXPECT_EQ(currentPointerShape(), pointershape::wait);
        closeStream(&stream);
        // Without a box the wait pointer stands in for it, and closing null restores the arrow.
        // Callers therefore have to close even when they got no box.
        closeProgressBox(nullptr);
        EXPECT_EQ(currentPointerShape(), pointershape::arrow);
    }
    TempFile file(100000);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, file.path.c_str(), 'r'), 1);
    ProgressBox* box = openFileProgressBox(nullptr, &stream, file.path.c_str(), 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(currentPointerShape(), pointershape::arrow);
    EXPECT_EQ(box->fileSize, 100000);
    const std::string title = "Reading " + file.path.string();
    // Tests for a prefix, so the window text may go on after the file name.
    EXPECT_EQ(win::windowText(box->form.frame).rfind(title, 0), 0u) << "the title names the file";
    closeProgressBox(box);
    closeStream(&stream);
}

TEST_F(ProgressBoxTest, TheFileShareIsRoundedUp) {
    TempFile file(1000);
    StreamFile stream{};
    ASSERT_EQ(openStream(&stream, file.path.c_str(), 'r'), 1);
    ProgressBox* box = openProgressBox(nullptr, "Reading", 0);
    ASSERT_NE(box, nullptr);
    // A file of 1000 bytes is too small for openFileProgressBox, so the stream and size are set by
    // hand. The box points at the local stream and is closed before it.
    box->stream = &stream;
    box->fileSize = 1000;
    struct Case {
        int32_t position;
        int16_t percent;
    } cases[] = {{0, 0}, {1, 1}, {500, 50}, {999, 100}, {1000, 100}};
    // Position 1 of 1000 is 0.1 % and shows as 1; 999 is 99.9 % and shows as 100.
    for (const Case& c : cases) {
        ASSERT_EQ(seekStream(&stream, 0, c.position), 1);
        EXPECT_EQ(updateFileProgressBox(box), 1);
        EXPECT_EQ(box->percent, c.percent) << c.position;
    }
    closeProgressBox(box);
    closeStream(&stream);
}

TEST_F(ProgressBoxTest, TheBarMatchesTheGoldenPicture) {
    ProgressBox* box = openProgressBox(nullptr, "Exporting", 0);
    ASSERT_NE(box, nullptr);
    updateProgressBox(box, 37, "Writing the picture");
    // The bar has to be painted before its pixels are read from the desktop.
    win::test::processPending();
    win::Hwnd bar = formItemWindow(&box->form, progressitem::bar);
    ASSERT_NE(bar, 0u);
    const win::Bounds r = win::windowRect(bar);
    // Right and top serve as width and height, which holds while the rectangle starts at 0, 0.
    const int32_t w = r.right, h = r.top;
    const fs::path golden = fs::path(QAVO_FIXTURES) / "framework" / "progress_bar.png";
    // With this variable set, the bar on the screen is first saved as the golden picture, so the
    // comparison below then runs against the fresh copy.
    if (std::getenv("QAVO_WRITE_GOLDEN")) {
        gpi::Surface* shot = gpi::createSurface(w, h);
        gpi::PresSpace* ps = gpi::openPresSpace(shot, {0, 0}, gpi::Region(gpi::Bounds{0, 0, w, h}));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                gpi::setColour(ps, win::test::desktopPixel(win::test::toDesktop(bar, {x, y})));
                gpi::fillRect(ps, {x, y, x + 1, y + 1});
            }
        gpi::closePresSpace(ps);
        gpi::saveSurfacePng(shot, golden.string());
        gpi::destroySurface(shot);
    }
    gpi::Surface* expected = gpi::loadSurfacePng(golden.string());
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(gpi::surfaceWidth(expected), w);
    ASSERT_EQ(gpi::surfaceHeight(expected), h);
    int32_t differing = 0, green = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const gpi::Colour c = win::test::desktopPixel(win::test::toDesktop(bar, {x, y}));
            if (c != gpi::surfacePixel(expected, {x, y})) ++differing;
            // Counts exact matches. The share is taken of the inside, without a one-pixel border
            // on each side, and passes from 0.31 to 0.43.
            if (c == 0x009650) ++green;
        }
    gpi::destroySurface(expected);
    // Half a percent of the pixels may differ: 20 of a bar of 200 x 20.
    EXPECT_LE(differing, w * h / 200) << "pixels differing from the golden bar";
    // About 37 % of the inside is the bar's green.
    EXPECT_NEAR(static_cast<double>(green) / ((w - 2) * (h - 2)), 0.37, 0.06);
    closeProgressBox(box);
}
