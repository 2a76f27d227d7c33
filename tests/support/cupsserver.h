// A private CUPS server for the printing tests: cupsd with its own
// configuration in a temporary directory, listening on a socket there, and
// a backend "copyjob" that copies each job's data, title, copies and options
// into an output directory. start() points CUPS_SERVER at the socket.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct PrintedJob {
    int id = 0;
    std::string title;
    int copies = 0;
    std::string options; // as the backend got them: "name=value name=value ..."
    std::string data;    // the document's bytes
};

class PrivateCupsServer {
public:
    PrivateCupsServer() = default;
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;
    ~PrivateCupsServer() { stop(); }

    // Writes the configuration, starts cupsd and waits until its socket
    // answers; false with the reason in `error`.
    bool start();
    // Ends the server started here (by its process id) and removes its directory.
    void stop();
    // Adds an enabled raw queue that prints to the copy backend; extra
    // arguments of lpadmin (each one word) follow. false with `error`.
    bool addQueue(const std::string& name, const std::string& description, const std::vector<std::string>& extra = {});
    bool setDefault(const std::string& name);
    // Freezes the server (it takes connections but answers nothing) and lets
    // it go on again.
    void pause();
    void resume();
    // The jobs the backend has finished, waiting up to `seconds` for `count` of them.
    std::vector<PrintedJob> jobs(size_t count, int seconds = 20) const;
    // The jobs the backend has finished once the server holds none still to
    // be printed and at least `count` are done (waiting up to `seconds`):
    // every job the server took before the call is among them, so a test
    // that sent its jobs sees all of them, and no more, without waiting for
    // one that never comes.
    std::vector<PrintedJob> settledJobs(size_t count = 0, int seconds = 20) const;

    std::string dir;
    std::string socket;
    std::string error;

private:
    pid_t pid_ = -1;
    bool runAdmin(const std::vector<std::string>& args);
};
