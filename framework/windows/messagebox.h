// The window library's delivery of alerts: message boxes by text identifier,
// the warning tone, plain system boxes and debug lines, installed into the
// alert sink at start-up.
#pragma once
#include <cstdint>

#include "framework/base/alert.h"

// Installs the window library's alert table (initWindowLibrary does).
void installWindowAlerts();
// The table itself, for a test that re-installs it.
const AlertOps* getWindowAlertOps();
