// The table properties dialog of a table window: the size in use, the
// comment, the marker of missing values, the table font and the colour
// model.
#pragma once
#include <cstdint>

struct QplWindow;

// Command 39. On OK the comment, the marker and its two switches and the
// colour model are stored (the model also becomes the program's current
// one) and the table is marked modified; a marker that does not start with
// a number clears the number switch. A changed font or size is its own
// table edit ("Table font"). 1 when confirmed, 0 otherwise.
int16_t editTableProperties(QplWindow* window);
