// The command lines that the README shows, run as a user types them: the
// built program, without a display, with settings and runtime directories of
// its own, started in a folder that holds the files the examples name.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cupsserver.h"
#include "tests/support/emptygraph.h"

namespace readmeexamples_test {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The examples of the README: every span in backquotes that starts with the
// program's name.
std::set<std::string> readmeExamples() {
    const std::string text = slurp(fs::path(QAVO_FIXTURES).parent_path().parent_path() / "README.md");
    std::set<std::string> found;
    for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
        const size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string span = text.substr(open + 1, close - open - 1);
        if (span == "qavo" || span.rfind("qavo ", 0) == 0) found.insert(span);
        open = close;
    }
    return found;
}

// The program started in a folder; its standard output and error and its
// runtime directory (where its pipe opens) lie in a fresh folder of its own
// there.
struct ProgramRun {
    fs::path dir, own;
    pid_t pid = -1;
    explicit ProgramRun(const fs::path& folder, const std::vector<std::string>& args, const std::string& cupsServer)
        : dir(folder) {
        static int runs = 0;
        own = dir / ("run-" + std::to_string(++runs));
        fs::create_directories(own / "runtime");
        fs::permissions(own / "runtime", fs::perms::owner_all);
        const std::string exe = (fs::path(QAVO_BINARY_DIR) / "shell" / "qavo").string();
        pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (own / "runtime").c_str(), 1);
            ::setenv("CUPS_SERVER", cupsServer.c_str(), 1);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            if (!std::freopen((own / "stdout.txt").c_str(), "w", stdout)) ::_exit(127);
            if (!std::freopen((own / "stderr.txt").c_str(), "w", stderr)) ::_exit(127);
            std::vector<char*> argv{const_cast<char*>("qavo")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~ProgramRun() { stop(); }
    std::string out() const { return slurp(own / "stdout.txt"); }
    std::string err() const { return slurp(own / "stderr.txt"); }
    // The exit status once the program ends by itself within a minute (the
    // machine is shared); -1 if it does not.
    int status() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // Waits up to a minute until `ready` holds while the program runs.
    bool runsUntil(const std::function<bool()>& ready) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            if (ready()) return running();
            if (!running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool running() const {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
};

class ReadmeExamples : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qavo-readme-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        // Graph files without elements open as empty graphs.
        for (const char* name : {"a.qgf", "b.qgf"}) writeEmptyGraphFile(dir / name);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // A program that keeps running after its start says nothing of the
    // sanitizer and, without a display, that its windows are not shown.
    static void expectRunningWithoutDisplay(ProgramRun& run) {
        EXPECT_TRUE(run.runsUntil([&] { return run.err().find("no display") != std::string::npos; })) << run.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(run.running()) << "the program runs until its last document window is closed\n" << run.err();
        EXPECT_EQ(run.err().find("Sanitizer"), std::string::npos) << run.err();
    }
};

} // namespace

// Each example the README shows has its case here, and does what the README
// says of it.
TEST_F(ReadmeExamples, EveryCommandLineOfTheReadmeDoesWhatItSays) {
    const std::string noServer = (dir / "no-cups-server").string();
    std::set<std::string> tried;

    tried.insert("qavo --help"); // prints the usage
    {
        ProgramRun run(dir, {"--help"}, noServer);
        EXPECT_EQ(run.status(), 0);
        EXPECT_EQ(run.out().rfind("Usage: qavo", 0), 0u) << run.out();
    }

    tried.insert("qavo"); // a new empty graph; says that it shows no windows
    {
        ProgramRun run(dir, {}, noServer);
        expectRunningWithoutDisplay(run);
    }

    tried.insert("qavo a.qgf b.qgf"); // each file, by names relative to the start directory
    {
        ProgramRun run(dir, {"a.qgf", "b.qgf"}, noServer);
        expectRunningWithoutDisplay(run);
        EXPECT_EQ(run.err().find("a.qgf"), std::string::npos) << run.err();
        EXPECT_EQ(run.err().find("b.qgf"), std::string::npos) << run.err();
        // Started elsewhere, the same names are not found.
        fs::create_directories(dir / "elsewhere");
        ProgramRun away(dir / "elsewhere", {"a.qgf"}, noServer);
        EXPECT_TRUE(away.runsUntil([&] { return away.err().find("a.qgf: no such file") != std::string::npos; }))
            << away.err();
    }

    tried.insert("qavo -b"); // no document: the pipe opens for other programs
    {
        ProgramRun run(dir, {"-b"}, noServer);
        const fs::path pipe = run.own / "runtime" / "qavo" / "DOZODIZA";
        EXPECT_TRUE(run.runsUntil([&] { return fs::exists(pipe); })) << run.err();
        EXPECT_EQ(run.err().find("no display"), std::string::npos) << "no windows are opened: " << run.err();
        EXPECT_EQ(run.err().find("Sanitizer"), std::string::npos) << run.err();
    }

    tried.insert("qavo /P files…"); // prints the graph files in batch and ends
    {
        // Without a printer it says so and ends with status 1.
        ProgramRun lonely(dir, {"/P", "a.qgf"}, noServer);
        EXPECT_EQ(lonely.status(), 1);
        EXPECT_NE(lonely.err().find("No printer is installed."), std::string::npos) << lonely.err();
        // With one, each graph file is one job and the program ends.
        const char* before = std::getenv("CUPS_SERVER");
        const std::string oldServer = before ? before : "";
        PrivateCupsServer server;
        // start() points this process's CUPS_SERVER at the server, for its
        // own set-up; the test gives it back afterwards.
        const bool ready = server.start() && server.addQueue("Office", "Office printer") && server.setDefault("Office");
        if (before)
            ::setenv("CUPS_SERVER", oldServer.c_str(), 1);
        else
            ::unsetenv("CUPS_SERVER");
        ASSERT_TRUE(ready) << server.error;
        ProgramRun run(dir, {"/P", "a.qgf", "b.qgf"}, server.socket);
        EXPECT_EQ(run.status(), 0) << run.err();
        const std::vector<PrintedJob> jobs = server.jobs(2, 20);
        ASSERT_EQ(jobs.size(), 2u) << run.err();
        std::set<std::string> titles;
        for (const PrintedJob& job : jobs) titles.insert(job.title);
        EXPECT_EQ(titles, (std::set<std::string>{(dir / "a.qgf").string(), (dir / "b.qgf").string()}));
        server.stop();
    }

    EXPECT_EQ(readmeExamples(), tried) << "the README shows a command line that no case runs, or lost one";
}

} // namespace readmeexamples_test
