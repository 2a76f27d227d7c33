// The extension area of chart records: settings that the fixed layout of the
// record has no room for, written behind the last section. Graph files frame
// each record in a chunk of its own, so a reader that does not know the area
// stops before it and the file goes on at the next chunk. The area is
// written only when one of its settings is set: every other chart keeps the
// record bytes it always had.
//
// Layout: the signature "QEXT" (its first byte is never the high byte of a
// chunk tag), LE32 n, then n bytes of items. An item is a four-character tag,
// LE32 length and that many bytes; a reader skips the items it does not
// know. Item "MTKL" holds the minor tick lists: LE16 count, then per list
// LE16 axis record (0 to 20) and CSTR text.
#pragma once

#include "chart/model/chartfile.h"

// Writes the area when the chart has anything for it. Throws ChartFileError
// when a write fails.
void writeChartExtensions(ChartFileContext& ctx, const Chart& chart);
// Reads the area when the record holds one, and leaves the position where
// it was when the bytes there are no area. A damaged area costs only its own
// settings, never the chart: they keep their defaults (lack of memory for a
// text is reported and that text is left out).
void readChartExtensions(ChartFileContext& ctx, Chart& chart);
