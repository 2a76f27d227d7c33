// Regions: sets of pixels made of rectangles, for update areas and clipping.
// A Region owns its storage; copies are deep.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/gpi/bounds.h"

namespace gpi {

struct RegionData;

class Region {
public:
    Region();
    explicit Region(const Bounds& b);
    // The union of the rectangles, built in one pass (in any order).
    explicit Region(std::span<const Bounds> rects);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    bool isEmpty() const;
    Bounds extents() const;
    // The rectangles in ascending bottom edge, then ascending left edge.
    std::vector<Bounds> rects() const;
    bool containsPoint(Point p) const;
    // True when some pixel of the rectangle lies in the region.
    bool overlaps(const Bounds& b) const;
    bool equals(const Region& other) const;

    void clear();
    void unite(const Region& other);
    void unite(const Bounds& b);
    void intersect(const Region& other);
    void intersect(const Bounds& b);
    void subtract(const Region& other);
    void subtract(const Bounds& b);
    void translate(int32_t dx, int32_t dy);

    // For the engine's own files only.
    RegionData* data() const { return data_.get(); }

private:
    std::unique_ptr<RegionData> data_;
};

} // namespace gpi
