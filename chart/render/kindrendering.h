// The renderers of the chart kinds that are drawn whole, handed to the
// chart layout (chart/layout/chartkinds.h). Kinds whose renderer is not
// built keep an empty slot: such a chart fails with its error bit.
#pragma once

// Installs kChartKindRenderers, the polar grid (PolarGridOps) and the
// gridding of scattered data (SurfaceGridOps); start-up
// and chartdump call it once.
void installChartKindRenderers();
