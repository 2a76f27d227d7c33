// The lack-of-memory alert of the chart model.
#include "chart/model/chartalert.h"

#include "chart/model/chartdefaults.h"
#include "framework/base/alert.h"
#include "resources/stringids.h"

void alertChartOutOfMemory() { alertMessage(ids::graph::outOfMemory); }
