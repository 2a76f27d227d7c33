// Carrying out one desktop request on an open pipe session.
#pragma once
#include <cstdint>
#include <string>
#include <thread>

#include "desktop/desktoprequest.h"

struct PipeClientSession;

// Sends the request's commands on the session and ends it (flag 0):
// - open a graph: open it visible; the window passes to the user;
// - recalculate: open hidden, recalculate, save to the same file, close;
// - print: open hidden, with the request's flag recalculate and save, print
//   on the request's queue, close;
// - open a table: open it (both fields 0); the window stays with the user;
// - no action, or a graph that did not open: only the session's end.
// Empty when every step was answered with success; else what failed, as a
// sentence for the user ("Qavo could not print /a/b.qgf (reply -1).").
std::string runDesktopRequest(PipeClientSession* session, const DesktopRequest& request);
// runDesktopRequest in a thread of its own, which owns the session and its
// copy of the request from then on; its answer goes to `failure` (which must
// outlive the thread).
std::thread startRequestWorker(PipeClientSession* session, const DesktopRequest& request, std::string* failure);
