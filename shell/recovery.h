// Recovery copies: a program ended from outside (SIGTERM at a logout or
// from `kill`, SIGHUP, SIGINT in its terminal) writes each modified table
// and graph as a copy into the settings folder's work folder and ends; the
// next start offers each copy, and a copy taken opens as the changed,
// unsaved document of its file. The user's own file is never written here.
#pragma once
#include <cstdint>
#include <string>

// The message the signal watcher posts to the main window.
constexpr int32_t kEndedFromOutsideMessage = 256 + 110; // qplmsg::firstApplication + 110

// Catches the signals that end a session (session starts only); the first
// one posts kEndedFromOutsideMessage to the main window.
void startWatchingEndSignals();
void stopWatchingEndSignals();
// The main window's answer to kEndedFromOutsideMessage: the recovery copies
// of the modified documents, then the end of the message loop.
void endFromOutside();
// Writes a recovery copy of every modified table and graph window; the
// number written.
int32_t writeRecoveryCopies();
// Asks for each recovery copy left by an earlier run whether to take it;
// a copy taken opens in a table or graph window as the modified document of
// its file (or as an untitled one), and every copy asked about is removed.
void offerRecoveryCopies();
// The folder of the recovery copies: <settings>/work; "" without settings.
std::string recoveryFolder();
// Whether the path names a file in the recovery folder (the recent-file
// list keeps none of them).
bool isRecoveryCopy(const char* path);
