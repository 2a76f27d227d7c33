// Start-up of the program with a missing, damaged or intact resource library:
// the program ends with the library message, never with a crash, and with an
// intact one it starts and ends cleanly without a display.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emptygraph.h"

namespace fs = std::filesystem;

namespace {

struct ProgramCopy {
    fs::path dir;
    ProgramCopy() {
        static std::mt19937_64 random{std::random_device{}()};
        dir = fs::temp_directory_path() / ("qavo-start-" + std::to_string(random()));
        fs::create_directories(dir);
        fs::copy_file(fs::path(QAVO_BINARY_DIR) / "shell" / "qavo", dir / "qavo");
    }
    ~ProgramCopy() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // The library cut to `keep` bytes, with the shipped font maps.
    void putLibrary(size_t keep) const {
        for (const char* shipped : {"PSFMAP1.TXT", "QGFMAP.TXT"})
            fs::copy_file(fs::path(QAVO_BINARY_DIR) / "shell" / shipped, dir / shipped,
                          fs::copy_options::overwrite_existing);
        std::ifstream in(fs::path(QAVO_BINARY_DIR) / "shell" / "QAVO.LIB", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(bytes.size(), 100u);
        std::ofstream out(dir / "QAVO.LIB", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(std::min(keep, bytes.size())));
    }
    // Runs the program without a display; its exit status, and its standard
    // error in `log`. The arguments default to a switch that opens nothing and
    // runs no message loop.
    int run(std::string& log, const std::string& environment = "", const std::string& args = "/X none",
            std::string* output = nullptr) const {
        fs::path out = dir / "stdout.txt";
        fs::path err = dir / "stderr.txt";
        // The settings directory lies in the copy's folder unless the test
        // names one, never in the user's home.
        const std::string settings = environment.find("XDG_CONFIG_HOME=") == std::string::npos
                                         ? " XDG_CONFIG_HOME='" + (dir / "config").string() + "'"
                                         : "";
        std::string command = "env -u DISPLAY" + settings + " " + environment + " '" + (dir / "qavo").string() + "' " +
                              args + " 2>'" + err.string() + "' >'" + out.string() + "'";
        int status = std::system(command.c_str());
        std::ifstream in(err);
        log.assign(std::istreambuf_iterator<char>(in), {});
        if (output) {
            std::ifstream outIn(out);
            output->assign(std::istreambuf_iterator<char>(outIn), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The program started without a display and left running; stopped by the
// test once its standard error holds what the test waits for.
struct RunningProgram {
    pid_t pid = -1;
    fs::path err;
    RunningProgram(const ProgramCopy& program, const std::vector<std::string>& args) {
        err = program.dir / "running-stderr.txt";
        const std::string exe = (program.dir / "qavo").string();
        const std::string settings = "XDG_CONFIG_HOME=" + (program.dir / "config").string();
        pid = ::fork();
        if (pid == 0) {
            ::unsetenv("DISPLAY");
            ::putenv(const_cast<char*>(settings.c_str()));
            if (::chdir(program.dir.c_str()) != 0) ::_exit(127);
            std::FILE* e = std::freopen(err.c_str(), "w", stderr);
            (void)e;
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~RunningProgram() { stop(); }
    std::string log() const {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits up to a minute (the machine is shared) for the text; whether it came.
    bool waitFor(const std::string& text) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(text) != std::string::npos) return true;
            if (!running()) return log().find(text) != std::string::npos;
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

} // namespace

TEST(Startup, EndsWithTheLibraryMessageWhenTheLibraryIsMissing) {
    ProgramCopy program;
    std::string log;
    EXPECT_EQ(program.run(log), 1);
    EXPECT_NE(log.find("The lib file is either missing or defective."), std::string::npos) << log;
}

TEST(Startup, EndsWithTheLibraryMessageWhenTheLibraryIsTruncated) {
    for (size_t keep : {0, 5, 40, 100}) {
        ProgramCopy program;
        program.putLibrary(keep);
        std::string log;
        EXPECT_EQ(program.run(log), 1) << keep;
        EXPECT_NE(log.find("The lib file is either missing or defective."), std::string::npos) << log;
    }
}

TEST(Startup, StartsAndEndsCleanlyWithTheShippedLibrary) {
    ProgramCopy program;
    program.putLibrary(SIZE_MAX);
    std::string log;
    EXPECT_EQ(program.run(log), 0) << log;
    // Sanitizer builds report leaks and faults on standard error.
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
}

// The program as a shell user starts it: usage, switches that end at once,
// batch printing before printing is available.
TEST(Startup, CommandLinesThatEndAtOnce) {
    ProgramCopy program;
    program.putLibrary(SIZE_MAX);
    writeEmptyGraphFile(program.dir / "a.qgf");
    struct Case {
        std::string args;
        int status;
        const char* out; // in standard output
        const char* err; // in standard error
    };
    const Case cases[] = {
        {"--help", 0, "Usage: qavo", ""},
        {"-h", 0, "Usage: qavo", ""},
        {"/X '" + (program.dir / "a.qgf").string() + "'", 0, "", ""},
        {"/P '" + (program.dir / "a.qgf").string() + "'", 1, "", "No printer is installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string log, out;
        EXPECT_EQ(program.run(log, "", c.args, &out), c.status) << log;
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        EXPECT_NE(log.find(c.err), std::string::npos) << log;
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    }
    // --help is answered before anything starts: even without the library.
    ProgramCopy bare;
    std::string log, out;
    EXPECT_EQ(bare.run(log, "", "--help", &out), 0) << log;
    EXPECT_NE(out.find("Usage: qavo"), std::string::npos);
    // Every kind of file and switch the command line takes is named.
    for (const char* taken : {".qgf", ".mtl", ".gem", ".qtf", ".csv", ".txt", ".dif", ".xls", ".wks", ".dbf", ".wmf",
                              ".dxf", ".qge", ".qcd", ".xlsx", "-b", "/P"})
        EXPECT_NE(out.find(taken), std::string::npos) << taken << "\n" << out;
}

// The colour palette of the program directory is loaded at start and written
// into the settings directory at the end, with the settings file.
TEST(Startup, LoadsThePaletteAtStartAndSavesItAtTheEnd) {
    ProgramCopy program;
    program.putLibrary(SIZE_MAX);
    std::string bytes = {'\x75', '\x39', '\xAB', '\x77', '\x15', '\x26', '\x37', '\x48', 0, 0, 4, 10};
    for (int i = 0; i < 256 * 4; ++i) {
        bytes.push_back(static_cast<char>(i * 7 % 256));
        bytes.push_back(0);
    }
    std::ofstream(program.dir / "QAVO.PAL", std::ios::binary) << bytes;
    std::string log;
    ASSERT_EQ(program.run(log), 0) << log;
    std::ifstream in(program.dir / "config" / "qavo" / "QAVO.PAL", std::ios::binary);
    std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(saved, bytes);
    // The settings beside it.
    std::ifstream cfg(program.dir / "config" / "qavo" / "QAVO.CFG", std::ios::binary);
    const std::string settings(std::istreambuf_iterator<char>(cfg), {});
    EXPECT_EQ(settings.substr(0, 4), "Q9G3");
}

// A save killed midway leaves its work file beside the document and its note
// in the settings directory. While another instance runs, the next start
// removes it once it is older than a day, and leaves younger work files and
// every other file alone; a start with no other instance running removes the
// younger ones too.
TEST(Startup, RemovesWorkFilesThatKilledSavesLeftBehind) {
    ProgramCopy program;
    program.putLibrary(SIZE_MAX);
    const fs::path docs = program.dir / "docs", temp = program.dir / "tmp", settings = program.dir / "settings";
    fs::create_directories(docs);
    fs::create_directories(temp);
    fs::create_directories(settings / "qavo" / "work");
    auto make = [](const fs::path& path, int64_t ageSeconds) {
        std::ofstream(path) << "half a document";
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        return path;
    };
    constexpr int64_t day = 24 * 60 * 60;
    const fs::path stale = make(docs / "tm123456-qavo.$$$", 2 * day);
    const fs::path young = make(docs / "tm234567-qavo.$$$", day / 2);
    const fs::path staleTemp = make(temp / "tm345678-qavo.$$$", 2 * day);
    const fs::path document = make(docs / "plan.qgf", 2 * day);
    fs::create_symlink(stale, settings / "qavo" / "work" / "0000000000000001");
    fs::create_symlink(young, settings / "qavo" / "work" / "0000000000000002");
    // Another instance: a shared lock on the instance lock file.
    const fs::path runtime = program.dir / "rt";
    fs::create_directories(runtime / "qavo");
    fs::permissions(runtime, fs::perms::owner_all);
    fs::permissions(runtime / "qavo", fs::perms::owner_all);
    const int other = open((runtime / "qavo" / ".instances").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    const std::string environment = "QAVOTMP='" + temp.string() + "' XDG_CONFIG_HOME='" + settings.string() +
                                    "' XDG_RUNTIME_DIR='" + runtime.string() + "'";
    std::string log;
    EXPECT_EQ(program.run(log, environment), 0) << log;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleTemp));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(document));
    EXPECT_FALSE(fs::is_symlink(settings / "qavo" / "work" / "0000000000000001"));
    EXPECT_TRUE(fs::is_symlink(settings / "qavo" / "work" / "0000000000000002"));
    // Alone.
    close(other);
    EXPECT_EQ(program.run(log, environment), 0) << log;
    EXPECT_FALSE(fs::exists(young));
    EXPECT_TRUE(fs::exists(document));
    EXPECT_FALSE(fs::is_symlink(settings / "qavo" / "work" / "0000000000000002"));
}

// A file named on the command line that does not exist is named on standard
// error and skipped; one that is not a graph file is reported by the headless
// presenter's log. Either way the program starts and keeps running with a new
// graph.
TEST(Startup, FilesThatCannotBeOpenedAreReportedAndTheProgramRunsOn) {
    ProgramCopy program;
    program.putLibrary(SIZE_MAX);
    std::ofstream(program.dir / "bad.qgf") << "this is not a graph file at all";
    struct Case {
        const char* arg;
        const char* report;
    };
    const Case cases[] = {
        {"missing.qgf", "missing.qgf: no such file"},
        {"bad.qgf", "bad.qgf is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        RunningProgram running(program, {c.arg});
        ASSERT_TRUE(running.waitFor(c.report)) << running.log();
        // The windows are not shown without a display: the program says so
        // after the command line, and it keeps running in its loop.
        EXPECT_TRUE(running.waitFor("no display")) << running.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(running.running()) << running.log();
        EXPECT_EQ(running.log().find("Sanitizer"), std::string::npos) << running.log();
    }
}
