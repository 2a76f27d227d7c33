/*
 * Starts real shell processes to check that a detached program gets its arguments intact and a
 * session of its own, and that mode 0 or an empty command line starts nothing. The started shell
 * reports through a file in the scratch directory; the test polls it for a complete line and
 * compares the ids in it with those it knows.
 */
#include "framework/files/externalprogram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/framework/scratch_dir.h"

namespace externalprogram_test {
std::string readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace externalprogram_test

namespace {

// Waits (bounded) until the file has a whole line.
std::string waitForLine(const ScratchDir& dir, const std::string& name) {
    // At most 1000 rounds of 10 ms, about 10 seconds. The file can exist before it is complete, so
    // the newline at its end marks the line as fully written.
    for (int i = 0; i < 1000; ++i) {
        const std::string text = dir.read(name);
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return dir.read(name);
}

TEST(ExternalProgram, ADetachedStartRunsTheCommandLineInASessionOfItsOwn) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.file("a b"));
    // The argument with blanks and an escaped quote stays one argument; the
    // program runs in a session other than ours (setsid).
    const std::string line =
        "sh -c \"echo \\\"$1\\\" $(ps -o sid= -p $$) $$ > \\\"$0/out\\\"\" \"" + dir.file("a b") + "\" \"x \\\"y\\\"\"";
    // In the command, $0 is the directory and $1 the text x "y"; $$ is the shell's own process id,
    // which is why it can be compared with processId.
    int32_t programId = 0, processId = 0;
    ASSERT_EQ(startExternalProgram(&programId, &processId, line.c_str(), externalmode::detached, 0), 0);
    EXPECT_GT(processId, 0);
    EXPECT_EQ(programId, processId);
    const std::string out = waitForLine(dir, "a b/out");
    ASSERT_FALSE(out.empty());
    long session = 0, pid = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "x \"y\" %ld %ld", &session, &pid), 2) << out;
    EXPECT_EQ(pid, processId);
    // Our own session: the sixth field of /proc/self/stat.
    const std::string stat = externalprogram_test::readWhole("/proc/self/stat");
    long ownSession = -1;
    // Searching for ')' from the end gets past the command name, which may itself hold blanks or
    // brackets; state, parent and process group are then skipped to reach the session.
    ASSERT_EQ(std::sscanf(stat.substr(stat.rfind(')') + 2).c_str(), "%*c %*d %*d %ld", &ownSession), 1);
    EXPECT_NE(session, ownSession);
}

TEST(ExternalProgram, OtherModesAndMissingProgramsStartNothing) {
    // Preset to 9 so that the zeros checked below must come from the call.
    int32_t programId = 9, processId = 9;
    EXPECT_EQ(startExternalProgram(&programId, &processId, "sh -c true", 0, 0), 0);
    EXPECT_EQ(processId, 0);
    EXPECT_EQ(startExternalProgram(&programId, &processId, "", externalmode::detached, 0), -1);
    EXPECT_EQ(programId, 0);
}

} // namespace
