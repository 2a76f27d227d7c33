// Text dump of a graph file: its chunks, the named sub-records, the font
// table and every element header, one item per line, so that two dumps
// compare line by line. Independent of the graph file reader: it walks the
// bytes itself and also shows what the reader would refuse.
#pragma once
#include <string>

// Appends the dump of the file's bytes to `out`. 0 when the file is whole,
// 1 when it is damaged (the dump then ends with a line "damaged: ...").
int dumpGraphFile(const std::string& bytes, std::string& out);
