// Starting other programs: a command that runs to its end (the desktop
// databases' update tools), and one started detached, in a session of its
// own, that outlives its starter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace os {

// Runs the program (argv[0], looked up on PATH when it has no '/') with its
// standard input and output on /dev/null and waits for its end. Its exit
// status, or -1 when it could not be started or ended by a signal.
int32_t runProgram(const std::vector<std::string>& argv);
// Starts the program in a new session (setsid) and process group, with its
// standard streams on /dev/null; it is not waited for and, when it ends, is
// reaped by the system rather than by this process. Its process id, or 0 when
// it could not be started.
int32_t startDetachedProgram(const std::vector<std::string>& argv);
// Whether a program of that name lies on PATH (or, with a '/', exists and is
// executable).
bool findProgram(const std::string& name);

} // namespace os
