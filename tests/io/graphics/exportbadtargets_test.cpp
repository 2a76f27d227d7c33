// Every export format on bad targets: a directory the user may not write to
// (in a child that gives up root, since the tests may run as root) and a full
// disk (a child whose files may not grow beyond half the export). Each export
// fails with a message, leaves no file of its own, and an old target stays
// whole.
#include <algorithm>

#include "export_fixture.h"
#include "resources/stringids.h"

using namespace exporttest;
namespace fs = std::filesystem;

namespace {

// The child's answer: 0 when the export failed and said why, 1 when it
// claimed success, 2 when it failed without a message.
int failedWithMessage(const std::function<int16_t()>& work) {
    clearShownMessages();
    if (work() != 0) return 1;
    for (StringId id : shownMessageIds())
        if (id != ids::graph::replaceFileAsk) return 0;
    return 2;
}

class ExportBadTargetsTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        drawSample(kLandscape);
        // Existing targets are replaced without the question's refusal.
        setMessageAnswer(1);
    }
    // A fresh directory for one case; with `old`, the target is there
    // already with the content "old".
    fs::path caseDir(const std::string& name, const ExportCase& f, bool old) {
        const fs::path p = dir.path / name;
        fs::create_directory(p);
        if (old) std::ofstream(f.file((p / "sample").string())) << "old";
        return p;
    }
    static void expectUntouched(const fs::path& p, const ExportCase& f, bool old) {
        const std::string target = fs::path(f.file("sample")).filename().string();
        if (old) {
            EXPECT_EQ(filesIn(p), std::vector<std::string>{target});
            EXPECT_EQ(readBytes((p / target).string()), "old");
        } else {
            EXPECT_TRUE(filesIn(p).empty());
        }
    }
};

} // namespace

TEST_F(ExportBadTargetsTest, ADirectoryWithoutWriteAccessFailsWithAMessageAndKeepsTheOldTarget) {
    int n = 0;
    for (const ExportCase& f : exportFormats()) {
        for (bool old : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (old ? ", old target" : ", new target"));
            const fs::path p = caseDir("r" + std::to_string(1000 + n++), f, old);
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            const std::string base = (p / "sample").string();
            const int code = runInChild(dropRoot, [&] { return failedWithMessage([&] { return f.run(d, base); }); });
            EXPECT_EQ(code, 0);
            fs::permissions(p, fs::perms::owner_all);
            expectUntouched(p, f, old);
        }
    }
}

// One part for each format, so that no part runs every export six times.
class ExportFullDiskTest : public ExportBadTargetsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ExportFullDiskTest, AFullDiskFailsWithAMessageAndKeepsTheOldTarget) {
    const ExportCase& f = exportFormats()[GetParam()];
    int n = 0;
    // The whole export's size, and a limit that cuts it in the middle.
    // Names of one length, so that the paths the files name are of one length.
    const fs::path whole = caseDir("w" + std::to_string(1000 + n), f, false);
    ASSERT_EQ(f.run(d, (whole / "sample").string()), 1) << f.name;
    const auto size = static_cast<rlim_t>(fs::file_size(f.file((whole / "sample").string())));
    ASSERT_GT(size, 64u) << f.name;
    for (rlim_t limit : {rlim_t(16), size / 2, size - 8}) {
        for (bool old : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + " cut at " + std::to_string(limit) + (old ? ", old target" : ""));
            const fs::path p = caseDir("f" + std::to_string(1000 + n++), f, old);
            const std::string base = (p / "sample").string();
            const int code = runInChild([&] { limitFileSize(limit); },
                                        [&] { return failedWithMessage([&] { return f.run(d, base); }); });
            EXPECT_EQ(code, 0);
            expectUntouched(p, f, old);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFullDiskTest, ::testing::Range(size_t{0}, exportFormats().size()));
