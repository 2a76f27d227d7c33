// Placeholder bodies of the chart data operations while they are built.
#include "chart/model/chartdatacopy.h"
#include "chart/model/chartdatafile.h"
#include "chart/model/linkedtables.h"
#include "chart/model/linkset.h"

int16_t copyTableSelectionToChart(const char*, QplWindow*, QplWindow*, Chart*, int16_t) { return 0; }
int16_t fillDataStoreFromSelection(QplWindow*, Chart*, int16_t, int16_t) { return 0; }
int16_t fillTextStoreFromSelection(QplWindow*, Chart*, int16_t) { return 0; }
int16_t copyColumnValues(QplWindow*, ChartDataStore*, int32_t, int32_t, int32_t, int32_t, int16_t, int16_t) {
    return 0;
}
int16_t setMarkupText(const TextFormat*, char**, const char*) { return 0; }
char* makeCellMarkup(const TableDocument*, int32_t, int32_t, bool* failed) {
    *failed = false;
    return nullptr;
}
int16_t takeTableTitles(Chart*, const TableDocument*) { return 1; }
int16_t setSingleDataLink(ChartDataStore*, int32_t, int32_t, const char*) { return 0; }
int32_t findRoleColumn(const TableDocument*, int16_t, int32_t, int32_t, int32_t, int16_t*) { return -1; }
void freeChartTitles(Chart*) {}
int16_t applyNewChartStyle(Chart*) { return 1; }
void ensureColumnRoles(QplWindow*, int16_t) {}
QplWindow* openLinkedTable(QplWindow*, Chart*, int32_t, int16_t, int16_t* wasOpen) {
    *wasOpen = 0;
    return nullptr;
}
int16_t openLinkedTables(QplWindow*, int16_t) { return 0; }
int16_t chooseLinkedTableFile(std::string&) { return 0; }
bool isNotLinkedName(const char*) { return false; }
const char* defaultTableName() { return ""; }
int16_t refreshChartFromLinks(QplWindow*, Chart*, int16_t) { return 1; }
int16_t refreshChartForRecalc(QplWindow*, Chart*) { return 1; }
void refreshChartsOfTable(TableDocument*) {}
int16_t collectChartLinks(QplWindow*, Chart*, LinkSet*) { return 0; }
void freeLinkSet(LinkSet*) {}
int16_t applyLinkSet(Chart*, LinkSet*) { return 0; }
int16_t removeDataLink(Chart*, int32_t) { return 0; }
int16_t relinkDataSet(QplWindow*, Chart*, LinkSet*, int32_t) { return 0; }
void renumberChartGroups(Chart*, int16_t) {}
int32_t lastChosenUsedLine(const TableDocument*) { return -1; }
int32_t firstChosenUsedLine(const TableDocument*) { return 0; }
TableRange getTableSelectionRange(const TableDocument*, int16_t, int16_t, int16_t) {
    return {-1, -1, -1, -1, -1, 0, 0};
}
int16_t addDataFileToChart(QplWindow*, Chart*, const char*, int16_t) { return 0; }
QplWindow* convertFileToTable(GraphDocument*, const char*, const char*) { return nullptr; }
int16_t assignRolesForChart(Chart*, QplWindow*, int16_t, int16_t) { return 1; }
int16_t roleForQuadrant(int16_t, int16_t, const KindRoleAllowance&) { return 0; }
void remapRolesForQuadrant(int16_t*, int32_t, int16_t) {}
int16_t checkDataSetForKind(Chart*, ChartDataStore*, int16_t) { return 1; }
