// Where the chart layout measures a chart's texts and finds its page: the
// graph window that shows the chart.
#pragma once

struct ChartTextOps;

// The table the program installs into the chart layout.
const ChartTextOps* programChartTextOps();
