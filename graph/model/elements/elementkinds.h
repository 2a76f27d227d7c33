// The element kinds built so far, installed into the class table.
#pragma once
#include <cstdint>

// Installs the rows of every built kind (after initGraphModule); 1.
int16_t installElementKinds();
