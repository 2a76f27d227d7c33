// Where the screen driver is handed to the driver table.
#include "graphics/screendriver.h"

const VgcDriver* screenVgcDriver = nullptr;
