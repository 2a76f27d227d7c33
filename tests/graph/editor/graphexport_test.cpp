// The steps every graph export takes around its renderer, checked with a
// stand-in renderer that writes a few bytes and answers what a test asks:
// the extension, the read-only and overwrite checks, the removal of a
// failed file, and the preview of EPS files.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "framework/files/streamfile.h"
#include "graph/editor/graphexport.h"
#include "resources/stringids.h"
#include "tests/framework/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The stand-in renderer: what it was asked and what it answers.
struct FakeRenderer {
    int16_t answer = 1;
    std::vector<std::string> targets; // the path of each call, or "stream"
    std::string preview;              // the EPS preview path handed over
    std::string target;               // the target a PostScript work file stands for
    bool previewExisted = false;
    int16_t plain = -1;
    int16_t format = -1;
    int32_t resolution = -1;
    int32_t depthCode = -1;
};
FakeRenderer fake;

int16_t writeTo(const char* path) {
    fake.targets.push_back(path);
    StreamFile s{};
    if (!createStream(&s, path)) return 0;
    writeText(&s, "rendered");
    closeStream(&s);
    return fake.answer;
}
int16_t onStream(StreamFile* s) {
    fake.targets.push_back("stream");
    writeText(s, "rendered");
    return fake.answer;
}

constexpr GraphExportOps kFakeRenderers{
    .renderGem = [](GraphDocument*, StreamFile* s, const Rect&, int16_t) { return onStream(s); },
    .renderMetafile = [](GraphDocument*, const char* path, int16_t) { return writeTo(path); },
    .renderBitmap =
        [](GraphDocument*, StreamFile* s, const char*, int16_t format, int32_t resolution, int32_t depthCode, int16_t) {
            fake.format = format;
            fake.resolution = resolution;
            fake.depthCode = depthCode;
            return onStream(s);
        },
    .renderWindowsMetafile = [](GraphDocument*, const char* path, int16_t, int16_t) { return writeTo(path); },
    .renderPostScript = [](GraphDocument*, const char* path, const char* target, const char* preview, int16_t plain,
                           int32_t, int32_t) -> int16_t {
        fake.target = target ? target : "";
        fake.preview = preview ? preview : "";
        fake.previewExisted = preview && fs::exists(preview);
        fake.plain = plain;
        return writeTo(path);
    },
    .renderIllustrator = [](GraphDocument*, const char* path, const char*) { return writeTo(path); },
    .renderHpgl = [](GraphDocument*, const char* path) { return writeTo(path); },
};

struct Wrapper {
    const char* name;
    std::function<int16_t(GraphDocument*, const char*)> run;
    const char* written; // the file name the export writes for "out.xyz": its format's extension in lower case
};

const std::vector<Wrapper>& wrappers() {
    static const std::vector<Wrapper> list = {
        {"GEM", [](GraphDocument* d, const char* p) { return exportGem(d, p, 0); }, "out.gem"},
        {"metafile", [](GraphDocument* d, const char* p) { return exportMetafile(d, p); }, "out.met"},
        {"OS/2 BMP", [](GraphDocument* d, const char* p) { return exportOs2Bmp(d, 1, 1, p); }, "out.bmp"},
        {"Windows BMP", [](GraphDocument* d, const char* p) { return exportWindowsBmp(d, 1, 1, p); }, "out.bmp"},
        {"PCX", [](GraphDocument* d, const char* p) { return exportPcx(d, 1, 1, p); }, "out.pcx"},
        {"TIFF", [](GraphDocument* d, const char* p) { return exportTiffFile(d, 1, 1, p); }, "out.tif"},
        {"WMF", [](GraphDocument* d, const char* p) { return exportWindowsMetafile(d, p, "WMF", 0); }, "out.wmf"},
        {"PS", [](GraphDocument* d, const char* p) { return exportPostScript(d, p, "PS", 0, 1, 1); }, "out.ps"},
        {"AI", [](GraphDocument* d, const char* p) { return exportIllustrator(d, p, "AI"); }, "out.ai"},
        {"HP-GL", [](GraphDocument* d, const char* p) { return exportHpgl(d, p); }, "out.plt"},
    };
    return list;
}

} // namespace

class GraphExportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        fake = FakeRenderer{};
        setGraphExportOps(&kFakeRenderers);
    }
    void TearDown() override {
        setGraphExportOps(nullptr);
        EditingTest::TearDown();
    }
    ScratchDir dir;
};

TEST_F(GraphExportTest, EachWrapperWritesUnderItsExtensionAndRemovesAFailedFile) {
    for (const Wrapper& w : wrappers()) {
        SCOPED_TRACE(w.name);
        fake = FakeRenderer{};
        const std::string asked = dir.file("out.xyz");
        ASSERT_EQ(w.run(d, asked.c_str()), 1);
        EXPECT_EQ(dir.read(w.written), "rendered");
        EXPECT_FALSE(fs::exists(asked));
        fs::remove(dir.file(w.written));
        // A failing renderer leaves no file behind.
        fake.answer = 0;
        EXPECT_EQ(w.run(d, asked.c_str()), 0);
        EXPECT_FALSE(fs::exists(dir.file(w.written)));
        // So does a cancel.
        fake.answer = -1;
        EXPECT_EQ(w.run(d, asked.c_str()), 0);
        EXPECT_FALSE(fs::exists(dir.file(w.written)));
    }
}

TEST_F(GraphExportTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    for (const Wrapper& w : wrappers()) {
        SCOPED_TRACE(w.name);
        const std::string target = dir.write(w.written, "old");
        // The first button cancels.
        fake = FakeRenderer{};
        clearShownMessages();
        setMessageAnswer(0);
        EXPECT_EQ(w.run(d, target.c_str()), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::replaceFileAsk});
        EXPECT_TRUE(fake.targets.empty());
        EXPECT_EQ(dir.read(w.written), "old");
        setMessageAnswer(1);
        EXPECT_EQ(w.run(d, target.c_str()), 1);
        EXPECT_EQ(dir.read(w.written), "rendered");
        // A window of a pipe session or a macro is not asked.
        setMessageAnswer(0);
        clearShownMessages();
        frame->ownerTag = 3;
        EXPECT_EQ(w.run(d, target.c_str()), 1);
        EXPECT_TRUE(shownMessageIds().empty());
        frame->ownerTag = 0;
        fs::remove(target);
    }
}

TEST_F(GraphExportTest, AReadOnlyTargetIsRefusedUntouched) {
    for (const Wrapper& w : wrappers()) {
        if (std::string(w.name) == "GEM") continue;
        SCOPED_TRACE(w.name);
        const std::string target = dir.write(w.written, "kept");
        fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
        fake = FakeRenderer{};
        clearShownMessages();
        EXPECT_EQ(w.run(d, target.c_str()), 0);
        EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileReadOnly});
        EXPECT_TRUE(fake.targets.empty());
        EXPECT_EQ(dir.read(w.written), "kept");
        fs::permissions(target, fs::perms::owner_all);
        fs::remove(target);
    }
    // The GEM export finds out when its file takes the target's place.
    fs::create_directory(dir.file("out.GEM"));
    frame->ownerTag = 3;
    clearShownMessages();
    EXPECT_EQ(exportGem(d, dir.file("out.GEM").c_str(), 0), 0);
    EXPECT_EQ(shownMessageIds(), std::vector<StringId>{ids::graph::fileNotSaved});
    EXPECT_TRUE(fs::is_directory(dir.file("out.GEM")));
}

TEST_F(GraphExportTest, TheEpsPreviewIsAFreshFileBesideTheTargetAndGoesAfterwards) {
    // A planted link under the old fixed name must not lead the preview
    // into another file.
    const std::string victim = dir.write("victim", "precious");
    fs::create_symlink(victim, dir.file("QAVOEPRV.TMP"));
    ASSERT_EQ(exportPostScript(d, dir.file("figure").c_str(), "EPS", 1, 1, 1), 1);
    EXPECT_EQ(dir.read("victim"), "precious");
    EXPECT_TRUE(fake.previewExisted);
    EXPECT_EQ(fs::path(fake.preview).parent_path(), dir.path);
    EXPECT_FALSE(fs::exists(fake.preview));
    EXPECT_EQ(fake.plain, 0);
    EXPECT_EQ(fake.format, bitmapformat::tiff);
    // 8 bits per pixel (depth code 2) at 80 dots per inch.
    EXPECT_EQ(fake.resolution, 80);
    EXPECT_EQ(fake.depthCode, 2);
    EXPECT_EQ(dir.read("figure.eps"), "rendered");
    // The work file is written for the target, which the file names.
    EXPECT_EQ(fake.target, dir.file("figure.eps"));
    EXPECT_NE(fake.targets.back(), fake.target);
    // Plain PostScript has no preview.
    fake = FakeRenderer{};
    ASSERT_EQ(exportPostScript(d, dir.file("figure").c_str(), "PS", 1, 1, 1), 1);
    EXPECT_EQ(fake.preview, "");
    EXPECT_EQ(fake.plain, 1);
}

TEST_F(GraphExportTest, AFailedOrCancelledExportKeepsTheOldTargetWholeAndLeavesNoWorkFile) {
    setMessageAnswer(1);
    for (const Wrapper& w : wrappers()) {
        for (int16_t answer : {int16_t(0), int16_t(-1)}) {
            SCOPED_TRACE(std::string(w.name) + (answer ? " cancelled" : " failed"));
            const std::string target = dir.write(w.written, "old");
            fake = FakeRenderer{};
            fake.answer = answer;
            EXPECT_EQ(w.run(d, target.c_str()), 0);
            // The renderer wrote beside the target, not into it.
            ASSERT_FALSE(fake.targets.empty());
            EXPECT_EQ(dir.read(w.written), "old");
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(dir.path)) left.push_back(entry.path().filename());
            EXPECT_EQ(left, std::vector<std::string>{w.written});
            fs::remove(target);
        }
    }
}

TEST_F(GraphExportTest, TheBitmapWrappersPassResolutionAndDepthCodeInThatOrder) {
    ASSERT_EQ(exportTiffFile(d, 150, 4, dir.file("out").c_str()), 1);
    EXPECT_EQ(fake.resolution, 150);
    EXPECT_EQ(fake.depthCode, 4);
}
