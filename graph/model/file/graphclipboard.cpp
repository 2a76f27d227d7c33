// The internal clipboard's lists.
#include "graph/model/file/graphclipboard.h"

DynArray clipboardCharts{};
RecordList* clipboardElements = nullptr;
