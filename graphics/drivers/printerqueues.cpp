// The printer queues of the run and the queue chosen among them.
#include "graphics/drivers/printerqueues.h"

#include <algorithm>
#include <cstdio>

#include "framework/base/alert.h"
#include "resources/stringids.h"

namespace {

// Global: the spooler's queues and the printer chosen for the whole run.
PrinterState gPrinter;

// Compares exact names one by one. The pointer aims into gPrinter.queues, so it holds only until
// loadQueueList or freePrinterState replaces that list.
const spl::Queue* findQueue(const std::string& name) {
    for (const spl::Queue& q : gPrinter.queues)
        if (q.name == name) return &q;
    return nullptr;
}

} // namespace

PrinterState& printerState() { return gPrinter; }

void splitDriverName(const std::string& text, std::string* driver, std::string* device) {
    // The search starts at index 1, so a leading dot does not split: "ab.cd.e" gives "ab" and
    // "cd.e", while ".ab" stays whole. The driver is written before the device is cut from the
    // text, so `driver` must not point at the input string.
    const size_t dot = text.find('.', 1);
    if (dot == std::string::npos) {
        *driver = text;
        device->clear();
        return;
    }
    *driver = text.substr(0, dot);
    *device = text.substr(dot + 1);
}

int16_t storeJobProperties(const spl::Queue& queue) {
    // An unlisted queue is refused before anything is changed, so an answer of 0 leaves the
    // earlier choice whole.
    if (!findQueue(queue.name)) return 0;
    gPrinter.currentQueue = queue.name;
    splitDriverName(queue.driverName, &gPrinter.driverName, &gPrinter.deviceName);
    gPrinter.jobProperties = queue.options;
    gPrinter.propertiesStored = true;
    return 1;
}

int16_t loadQueueList() {
    std::vector<spl::Queue> queues = spl::listQueues();
    gPrinter.queues.clear();
    if (queues.empty()) {
        gPrinter.currentQueue.clear();
        showPlainMessage(ids::framework::noPrinterInstalled);
        return 0;
    }
    // The stable sort keeps queues with equal descriptions in the spooler's order.
    std::stable_sort(queues.begin(), queues.end(),
                     [](const spl::Queue& a, const spl::Queue& b) { return a.description < b.description; });
    gPrinter.queues = std::move(queues);
    // The list must already be the new one here, because findQueue decides whether the earlier
    // choice still exists.
    if (!gPrinter.propertiesStored || !findQueue(gPrinter.currentQueue)) {
        const auto byDefault = std::find_if(gPrinter.queues.begin(), gPrinter.queues.end(),
                                            [](const spl::Queue& q) { return q.isDefault; });
        gPrinter.currentQueue = byDefault != gPrinter.queues.end() ? byDefault->name : gPrinter.queues.front().name;
    }
    // Not null: the name was either just found or taken from the list, which is not empty.
    const spl::Queue* current = findQueue(gPrinter.currentQueue);
    // Stored properties stay while the queue keeps its driver; otherwise the
    // queue's own become the stored ones.
    std::string driver, device;
    splitDriverName(current->driverName, &driver, &device);
    // Only driver and device are compared, not the options, so properties the user edited outlive
    // a reload of the list.
    if (gPrinter.propertiesStored && driver == gPrinter.driverName && device == gPrinter.deviceName) return 1;
    storeJobProperties(*current);
    return 1;
}

const spl::Queue* currentQueueRecord() { return findQueue(gPrinter.currentQueue); }

int16_t getDefaultPrinterName(char* text) {
    if (!loadQueueList()) {
        std::snprintf(text, 32, "%s", "No system Default printer");
        return 0;
    }
    const spl::Queue* q = currentQueueRecord();
    if (!q) {
        std::snprintf(text, 32, "%s", "ERROR: no printer selected");
        return 1;
    }
    std::snprintf(text, 32, "%s", (q->description.empty() ? q->name : q->description).c_str());
    return 1;
}

// propertiesStored falls back to false, so the next loadQueueList chooses afresh.
void freePrinterState() { gPrinter = PrinterState{}; }
