// The private CUPS server of the printing tests.
#include "tests/support/cupsserver.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs a cupsd of the tests' own out of a temporary directory and collects what it prints. start()
// builds the directory tree, the configuration and the backend, then waits for the socket; the
// queue and job methods need the directory and socket it sets. Queues made by addQueue send their
// jobs through the backend into the out directory, where finishedJobs picks them up for jobs() and
// settledJobs(). stop() ends the process before it removes the files.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Copies the job into DEVICE_URI's directory: jobN.info holds the title,
// copies and options, one a line, jobN.data the document; the info file is
// written last, under a temporary name, so a reader sees whole jobs only.
constexpr const char* kBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct copyjob "Unknown" "Copy jobs to a directory"'; exit 0; fi
umask 022
out=${DEVICE_URI#copyjob:}
if [ -n "$6" ]; then cat "$6" > "$out/job$1.data"; else cat > "$out/job$1.data"; fi
printf '%s\n%s\n%s\n' "$3" "$4" "$5" > "$out/job$1.tmp"
mv "$out/job$1.tmp" "$out/job$1.info"
exit 0
)";

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A successful connect shows that a server is listening, which the mere presence of the socket
// file would not.
bool socketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // At most one byte less than the field is copied, so the zero from the initialisation still
    // ends the path.
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Each argument is put in single quotes for the shell, and a quote inside becomes '\'', so it's
// turns into 'it'\''s'. Error output is appended to the same string. The result is the exit code,
// or -1 when the command could not be run or did not exit normally.
int spawnAndWait(const std::vector<std::string>& args, std::string* output) {
    std::string command;
    for (const std::string& a : args) {
        command += " '";
        for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool PrivateCupsServer::start() {
    char pattern[] = "/tmp/qavo-cups-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "no temporary directory";
        return false;
    }
    // mkdtemp has filled in the pattern and made the directory with mode 0700; it is opened to
    // 0755 below so that backends running as lp can reach the out directory.
    dir = pattern;
    const fs::path d(dir);
    for (const char* sub : {"bin/backend", "bin/filter", "etc/ppd", "out", "spool", "cache", "state", "log"})
        fs::create_directories(d / sub);
    ::chmod(dir.c_str(), 0755);
    ::chmod((d / "out").c_str(), 01777); // backends run as lp
    std::error_code ignored;
    for (const auto& f : fs::directory_iterator("/usr/lib/cups/filter", ignored))
        fs::create_symlink(f.path(), d / "bin/filter" / f.path().filename(), ignored);
    // ServerBin points into this directory, so the installed helper programs are linked in. The
    // installed backends are not, which leaves copyjob as the only one.
    for (const char* sub : {"daemon", "cgi-bin", "monitor", "notifier", "driver"})
        if (fs::exists(fs::path("/usr/lib/cups") / sub))
            fs::create_symlink(fs::path("/usr/lib/cups") / sub, d / "bin" / sub);
    // The mode set next matters: CUPS runs a backend as root when others have no right to execute
    // it, and as the unprivileged user otherwise.
    writeFile(d / "bin/backend/copyjob", kBackend);
    ::chmod((d / "bin/backend/copyjob").c_str(), 0755);
    socket = (d / "cups.sock").string();
    // The socket is the only address listened on, so the usual printing port stays free for a
    // system server. The access rules ask for no login, so lpadmin can add queues without a
    // password.
    writeFile(d / "etc/cupsd.conf", "Listen " + socket +
                                        "\nBrowsing No\nLogLevel warn\nWebInterface No\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n");
    writeFile(d / "etc/cups-files.conf",
              "ServerRoot " + dir + "/etc\nServerBin " + dir + "/bin\nDataDir /usr/share/cups\nRequestRoot " + dir +
                  "/spool\nCacheDir " + dir + "/cache\nStateDir " + dir + "/state\nTempDir " + dir +
                  "/spool\nAccessLog " + dir + "/log/access_log\nErrorLog " + dir + "/log/error_log\nPageLog " + dir +
                  "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\nSandboxing relaxed\n");
    const std::string conf = dir + "/etc/cupsd.conf", files = dir + "/etc/cups-files.conf";
    // With -f cupsd stays in the foreground, so pid_ remains the server's own process id for the
    // signals and waitpid calls.
    const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    if (posix_spawnp(&pid_, "cupsd", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        error = "cupsd cannot be started (./setup installs cups)";
        return false;
    }
    // Up to 200 rounds of 50 ms give the server about 10 seconds to answer.
    for (int i = 0; i < 200 && !socketAnswers(socket); ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the process, so its id must not be signalled later by
            // stop().
            pid_ = -1;
            error = "cupsd ended at once";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The loop also ends when its rounds run out, so the socket is asked once more. On failure
    // pid_ stays set, and stop() can still end the server.
    if (!socketAnswers(socket)) {
        error = "cupsd does not answer on " + socket;
        return false;
    }
    setenv("CUPS_SERVER", socket.c_str(), 1);
    return true;
}

void PrivateCupsServer::pause() {
    // The kernel goes on queueing connections for a stopped process, so clients connect and then
    // wait.
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void PrivateCupsServer::resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

void PrivateCupsServer::stop() {
    if (pid_ > 0) {
        // A stopped process does not act on SIGTERM until it is continued; after pause() the
        // waitpid below would otherwise block.
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Setting QAVO_KEEP_FILES to whatever value keeps the directory for inspection. An empty dir
    // means that nothing was created or that stop() has already run.
    if (!dir.empty() && !std::getenv("QAVO_KEEP_FILES")) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    dir.clear();
}

bool PrivateCupsServer::runAdmin(const std::vector<std::string>& args) {
    std::vector<std::string> all{"lpadmin", "-h", socket};
    all.insert(all.end(), args.begin(), args.end());
    std::string output;
    if (spawnAndWait(all, &output) == 0) return true;
    error = "lpadmin: " + output;
    return false;
}

bool PrivateCupsServer::addQueue(const std::string& name, const std::string& description,
                                 const std::vector<std::string>& extra) {
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before it the
    // option asks for encryption. The backend strips "copyjob:" from the device address to get its
    // output directory.
    std::vector<std::string> args{"-p", name, "-E", "-v", "copyjob:" + dir + "/out", "-D", description};
    args.insert(args.end(), extra.begin(), extra.end());
    return runAdmin(args);
}

bool PrivateCupsServer::setDefault(const std::string& name) { return runAdmin({"-d", name}); }

namespace {

// The jobs whose info file the backend has written into `out`, by id.
std::vector<PrintedJob> finishedJobs(const fs::path& out) {
    std::vector<PrintedJob> jobs;
    std::error_code ignored;
    for (const auto& f : fs::directory_iterator(out, ignored)) {
        const std::string name = f.path().filename().string();
        if (f.path().extension() != ".info" || name.rfind("job", 0) != 0) continue;
        PrintedJob job;
        // The number starts after "job" and atoi stops at the dot, so job12.info gives 12.
        job.id = std::atoi(name.c_str() + 3);
        std::ifstream info(f.path());
        std::string copies;
        // The three lines come in the order in which the backend prints them: title, copies,
        // options.
        std::getline(info, job.title);
        std::getline(info, copies);
        std::getline(info, job.options);
        job.copies = std::atoi(copies.c_str());
        std::ifstream data(out / ("job" + std::to_string(job.id) + ".data"), std::ios::binary);
        job.data.assign(std::istreambuf_iterator<char>(data), {});
        jobs.push_back(std::move(job));
    }
    // Directory order is unspecified; comparing the numbers puts job 9 before job 10, which
    // sorting by name would not.
    std::sort(jobs.begin(), jobs.end(), [](const PrintedJob& a, const PrintedJob& b) { return a.id < b.id; });
    return jobs;
}

} // namespace

std::vector<PrintedJob> PrivateCupsServer::jobs(size_t count, int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::vector<PrintedJob> out = finishedJobs(fs::path(dir) / "out");
        // The directory is read before the clock is checked, so there is at least one look. When
        // time runs out the list may be shorter than count.
        if (out.size() >= count || std::chrono::steady_clock::now() >= end) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<PrintedJob> PrivateCupsServer::settledJobs(size_t count, int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // lpstat -o lists the jobs not yet completed (pending, held, being
        // printed); a completed job's backend has written its files.
        std::string unfinished;
        // The server is asked before the directory is read. The other way round, a job finishing
        // in between would be missing from the list although lpstat no longer showed it.
        const bool asked = spawnAndWait({"lpstat", "-h", socket, "-o"}, &unfinished) == 0;
        std::vector<PrintedJob> out = finishedJobs(fs::path(dir) / "out");
        // A failed lpstat does not count as an empty queue; only the deadline ends the wait then.
        if ((asked && unfinished.empty() && out.size() >= count) || std::chrono::steady_clock::now() >= end) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
