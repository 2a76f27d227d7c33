// The renderers of the chart kinds that are drawn whole, handed to the
// chart layout (chart/layout/chartkinds.h). Kinds whose renderer is not
// built keep an empty slot: such a chart fails with its error bit.
#pragma once

// Installs kChartKindRenderers and the polar grid (PolarGridOps); start-up
// and chartdump call it once.
void installChartKindRenderers();
