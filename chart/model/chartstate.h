// The state bits of a chart that follow from its kind and subtype.
#pragma once

#include "chart/model/chart.h"

// Sets the axis-chain bit (0x40000000) and the joined-axes bit (0x8000000) of
// stateFlags from the kind, the subtype and the 3-D kind bit.
void deriveStateFlags(Chart* chart);
