// Calls into window handlers from any thread: synchronous (carried into the
// GUI thread by a posted private message) and asynchronous.
#pragma once
#include <cstdint>

#include "framework/windows/window.h"

// The handler's answer. In the GUI thread the override handler (when set) or
// the handler is called at once. From another thread the call waits for the
// GUI thread; it answers 0 when the window is gone before the call ran, or
// when the call could not be queued within a bounded wait.
int32_t sendWindowMessage(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);
// Posts message msg (0 to 1023) for the window; the handler runs later in the
// GUI thread and its answer is lost. 0. A post that finds the queue full for
// longer than a bounded wait is given up and reported on standard error.
int32_t postWindowMessage(QplWindow* window, int32_t msg, intptr_t mp1, intptr_t mp2);

// How long a post to a full queue keeps trying before it gives up.
constexpr int32_t kPostPatienceMs = 2000;
