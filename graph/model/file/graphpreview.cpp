// The preview picture of graph files (chunk 1).
#include "graph/model/file/graphfile.h"

int16_t writeGraphPreview(GraphStream*) { return 1; }
