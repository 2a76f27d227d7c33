// Stand-in for the reader of legacy chart records (versions 12 to 37) until
// it is built: such a record fails like a damaged one.
#include "chart/model/chartfile.h"

int readChartData(Chart*, int16_t, StreamFile*, DynArray*) { return 0; }
