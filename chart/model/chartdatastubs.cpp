// Placeholder bodies of the chart data operations while they are built.
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkset.h"

// Fixed answers that touch none of their arguments: adding a data file reports failure and
// converting one gives null, while assigning roles and checking a data set report success. The two
// role helpers yield 0 or change nothing.
int16_t addDataFileToChart(QplWindow*, Chart*, const char*, int16_t) { return 0; }
QplWindow* convertFileToTable(GraphDocument*, const char*, const char*) { return nullptr; }
int16_t assignRolesForChart(Chart*, QplWindow*, int16_t, int16_t) { return 1; }
int16_t roleForQuadrant(int16_t, int16_t, const KindRoleAllowance&) { return 0; }
void remapRolesForQuadrant(int16_t*, int32_t, int16_t) {}
int16_t checkDataSetForKind(Chart*, ChartDataStore*, int16_t) { return 1; }
