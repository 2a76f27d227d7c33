// Names of chart kinds, chosen by kind and subtype.
#include "chart/model/chartkindname.h"

#include <cstring>

#include "framework/base/ownedstring.h"
#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace {

// A row holds for subtypes first..last (0..0: any subtype).
struct KindNameRow {
    int16_t kind;
    int16_t first;
    int16_t last;
    StringId name;
};

namespace names = ids::analysis;

// The ranges of one kind do not overlap, so the order of the rows does not affect the result; a
// subtype outside them has no name.
constexpr KindNameRow kKindNames[] = {
    {chartKindLine, 0, 0, names::kindLine},
    {chartKindBar, 0, 0, names::kindBar},
    {chartKindPie, 0, 0, names::kindPie},
    {chartKindAreaSurface, 1, 4, names::kindArea},
    {chartKindAreaSurface, 5, 8, names::kindScatter3D},
    {chartKindAreaSurface, 9, 12, names::kindContour},
    {chartKindAreaSurface, 13, 14, names::kindColumnSurface},
    {chartKindAreaSurface, 15, 16, names::kindMesh},
    {chartKindTable, 0, 0, names::kindTable},
    {chartKindSpecial, 1, 2, names::kindStar},
    {chartKindSpecial, 3, 3, names::kindBubble},
    {chartKindSpecial, 4, 4, names::kindHingeBoxes},
    {chartKindSpecial, 5, 5, names::kindBarNoBox},
    {chartKindSpecial, 6, 6, names::kindDotPlot},
    {chartKindSpecial, 7, 8, names::kindRange},
    {chartKindSpecial, 9, 9, names::kindTernary},
    {chartKindSpecial, 10, 10, names::kindAxialRose},
    {chartKindSpecial, 11, 11, names::kindNotchedBoxes},
    {chartKindSpecial, 12, 12, names::kindRose},
    {chartKindSpecial, 13, 13, names::kindFftSpectrum},
    {chartKindSpecial, 14, 14, names::kindFourierTransform},
    {chartKindSpecial, 15, 15, names::kindMemSpectrum},
    {chartKindSpecial, 16, 16, names::kindPeriodogram},
    {chartKindProfile, 0, 0, names::kindProfile},
    {chartKindLine3D, 0, 0, names::kindLine3D},
    {chartKindPolar, 0, 0, names::kindPolar},
    {chartKindLine2, 0, 0, names::kindHighLow},
    {chartKindLine3, 0, 0, names::kindLine3},
    {chartKindFileObject, 0, 0, names::kindFileObject},
};

} // namespace

int getChartKindName(const Chart* chart, char* name, int32_t size) {
    for (const KindNameRow& row : kKindNames) {
        if (row.kind != chart->kind) continue;
        // Subtype 7 of chartKindAreaSurface passes over 1..4 and stops at 5..8; subtype 17 matches
        // no row, and name keeps what the caller put there.
        if (row.first != 0 && (chart->subtype < row.first || chart->subtype > row.last)) continue;
        // The size is capped before the cast, since 40000 would become -25536 as int16_t.
        copyResString(row.name, name, static_cast<int16_t>(size > INT16_MAX ? INT16_MAX : size));
        break;
    }
    return 1;
}

int16_t setDefaultChartName(Chart* chart) {
    // An '@' name is made afresh on each call, so it follows a change of kind or subtype.
    if (chart->chartName && chart->chartName[0] != '\0' && chart->chartName[0] != '@') return 1;
    // The rest of the array is zero, so a kind without a name still leaves the valid text "@".
    char name[128] = "@";
    getChartKindName(chart, name + 1, sizeof name - 1);
    return setString(&chart->chartName, name);
}

const char* getShownChartName(const Chart* chart) {
    // The result points into the chart's own string and goes stale when chartName is replaced or
    // freed. "@Bar" gives "Bar"; a null chart gives "".
    const char* name = chart && chart->chartName ? chart->chartName : "";
    return name[0] == '@' ? name + 1 : name;
}
