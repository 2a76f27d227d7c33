// The lack-of-memory alert of the chart model.
#include "chart/model/chartalert.h"

#include "chart/model/chartdefaults.h"
#include "framework/base/alert.h"

void alertChartOutOfMemory() {
    alertMessage(chartOutOfMemory);
}
