// The clipboard layer on the headless window system with the main window as
// the owner: formats by name, putting and getting data in memory and file
// modes, delayed rendering through the renderer, the exchange files,
// clipboard bitmaps as files, and the paste-format dialog.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/files/files.h"
#include "framework/resources/reslib.h"
#include "framework/windows/clipboard.h"
#include "framework/windows/form.h"
#include "platform/gpi/bitmap.h"
#include "platform/os/byteorder.h"
#include "platform/win/clipboard.h"
#include "platform/win/controls.h"
#include "resources/stringids.h"
#include "tests/support/messagebox_double.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace fs = std::filesystem;

namespace {

// Holds the reasons recordingRenderer was called with, in call order. The renderer is a plain
// function pointer and cannot capture a test's variables, so both sides share this list; SetUp
// empties it, or one test would see another's calls.
std::vector<int16_t>& reasons() {
    static std::vector<int16_t> r;
    return r;
}

// A renderer that records its reasons and, asked to render, puts "MTF".
const char kRendered[] = "/p{12000}Gr\x94\xe1"
                         "e";
// Every reason is recorded, but data is put just for kClipboardRender; the emptied and closing
// calls only leave their trace in reasons().
int32_t recordingRenderer(int16_t reason, void*) {
    reasons().push_back(reason);
    // The reader that caused the rendering already holds the clipboard open, so the put must carry
    // kClipIsOpen; without it the put would try to open the clipboard a second time and fail. The
    // length leaves out the literal's closing zero, which gives 14 bytes.
    if (reason == kClipboardRender)
        putClipboardData(kClipMarkup, kClipLengthPrefix | kClipIsOpen, kRendered,
                         static_cast<int32_t>(sizeof kRendered - 1));
    return 0;
}
// A second record, apart from reasons(), so that a test with two successive owners can tell which
// of them heard a call.
std::vector<int16_t>& otherReasons() {
    static std::vector<int16_t> r;
    return r;
}
int32_t otherRenderer(int16_t reason, void*) {
    otherReasons().push_back(reason);
    return 0;
}
// For tests that need an owner but put their data themselves: it supplies nothing when asked to
// render.
int32_t idleRenderer(int16_t, void*) { return 0; }

class ClipboardTest : public WindowLibTest {
protected:
    // The base class goes first because the tests work with its main window as owner. QAVOTMP then
    // directs the exchange files into dir, where the tests look for them.
    void SetUp() override {
        WindowLibTest::SetUp();
        reasons().clear();
        otherReasons().clear();
        // The process id keeps test programs that run side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("qavo-clip-" + std::to_string(::getpid()));
        // A process that ended early may have left a directory under the same id; its files would
        // upset the check that the directory is empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("QAVOTMP", dir.c_str(), 1);
        // Without this kClipMarkup and kClipRtf have no number and every put of them would fail;
        // the system formats do not depend on it.
        registerClipboardFormats();
    }
    // The base class closes down while the directory and QAVOTMP still exist; only then are they
    // removed.
    void TearDown() override {
        WindowLibTest::TearDown();
        ::unsetenv("QAVOTMP");
        fs::remove_all(dir);
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The block of a format on the clipboard as bytes.
    static std::string blockOf(const char* name) {
        // Opens and closes the clipboard itself, so a caller must not hold it open, or it gets
        // "<not opened>". An empty result means either that the format is not there or that its
        // block is empty. The bytes are copied out before the close because the block is only a
        // pointer and a size.
        std::string out;
        if (!openClipboard()) return "<not opened>";
        ClipboardBlock block{};
        if (getClipboardData(&block, name, 0)) out.assign(reinterpret_cast<const char*>(block.data), block.size);
        closeClipboard();
        return out;
    }
    fs::path dir;
};

// A file that cannot be opened reads as an empty string, just like an empty file, so tests compare
// with the expected content or check the size.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(ClipboardTest, SystemNamesResolveWithoutTheAtomTableAndPrivateOnesThroughIt) {
    struct Case {
        const char* name;
        uint32_t format;
    };
    // The three system names have fixed numbers. The last name is not registered at this point, so
    // its expected number is 0.
    const Case cases[] = {{kClipText, 1}, {kClipMetafile, 5}, {kClipBitmap, 2}, {"Qavo_Graphic_Format", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(getClipboardFormat(c.name), c.format) << c.name;
        // Asking for a number must not register the name as a side effect; this holds for the
        // unknown private name as well as for the system names.
        EXPECT_EQ(win::findAtom(c.name), 0u) << c.name << " went into the atom table";
        EXPECT_EQ(isClipboardFormatAvailable(c.name), 0) << c.name;
    }
    // Case matters: "qplplaintext" is a private name, and not registered.
    EXPECT_EQ(getClipboardFormat("qplplaintext"), 0u);
    // SetUp registered these two, and their numbers come from the atom table, so they cannot lie
    // below its first atom.
    EXPECT_GE(getClipboardFormat(kClipMarkup), win::kFirstAtom);
    EXPECT_GE(getClipboardFormat(kClipRtf), win::kFirstAtom);
    // A format added by name is found under the number that adding it returned, and after its
    // removal the name resolves to 0 again.
    uint32_t graph = addClipboardFormat("Qavo_Graphic_Format");
    EXPECT_EQ(getClipboardFormat("Qavo_Graphic_Format"), graph);
    removeClipboardFormat("Qavo_Graphic_Format");
    EXPECT_EQ(getClipboardFormat("Qavo_Graphic_Format"), 0u);
    // An unregistered format is never put nor available.
    EXPECT_EQ(putClipboardData("Csv", 0, "a;b", 3), 0);
    EXPECT_EQ(isClipboardFormatAvailable("Csv"), 0);
    // Takes away what SetUp registered, so it has to stay at the end of the test: later puts of
    // markup would fail.
    unregisterClipboardFormats();
    EXPECT_EQ(getClipboardFormat(kClipMarkup), 0u);
    EXPECT_EQ(getClipboardFormat(kClipRtf), 0u);
}

TEST_F(ClipboardTest, FileModePutsReadTheWholeFileIntoTheBlockAndRemoveIt) {
    const std::string data = "\x81\x84\x94 10 B\xe6!";
    // The sizes and offsets below are built on these 10 bytes; the check catches an escape that
    // swallowed a following character.
    ASSERT_EQ(data.size(), 10u);
    struct Case {
        int16_t flags;
        const char* name;
        size_t blockSize;
        size_t dataAt;
    };
    // The text block is the 10 bytes plus 2, with the data at the start and a zero at index 10.
    // The length-prefixed block is 4 + 10 = 14 bytes, with the data behind the four-byte count.
    const Case cases[] = {{kClipText0 | kClipFile, kClipText, 12, 0},
                          {kClipLengthPrefix | kClipFile, kClipMarkup, 14, 4}};
    for (const Case& c : cases) {
        // Written anew in each round, since the put of the round before removed it.
        std::string path = writeFile("source.txt", data);
        ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
        // In file mode the data argument is a path and the length argument is 0: the size comes
        // from the file, as the block sizes below confirm.
        ASSERT_EQ(putClipboardData(c.name, c.flags, path.c_str(), 0), 1) << c.flags;
        EXPECT_FALSE(fs::exists(path)) << "the file stays after a put with flags " << c.flags;
        std::string block = blockOf(c.name);
        ASSERT_EQ(block.size(), c.blockSize) << c.flags;
        EXPECT_EQ(block.substr(c.dataAt, 10), data);
        if (c.flags & kClipText0) {
            EXPECT_EQ(block[10], '\0');
        }
        if (c.flags & kClipLengthPrefix) {
            EXPECT_EQ(os::loadLe32(reinterpret_cast<const uint8_t*>(block.data())), 10u);
        }
    }
    // A file that is not there is reported and puts nothing.
    installMessageRecorder();
    // Only messages of the put that follows may be in the list compared below.
    clearShownMessages();
    std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(putClipboardData(kClipText, kClipText0 | kClipFile, missing.c_str(), 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::framework::fileNotOpened});
}

TEST_F(ClipboardTest, AHandlePutNeitherOpensTheClipboardNorCopies) {
    ASSERT_EQ(setClipboardOwner(idleRenderer, kAnnounceBitmap), 1);
    ASSERT_EQ(openClipboard(), 1);
    // The clipboard takes over this object, so the test does not delete it.
    auto* bitmap = new gpi::Bitmap(gpi::makeBitmap(4, 2, 24));
    // Bit 4 is ignored with bit 16: no file is looked for.
    EXPECT_EQ(putClipboardData(kClipBitmap, kClipHandle | kClipFile | kClipIsOpen, bitmap, 0), 1);
    EXPECT_TRUE(win::isClipboardOpen());
    win::ClipboardData data;
    // Asks the window system directly instead of the framework's getClipboardData, which would
    // turn the bitmap into a file; only so can the pointer itself be compared, and an equal
    // pointer shows that no copy was made.
    ASSERT_TRUE(win::queryClipboardData(win::cf::bitmap, &data));
    EXPECT_EQ(data.bitmap, bitmap);
    closeClipboard();
    // Without an open clipboard nothing can take the handle: it is freed, 0.
    EXPECT_EQ(putClipboardData(kClipBitmap, kClipHandle, new gpi::Bitmap(gpi::makeBitmap(1, 1, 8)), 0), 0);
    // The refused put must not have opened the clipboard on its own either.
    EXPECT_FALSE(win::isClipboardOpen());
}

TEST_F(ClipboardTest, APutToAClipboardThatCannotBeOpenedFails) {
    ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
    ASSERT_EQ(openClipboard(), 1);
    // Opening does not nest: a second open fails even in the same program. The put below lacks
    // kClipIsOpen, tries to open the clipboard for itself and fails for the same reason.
    EXPECT_EQ(openClipboard(), 0);
    EXPECT_EQ(putClipboardData(kClipMarkup, kClipLengthPrefix, "abc", 3), 0);
    closeClipboard();
    // The failed put left nothing behind, and the same call succeeds now that the clipboard is
    // closed.
    EXPECT_EQ(isClipboardFormatAvailable(kClipMarkup), 0);
    EXPECT_EQ(putClipboardData(kClipMarkup, kClipLengthPrefix, "abc", 3), 1);
    // The count 3 is stored in four bytes with the lowest first, then come the three characters: 7
    // bytes. The length is passed to std::string because the literal contains zeros, at the first
    // of which it would otherwise end.
    EXPECT_EQ(blockOf(kClipMarkup), std::string("\3\0\0\0abc", 7));
}

TEST_F(ClipboardTest, ANullRendererClearsOwnershipEvenWhenTheClipboardIsBusy) {
    ASSERT_EQ(setClipboardOwner(recordingRenderer, kAnnounceText), 1);
    EXPECT_EQ(win::clipboardOwner(), main->clientHwnd);
    ASSERT_EQ(openClipboard(), 1);
    // Giving up ownership works while the clipboard is open, unlike taking it, which the end of
    // the test shows to fail.
    EXPECT_EQ(setClipboardOwner(nullptr, 0), 1);
    EXPECT_EQ(win::clipboardOwner(), 0u);
    closeClipboard();
    // Called directly to show that the renderer itself was forgotten and not merely the owner
    // window: a renderer still remembered would record a reason here.
    renderClipboard(kClipboardRender, nullptr);
    EXPECT_TRUE(reasons().empty());
    // A renderer cannot take a clipboard that another user holds open.
    ASSERT_EQ(openClipboard(), 1);
    EXPECT_EQ(setClipboardOwner(otherRenderer, 1), 0);
    closeClipboard();
}

TEST_F(ClipboardTest, TheRendererHearsReadsTheNextCopyAndTheProgramsClose) {
    ASSERT_EQ(setClipboardOwner(recordingRenderer, kAnnounceText), 1);
    // Offering makes a format available without data, in addition to the text that kAnnounceText
    // announced; the data is made when somebody reads it.
    ASSERT_EQ(offerClipboardFormat(kClipMarkup), 1);
    EXPECT_EQ(offerClipboardFormat("Not registered"), 0);
    // Announcing and asking what is there render nothing.
    EXPECT_EQ(isClipboardFormatAvailable(kClipMarkup), 1);
    EXPECT_EQ(isClipboardFormatAvailable(kClipText), 1);
    EXPECT_EQ(isClipboardFormatAvailable(kClipRtf), 0);
    EXPECT_TRUE(reasons().empty());
    // A reader gets the rendered data.
    const std::string rendered =
        std::string(1, static_cast<char>(sizeof kRendered - 1)) + std::string(3, '\0') + kRendered;
    // The put adds the prefix, so the reader sees 18 bytes: 14, 0, 0, 0 and then the 14 bytes of
    // kRendered.
    EXPECT_EQ(blockOf(kClipMarkup), rendered);
    EXPECT_EQ(reasons(), std::vector<int16_t>{kClipboardRender});
    // Rendered once: the next reader gets the same without asking.
    EXPECT_EQ(blockOf(kClipMarkup), rendered);
    // The rendered block now stands in place of the offer, which is why the second read causes no
    // further call.
    EXPECT_EQ(reasons().size(), 1u);
    // The next copy empties the clipboard: the old renderer hears it, not the new.
    ASSERT_EQ(setClipboardOwner(otherRenderer, kAnnounceText), 1);
    // The exact list also shows that the old renderer was told once, after its rendering, that its
    // data is gone.
    EXPECT_EQ(reasons(), (std::vector<int16_t>{kClipboardRender, kClipboardEmptied}));
    EXPECT_TRUE(otherReasons().empty());
    EXPECT_EQ(isClipboardFormatAvailable(kClipMarkup), 0);
    // The main window's close comes before the document windows go.
    win::sendMessage(main->clientHwnd, win::msg::close, 0, 0);
    // The close reaches the present owner alone, as its first and only reason.
    EXPECT_EQ(otherReasons(), std::vector<int16_t>{kClipboardClosing});
}

TEST_F(ClipboardTest, LengthPrefixesAreBoundedByTheBlock) {
    ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
    struct Case {
        std::string block;
        bool accepted;
    };
    // The first two blocks have 9 bytes, of which 4 are the prefix, so 5 is the largest count that
    // fits and 6 is refused. The huge count is the largest signed 32-bit number: adding the
    // prefix's 4 to it would overflow and could pass a careless comparison. The two-byte block
    // ends before its prefix does, so the count cannot even be read.
    const Case cases[] = {
        {std::string("\x05\0\0\0hello", 9), true},
        {std::string("\x06\0\0\0hello", 9), false}, // one byte beyond
        {std::string("\xff\xff\xff\x7f"
                     "abc",
                     7),
         false}, // huge
        {std::string("\xff\xff\xff\xff"
                     "abc",
                     7),
         false},                           // negative
        {std::string("\x01\0", 2), false}, // shorter than its prefix
    };
    for (const Case& c : cases) {
        ASSERT_EQ(openClipboard(), 1);
        // Put below the framework's own put, which would compute a correct prefix and so could not
        // produce the bad blocks.
        ASSERT_TRUE(win::setClipboardBytes(getClipboardFormat(kClipMarkup), {c.block.begin(), c.block.end()}));
        char path[kMaxPath] = "";
        // This call has to check the prefix before it writes a file; its result is kept and
        // compared after the clipboard is closed.
        int16_t got = getClipboardData(path, kClipMarkup, kClipLengthPrefix | kClipFile);
        ClipboardBlock block{};
        // With flags 0 the block is handed out as it is, bad prefix included; judging the count is
        // left to clipboardCountedBytes, which must agree with the file mode above.
        ASSERT_EQ(getClipboardData(&block, kClipMarkup, 0), 1);
        const uint8_t* bytes = nullptr;
        int32_t n = 0;
        EXPECT_EQ(clipboardCountedBytes(block, &bytes, &n), c.accepted);
        closeClipboard();
        EXPECT_EQ(got, c.accepted ? 1 : 0) << c.block.size();
        if (c.accepted) {
            EXPECT_EQ(readFile(path), "hello");
            // Removes the accepted file, so that the directory is empty at the end unless a
            // refused block left something.
            deleteFile(path);
        }
    }
    // Nothing was left in the temporary directory by the refused ones.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ClipboardTest, ExchangeFilesAreNewPrivateFilesWithUnpredictableNames) {
    ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
    // The 10 bytes are five characters, a zero and "tail". A text ends at its first zero, so the
    // exchange file below holds five bytes.
    ASSERT_EQ(putClipboardData(kClipText, kClipText0,
                               "Gr\x94\xe1"
                               "e\0tail",
                               10),
              1);
    // A planted file under the old fixed name is neither used nor touched.
    std::string planted = writeFile("CLIPBRD.$$$", "planted");
    std::vector<std::string> paths;
    // Two reads of the same data, because the names are compared with each other afterwards.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(openClipboard(), 1);
        char path[kMaxPath];
        ASSERT_EQ(getClipboardData(path, kClipText, kClipText0 | kClipFile), 1);
        closeClipboard();
        // The literal is split before the last letter because "e" is a hexadecimal digit and would
        // be taken into the escape in front of it.
        EXPECT_EQ(readFile(path), "Gr\x94\xe1"
                                  "e");
        struct stat st {};
        ASSERT_EQ(::stat(path, &st), 0);
        // Octal 0600: the owner may read and write, the group and others have no access.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(fs::path(path).parent_path(), dir);
        paths.emplace_back(path);
    }
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_EQ(readFile(planted), "planted");
}

TEST_F(ClipboardTest, BitmapFilesHaveTheirSizeAndPaletteAndIdentifyReadsThem) {
    struct Case {
        int16_t bits;
        size_t fileSize;
        uint32_t bitsOffset;
    };
    // The pixels' offset is 14 bytes of file header, 64 of information header and 4 for each
    // palette entry: 256 entries for 8 bits give 78 + 1024 = 1102, and 24 bits have no palette.
    // Rows are padded to a multiple of 4 bytes: ten pixels take 10 bytes at 8 bits, padded to 12,
    // and three rows make 36. In the same way 24 bits give 32 * 3 = 96, 1 bit 4 * 3 = 12 and 4
    // bits 8 * 3 = 24.
    const Case cases[] = {{8, 78 + 1024 + 36, 1102}, {24, 78 + 96, 78}, {1, 78 + 8 + 12, 86}, {4, 78 + 64 + 24, 142}};
    for (const Case& c : cases) {
        gpi::Bitmap b = gpi::makeBitmap(10, 3, c.bits);
        std::string path = (dir / ("b" + std::to_string(c.bits) + ".bmp")).string();
        ASSERT_EQ(saveBitmapFile(&b, path.c_str()), 1);
        std::string file = readFile(path);
        // Stops the test on a wrong size, since the fields below are read at fixed offsets without
        // further checks.
        ASSERT_EQ(file.size(), c.fileSize) << c.bits;
        auto* p = reinterpret_cast<const uint8_t*>(file.data());
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(os::loadLe32(p + 2), c.fileSize) << "file size field";
        EXPECT_EQ(os::loadLe32(p + 10), c.bitsOffset);
        EXPECT_EQ(os::loadLe32(p + 14), 64u);
        EXPECT_EQ(os::loadLe32(p + 18), 10u);
        EXPECT_EQ(os::loadLe32(p + 22), 3u);
        EXPECT_EQ(os::loadLe16(p + 28), static_cast<uint16_t>(c.bits));
        if (c.bits == 8) {
            // Palette entry 215 of the default palette is white: blue, green, red, 0.
            EXPECT_EQ(os::loadLe32(p + 78 + 4 * 215), 0x00FFFFFFu);
            // Entry 1 has blue 0x33 and nothing else, which fixes the order of the colour bytes;
            // white reads the same in either order.
            EXPECT_EQ(file.substr(78 + 4 * 1, 4), std::string("\x33\0\0\0", 4));
        }
        // A second opinion from a foreign reader: ImageMagick's identify must be installed where
        // the shell finds it. Its error output is joined to the normal one, so a failure shows its
        // reason in the message below.
        std::string cmd = "identify -format '%w %h' '" + path + "' 2>&1";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char out[256] = "";
        // Reads one byte less than the buffer holds, to leave room for the closing zero.
        size_t n = std::fread(out, 1, sizeof out - 1, pipe);
        out[n] = 0;
        EXPECT_EQ(::pclose(pipe), 0) << out;
        EXPECT_STREQ(out, "10 3") << c.bits;
    }
    // Having no bitmap counts as success, but no file is created for it.
    EXPECT_EQ(saveBitmapFile(nullptr, (dir / "none.bmp").c_str()), 1);
    EXPECT_FALSE(fs::exists(dir / "none.bmp"));
}

TEST_F(ClipboardTest, AClipboardBitmapIsReadAsABitmapFile) {
    ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
    gpi::Bitmap b = gpi::makeBitmap(10, 3, 24);
    b.bits[0] = 0x10; // the bottom-left pixel's blue
    ASSERT_EQ(openClipboard(), 1);
    // The clipboard gets a heap copy of its own, because it takes over the handle while b ends
    // with the test.
    ASSERT_EQ(putClipboardData(kClipBitmap, kClipHandle, new gpi::Bitmap(b), 0), 1);
    char path[kMaxPath];
    // For a bitmap flags 0 already mean a file: the first argument is a path buffer here, not a
    // ClipboardBlock as for the other formats.
    ASSERT_EQ(getClipboardData(path, kClipBitmap, 0), 1);
    closeClipboard();
    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 78u + 96u);
    // With 24 bits there is no palette, so the pixels start at offset 78, and the bottom row comes
    // first as in the bitmap's memory.
    EXPECT_EQ(static_cast<uint8_t>(file[78]), 0x10);
    EXPECT_EQ(fs::path(path).parent_path(), dir);
}

namespace {

// Steps run one per timer tick while the dialog's loop runs.
std::vector<std::function<void(QplForm*)>>& steps() {
    static std::vector<std::function<void(QplForm*)>> s;
    return s;
}
// Climbs from the focus window, which may be a control inside the dialog, through its parents to
// the first window that is a form's client. Null means that no form has the focus yet.
QplForm* runningForm() {
    for (win::Hwnd h = win::queryFocus(); h; h = win::parentOf(h))
        if (QplForm* form = formOfClient(h)) return form;
    return nullptr;
}
win::MsgResult stepProc(win::Hwnd hwnd, uint32_t msg, win::MsgParam mp1, win::MsgParam mp2) {
    if (msg != win::msg::timer) return win::defWindowProc(hwnd, msg, mp1, mp2);
    QplForm* form = runningForm();
    // While no form is up the tick passes without using a step, so the first step waits for the
    // dialog.
    if (form && !steps().empty()) {
        // The step is copied and taken off the list before it runs. Should it let messages
        // through, a nested tick would go on with the next step instead of repeating this one.
        auto step = steps().front();
        steps().erase(steps().begin());
        step(form);
    }
    return 0;
}
int16_t runWithSteps(std::vector<std::function<void(QplForm*)>> s, PasteFormatList list) {
    // A static initialiser runs once, so the class is registered a single time however many
    // dialogs the tests run.
    static bool registered = win::registerClass("qavo-test-clipsteps", stepProc, 0, 0);
    (void)registered;
    steps() = std::move(s);
    win::Hwnd ticker = win::createWindow({.className = "qavo-test-clipsteps"});
    win::startTimer(ticker, 1, 2);
    // Does not return before the dialog ends; meanwhile its message loop delivers the timer ticks
    // that run the steps.
    int16_t result = choosePasteFormat(list);
    win::stopTimer(ticker, 1);
    win::destroyWindow(ticker);
    // A step left over means the dialog closed too early, and the checks inside that step never
    // ran.
    EXPECT_TRUE(steps().empty()) << "steps left when the dialog ended";
    return result;
}
std::vector<std::string> listed(QplForm* form) {
    std::vector<std::string> out;
    win::Hwnd h = formItemWindow(form, 1);
    const auto n = static_cast<int32_t>(win::sendMessage(h, win::lm::queryItemCount, 0, 0));
    for (int32_t i = 0; i < n; ++i) {
        char text[100];
        // The first parameter carries the row and the size of the buffer, the second the buffer's
        // address.
        win::sendMessage(h, win::lm::queryItemText, win::makeParam(static_cast<int16_t>(i), sizeof text),
                         reinterpret_cast<win::MsgParam>(text));
        out.emplace_back(text);
    }
    return out;
}
void clickItem(QplForm* form, int16_t id) {
    win::Hwnd h = formItemWindow(form, id);
    win::Bounds r = win::windowRect(h);
    // Half the right and top edges is the middle of the control. The click is only queued: the
    // dialog's loop handles it after the step has returned.
    win::test::queueClick(win::test::toDesktop(h, {r.right / 2, r.top / 2}));
}

const char* const kFewNames[] = {kClipRtf, kClipText, "Csv", kClipMarkup, kClipBitmap};
// A null name asks for the number of formats; otherwise the name at index is stored and 1
// returned, or 0 outside the range. "Csv" is in the list without being registered, so the dialog
// must pass over it.
int16_t fewFormats(int16_t index, const char** name) {
    if (!name) return 5;
    if (index < 0 || index >= 5) return 0;
    *name = kFewNames[index];
    return 1;
}
std::vector<std::string>& manyNames() {
    static std::vector<std::string> names;
    return names;
}
// Hands out pointers into the strings of manyNames(), so the list must be complete before a dialog
// runs and stay unchanged until it has ended.
int16_t manyFormats(int16_t index, const char** name) {
    if (!name) return static_cast<int16_t>(manyNames().size());
    if (index < 0 || index >= static_cast<int16_t>(manyNames().size())) return 0;
    *name = manyNames()[static_cast<size_t>(index)].c_str();
    return 1;
}

} // namespace

TEST_F(ClipboardTest, ThePasteFormatDialogListsWhatTheClipboardHoldsInTheCallersOrder) {
    ASSERT_EQ(openResLib(QAVO_BINARY_DIR "/shell/QAVO.LIB"), 1);
    ASSERT_EQ(setClipboardOwner(idleRenderer, 0), 1);
    // Markup is put before text, the reverse of their order in kFewNames, so the order seen below
    // can only come from the caller's list.
    ASSERT_EQ(putClipboardData(kClipMarkup, kClipLengthPrefix, "x", 1), 1);
    ASSERT_EQ(putClipboardData(kClipText, kClipText0, "x", 1), 1);
    std::vector<std::string> seen;
    // One step selects the second row and a later one clicks item 3 to confirm. Capturing seen by
    // reference is fine because the steps run before runWithSteps returns.
    int16_t chosen = runWithSteps({[&](QplForm* f) {
                                       seen = listed(f);
                                       win::sendMessage(formItemWindow(f, 1), win::lm::selectItem, 1, 1);
                                   },
                                   [](QplForm* f) { clickItem(f, 3); }},
                                  fewFormats);
    // Of the five formats only the two on the clipboard are listed. The result is a position in
    // the caller's list and not a row: row 1 is "MTF", which has index 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"Text", "MTF"}));
    EXPECT_EQ(chosen, 3); // "MTF" is the list's fourth format
    chosen = runWithSteps({[](QplForm* f) {
                              win::sendMessage(formItemWindow(f, 1), win::lm::selectItem, 0, 1);
                              win::test::queueKey(win::vk::esc);
                          }},
                          fewFormats);
    // Esc gives -1 although a row was selected.
    EXPECT_EQ(chosen, -1);

    // Of 150 formats only the first 100 are considered.
    manyNames().clear();
    for (int i = 0; i < 150; ++i) {
        manyNames().push_back("Format " + std::to_string(i));
        addClipboardFormat(manyNames().back().c_str());
    }
    // Index 120 lies beyond the limit and must not show up, while 99 is the last one inside it.
    // They are put in falling order, and the dialog still lists 5 before 99.
    ASSERT_EQ(putClipboardData("Format 120", 0, "x", 1), 1);
    ASSERT_EQ(putClipboardData("Format 99", 0, "x", 1), 1);
    ASSERT_EQ(putClipboardData("Format 5", 0, "x", 1), 1);
    seen.clear();
    chosen = runWithSteps({[&](QplForm* f) {
                               seen = listed(f);
                               win::sendMessage(formItemWindow(f, 1), win::lm::selectItem, 0, 1);
                           },
                           [](QplForm* f) { clickItem(f, 3); }},
                          manyFormats);
    EXPECT_EQ(seen, (std::vector<std::string>{"Format 5", "Format 99"}));
    // Row 0 is "Format 5", whose index in the caller's list is 5.
    EXPECT_EQ(chosen, 5);
    closeResLib();
}
