// The one message the chart model shows itself: the lack-of-memory alert.
#pragma once

// Shows alert 0x15370001 through the framework's message boxes.
void alertChartOutOfMemory();
