// The pixman storage behind a Region; seen only inside platform/gpi.
#pragma once
#include <pixman.h>

namespace gpi {

struct RegionData {
    pixman_region32_t r;
};

} // namespace gpi
