// The printer queues and the printer chosen for the run: the queue list read
// from the spooler, the current queue, its driver and device names and the
// stored job properties, which every printout of a run uses until the
// printer set-up changes them. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/spl/spl.h"

// The printer state of the run. Global: one per program, as the spooler's
// choice is; it lives until freePrinterState.
struct PrinterState {
    std::vector<spl::Queue> queues; // sorted by description, byte-wise
    std::string currentQueue;       // empty: none current
    std::string driverName;         // the current queue's driver, split at the first '.'
    std::string deviceName;
    std::vector<spl::Option> jobProperties; // stored job properties
    bool propertiesStored = false;
};

// The program's printer state.
PrinterState& printerState();

// Splits a driver text "driver.device" at the first '.' that follows at least
// one character; without one the whole text is the driver name.
void splitDriverName(const std::string& text, std::string* driver, std::string* device);

// Reads the queues and settles the current queue: the stored one while it
// exists, else CUPS's default queue, else the first. No queue at all shows
// ids::framework::noPrinterInstalled and answers 0; else 1.
int16_t loadQueueList();
// Makes `queue` current and stores its job properties; 0 when it is not listed.
int16_t storeJobProperties(const spl::Queue& queue);
// The queue record of the current queue, or null.
const spl::Queue* currentQueueRecord();

// The description (else the name) of the current queue, at most 31
// characters, into `text` (32 bytes). "No system Default printer" and 0 when
// the spooler has no queue; "ERROR: no printer selected" and 1 when none is
// current.
int16_t getDefaultPrinterName(char* text);

// Frees the queue list and the stored job properties.
void freePrinterState();
