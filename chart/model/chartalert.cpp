// The lack-of-memory alert of the chart model.
#include "chart/model/chartalert.h"

#include "chart/model/chartdefaults.h"
#include "framework/messagebox.h"

// Bound weakly: the model library links without the window library, as its
// tests do, and then the alert is silent.
int16_t alertMessage(StringId id) __attribute__((weak));

void alertChartOutOfMemory() {
    if (alertMessage) alertMessage(chartOutOfMemory);
}
