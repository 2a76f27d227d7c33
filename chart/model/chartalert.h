// The one message the chart model shows itself: the lack-of-memory alert.
#pragma once

// Shows ids::graph::outOfMemory through the framework's message boxes.
void alertChartOutOfMemory();
