// The signals that end a session from outside (SIGTERM at a logout or from
// `kill`, SIGHUP when the terminal goes, SIGINT from the terminal's
// keyboard): caught, so that the program may keep what is unsaved before it
// ends, instead of ending at once.
#pragma once

namespace os {

// Catches SIGTERM and SIGHUP, and SIGINT when standard input is a terminal.
// The first such signal calls `onEnd` with its number on a thread of the
// watcher's own (never inside the signal handler); a second one ends the
// process at once, by the signal's default action. False when the watcher
// could not start (the signals keep their actions).
bool watchEndSignals(void (*onEnd)(int signal));
// Gives the signals their default actions back and stops the watcher.
void stopWatchingEndSignals();
// Whether the SIGINT handler installed is the watcher's: the interruption of
// an interpreter (interruptThread) takes only a handler of its own.
bool isEndSignalHandlerInstalled();

} // namespace os
