// The clipboard as the X CLIPBOARD selection under a virtual X server, with
// xclip as the other program: text both ways as UTF-8 and code page 850,
// large texts both ways, images as PNG both ways, and the owner hearing that
// another client took the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/gpi/bitmap.h"
#include "platform/gpi/bitmappng.h"
#include "platform/win/clipboard.h"
#include "platform/win/messages.h"
#include "platform/win/system.h"
#include "platform/win/window.h"
#include "platform/win/x11clipboard.h"

// Last: Xlib defines macros that clash with names above.
#include "tests/support/x11_pump.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

std::vector<uint32_t> ownerHeard;
bool renderOnRequest = false;

MsgResult ownerProc(Hwnd h, uint32_t m, MsgParam a, MsgParam b) {
    if (m == msg::renderFormat || m == msg::renderAllFormats || m == msg::destroyClipboard) {
        ownerHeard.push_back(m);
        if (m == msg::renderFormat && renderOnRequest) {
            const char text[] = "rendered on request";
            setClipboardBytes(cf::text, std::vector<uint8_t>(text, text + sizeof text));
        }
        return 0;
    }
    return defWindowProc(h, m, a, b);
}

using x11test::runPumping;

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under a virtual X server (tests/support/own_xvfb.sh)";
        ASSERT_EQ(std::system("command -v xclip >/dev/null"), 0) << "xclip is missing (./setup installs it)";
        ASSERT_TRUE(initWindowSystem(PresenterKind::x11, 320, 200));
        ASSERT_TRUE(registerClass("clipowner", ownerProc, 0, 0));
        owner = createWindow({.className = "clipowner"});
        ASSERT_NE(owner, 0u);
        ownerHeard.clear();
        renderOnRequest = false;
        dir = fs::temp_directory_path() / ("qavo-x11clip-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        setX11TransferLimit(0);
        termWindowSystem();
        fs::remove_all(dir);
    }
    // Copies bytes as our text (code page 850, zero-terminated).
    void copyText(const std::string& cp850) {
        ASSERT_TRUE(openClipboard(owner));
        ASSERT_TRUE(emptyClipboard());
        ASSERT_TRUE(setClipboardOwner(owner));
        std::vector<uint8_t> block(cp850.begin(), cp850.end());
        block.push_back(0);
        ASSERT_TRUE(setClipboardBytes(cf::text, std::move(block)));
        ASSERT_TRUE(closeClipboard());
    }
    // Our clipboard's text without its zero.
    std::string pasteText() {
        if (!openClipboard(owner)) return "<not opened>";
        ClipboardData data;
        std::string out = "<none>";
        if (queryClipboardData(cf::text, &data) && data.bytes)
            out.assign(reinterpret_cast<const char*>(data.bytes->data()));
        closeClipboard();
        return out;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // xclip takes the clipboard with a file; it serves it from the background.
    void xclipSets(const std::string& path, const char* type = nullptr) {
        std::string cmd = "xclip -selection clipboard -i";
        if (type) cmd += std::string(" -t ") + type;
        cmd += " '" + path + "' >/dev/null 2>&1";
        ASSERT_EQ(runPumping(cmd), "");
        // Our side hears of it when the presenter reads its events.
        x11test::pumpFor(std::chrono::milliseconds(100));
    }
    Hwnd owner = 0;
    fs::path dir;
};

} // namespace

TEST_F(X11Clipboard, TextGoesOutAsUtf8AndComesInAsCodePage850) {
    // "Größe ±5 µm" in code page 850.
    copyText("Gr\x94\xe1"
             "e \xf1"
             "5 \xe6m\r\nline 2");
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "Größe ±5 µm\nline 2");
    EXPECT_EQ(runPumping("xclip -selection clipboard -o -t STRING | od -An -tx1 | tr -d ' \\n'"),
              "4772f6df6520b13520b56d0a6c696e652032");
    // Another program's text: the euro sign is not in code page 850.
    xclipSets(writeFile("in.txt", "Maß: 3 € über\nzwei"));
    EXPECT_EQ(ownerHeard, std::vector<uint32_t>{msg::destroyClipboard});
    ClipKind kind = ClipKind::none;
    EXPECT_TRUE(queryClipboardFormat(cf::text, &kind));
    EXPECT_EQ(kind, ClipKind::pointer);
    EXPECT_FALSE(queryClipboardFormat(cf::bitmap));
    EXPECT_EQ(pasteText(), "Ma\xe1: 3 ? \x81"
                           "ber\r\nzwei");
    // The next copy of ours takes the clipboard back.
    copyText("again");
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "again");
}

TEST_F(X11Clipboard, AnAnnouncedTextIsRenderedOnlyWhenAnotherProgramReadsIt) {
    renderOnRequest = true;
    ASSERT_TRUE(openClipboard(owner));
    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(setClipboardOwner(owner));
    ASSERT_TRUE(announceClipboardFormat(cf::text, ClipKind::pointer));
    ASSERT_TRUE(closeClipboard());
    x11test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(ownerHeard.empty());
    EXPECT_EQ(runPumping("xclip -selection clipboard -o -t TARGETS | grep -c UTF8_STRING"), "1\n");
    EXPECT_TRUE(ownerHeard.empty()) << "asking for the targets rendered something";
    EXPECT_EQ(runPumping("xclip -selection clipboard -o"), "rendered on request");
    EXPECT_EQ(ownerHeard, std::vector<uint32_t>{msg::renderFormat});
}

// Every incoming transfer is bounded, in one piece or in many (INCR), text
// and images alike: the paste fails and says why; within the bound it passes.
TEST_F(X11Clipboard, TransfersAboveTheBoundFailAndSayWhy) {
    struct Case {
        const char* name;
        size_t size;
        size_t limit;
        const char* type; // null: text
        // Asked again within the bound, the same text comes (an owner whose
        // transfer in pieces was refused waits until it gives up).
        bool askAgain;
    } cases[] = {
        {"image bytes in pieces", 3u << 20, 1u << 20, "image/png", false},
        {"text in one piece", 20000, 10000, nullptr, true},
        {"text in pieces", 3u << 20, 1u << 20, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (size_t i = 0; bytes.size() < c.size; ++i) bytes += "row " + std::to_string(i) + "\n";
        xclipSets(writeFile("big.dat", bytes), c.type);
        setX11TransferLimit(c.limit);
        ASSERT_TRUE(openClipboard(owner));
        ClipboardData data;
        EXPECT_FALSE(queryClipboardData(c.type ? cf::bitmap : cf::text, &data));
        EXPECT_EQ(lastClipboardFetchFailure(), ClipboardFetchFailure::tooLarge);
        closeClipboard();
        if (c.askAgain) {
            setX11TransferLimit(0);
            EXPECT_EQ(pasteText().size(), bytes.size() + std::count(bytes.begin(), bytes.end(), '\n'))
                << "within the bound the same text comes";
            EXPECT_EQ(lastClipboardFetchFailure(), ClipboardFetchFailure::none);
        }
    }
}

// An owner whose transfer in pieces we refused goes on writing its pieces
// whenever our property is emptied; the next transfer in pieces, from
// another program, must come whole and unmixed.
TEST_F(X11Clipboard, ARefusedTransferInPiecesFeedsNothingIntoTheNextPaste) {
    std::string first;
    for (size_t i = 0; first.size() < (3u << 20); ++i) first += "old " + std::to_string(i) + "\n";
    xclipSets(writeFile("first.txt", first));
    setX11TransferLimit(1u << 20);
    ASSERT_TRUE(openClipboard(owner));
    ClipboardData data;
    EXPECT_FALSE(queryClipboardData(cf::text, &data));
    EXPECT_EQ(lastClipboardFetchFailure(), ClipboardFetchFailure::tooLarge);
    closeClipboard();

    setX11TransferLimit(0);
    std::string second;
    for (size_t i = 0; second.size() < (2u << 20); ++i) second += "new " + std::to_string(i) + "\n";
    xclipSets(writeFile("second.txt", second));
    std::string want;
    for (char c : second) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string pasted = pasteText();
    EXPECT_EQ(pasted.size(), want.size());
    EXPECT_TRUE(pasted == want) << "pieces of the refused transfer came into the paste";
    EXPECT_EQ(pasted.find("old "), std::string::npos);
}

TEST_F(X11Clipboard, AMegabyteOfTextPassesBothWays) {
    std::string big;
    for (int i = 0; big.size() < (1u << 20); ++i) big += "line " + std::to_string(i) + " \x84\r\n";
    copyText(big);
    std::string expected;
    for (char c : big)
        if (c == '\x84')
            expected += "ä";
        else if (c != '\r')
            expected += c;
    std::string got = runPumping("xclip -selection clipboard -o");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);

    std::string in;
    for (int i = 0; in.size() < (1u << 20); ++i) in += "Zeile " + std::to_string(i) + " ö\n";
    xclipSets(writeFile("big.txt", in));
    std::string pasted = pasteText();
    std::string want;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in.compare(i, 2, "ö") == 0) {
            want += '\x94';
            ++i;
        } else if (in[i] == '\n') {
            want += "\r\n";
        } else {
            want += in[i];
        }
    }
    EXPECT_EQ(pasted.size(), want.size());
    EXPECT_TRUE(pasted == want);
}

TEST_F(X11Clipboard, BitmapsTravelAsPngBothWays) {
    gpi::Bitmap b = gpi::makeBitmap(37, 11, 24);
    // The top-left pixel red, the bottom-right one blue.
    auto* top = b.bits.data() + static_cast<size_t>(10) * gpi::bitmapStride(37, 24);
    top[2] = 0xFF, top[1] = 0, top[0] = 0;
    b.bits[36 * 3] = 0xFF, b.bits[36 * 3 + 1] = 0, b.bits[36 * 3 + 2] = 0;
    ASSERT_TRUE(openClipboard(owner));
    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(setClipboardOwner(owner));
    ASSERT_TRUE(setClipboardBitmap(std::make_unique<gpi::Bitmap>(b)));
    ASSERT_TRUE(closeClipboard());
    std::string png = (dir / "out.png").string();
    EXPECT_EQ(runPumping("xclip -selection clipboard -o -t image/png > '" + png + "'"), "");
    EXPECT_EQ(runPumping("identify -format '%w %h' '" + png + "'"), "37 11");
    auto pixel = [&](const char* at) {
        return runPumping("convert '" + png + "' -crop 1x1+" + at + " -depth 8 rgb:- | od -An -tx1 | tr -d ' \\n'");
    };
    EXPECT_EQ(pixel("0+0"), "ff0000");
    EXPECT_EQ(pixel("36+10"), "0000ff");
    // Metafiles and private formats are not offered to other programs.
    EXPECT_EQ(runPumping("xclip -selection clipboard -o -t TARGETS | grep -c -e UTF8_STRING -e STRING || true"), "0\n");

    // An image of another program pastes as a bitmap with its pixels.
    std::string in = (dir / "in.png").string();
    ASSERT_EQ(runPumping("convert -size 5x4 xc:'rgb(0,128,255)' -fill 'rgb(200,10,20)' -draw 'point 0,0' '" + in + "'"),
              "");
    xclipSets(in, "image/png");
    EXPECT_TRUE(queryClipboardFormat(cf::bitmap));
    EXPECT_FALSE(queryClipboardFormat(cf::text));
    ASSERT_TRUE(openClipboard(owner));
    ClipboardData data;
    ASSERT_TRUE(queryClipboardData(cf::bitmap, &data));
    ASSERT_NE(data.bitmap, nullptr);
    EXPECT_EQ(data.bitmap->width, 5);
    EXPECT_EQ(data.bitmap->height, 4);
    EXPECT_EQ(gpi::bitmapPixel(*data.bitmap, 0, 3), gpi::makeColour(200, 10, 20)); // top-left
    EXPECT_EQ(gpi::bitmapPixel(*data.bitmap, 4, 0), gpi::makeColour(0, 128, 255));
    closeClipboard();
}
