// Regions on pixman's 32-bit regions.
#include "platform/gpi/region.h"

#include "platform/gpi/region_data.h"

namespace gpi {

namespace {

// Wraps pixman's 32-bit regions as value objects that hold a set of pixels as rectangles. Boxes go
// in and out with bottom and top in the place of pixman's y1 and y2, so the set is kept bottom-up
// and pixman needs no flip. Constructors other than the move start from an initialised empty
// region, and the operations then change it in place. A moved-from object has no storage: it may
// be destroyed or assigned to, but its other methods must not be called before that.
pixman_box32_t toBox(const Bounds& b) { return {b.left, b.bottom, b.right, b.top}; }

Bounds toBounds(const pixman_box32_t& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// unique_ptr frees only the struct; what pixman allocated inside it is released by ~Region, so
// each initialised region needs exactly one fini.
std::unique_ptr<RegionData> makeData() {
    auto d = std::make_unique<RegionData>();
    pixman_region32_init(&d->r);
    return d;
}

} // namespace

Region::Region() : data_(makeData()) {}

Region::Region(const Bounds& b) : data_(makeData()) {
    if (!gpi::isEmpty(b))
        pixman_region32_init_rect(&data_->r, b.left, b.bottom, static_cast<unsigned>(b.right - b.left),
                                  static_cast<unsigned>(b.top - b.bottom));
}

Region::Region(std::span<const Bounds> rects) : data_(makeData()) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const Bounds& b : rects)
        if (!gpi::isEmpty(b)) boxes.push_back(toBox(b));
    if (!boxes.empty()) {
        // makeData has already initialised the region, so it is released before being initialised
        // a second time from the boxes. With no box left the empty region stays.
        pixman_region32_fini(&data_->r);
        pixman_region32_init_rects(&data_->r, boxes.data(), static_cast<int>(boxes.size()));
    }
}

Region::Region(const Region& other) : data_(makeData()) { pixman_region32_copy(&data_->r, &other.data_->r); }

Region::Region(Region&& other) noexcept : data_(std::move(other.data_)) {}

Region& Region::operator=(const Region& other) {
    if (this != &other) {
        // Gives a moved-from target new storage before the copy.
        if (!data_) data_ = makeData();
        pixman_region32_copy(&data_->r, &other.data_->r);
    }
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    // The old storage goes to `other`, whose destructor releases it.
    std::swap(data_, other.data_);
    return *this;
}

Region::~Region() {
    // Storage is null after a move, for instance in the temporary that std::swap uses.
    if (data_) pixman_region32_fini(&data_->r);
}

bool Region::isEmpty() const { return !pixman_region32_not_empty(&data_->r); }

Bounds Region::extents() const {
    if (isEmpty()) return {};
    return toBounds(*pixman_region32_extents(&data_->r));
}

std::vector<Bounds> Region::rects() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&data_->r, &n);
    std::vector<Bounds> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(toBounds(boxes[i]));
    return out;
}

bool Region::containsPoint(Point p) const { return pixman_region32_contains_point(&data_->r, p.x, p.y, nullptr); }

bool Region::overlaps(const Bounds& b) const {
    if (gpi::isEmpty(b)) return false;
    pixman_box32_t box = toBox(b);
    // pixman answers out, in or partly in; both of the latter count as overlap.
    return pixman_region32_contains_rectangle(&data_->r, &box) != PIXMAN_REGION_OUT;
}

bool Region::equals(const Region& other) const { return pixman_region32_equal(&data_->r, &other.data_->r); }

void Region::clear() { pixman_region32_clear(&data_->r); }

void Region::unite(const Region& other) { pixman_region32_union(&data_->r, &data_->r, &other.data_->r); }

void Region::unite(const Bounds& b) {
    if (gpi::isEmpty(b)) return;
    pixman_region32_union_rect(&data_->r, &data_->r, b.left, b.bottom, static_cast<unsigned>(b.right - b.left),
                               static_cast<unsigned>(b.top - b.bottom));
}

void Region::intersect(const Region& other) { pixman_region32_intersect(&data_->r, &data_->r, &other.data_->r); }

void Region::intersect(const Bounds& b) {
    if (gpi::isEmpty(b)) {
        // Nothing lies inside an empty box, so the result is empty, whereas unite and subtract
        // leave the region alone in that case.
        clear();
        return;
    }
    pixman_region32_intersect_rect(&data_->r, &data_->r, b.left, b.bottom, static_cast<unsigned>(b.right - b.left),
                                   static_cast<unsigned>(b.top - b.bottom));
}

void Region::subtract(const Region& other) { pixman_region32_subtract(&data_->r, &data_->r, &other.data_->r); }

void Region::subtract(const Bounds& b) {
    if (gpi::isEmpty(b)) return;
    // Goes through a temporary region, as pixman offers rectangle forms for union and intersection
    // but not for subtraction.
    Region tmp(b);
    subtract(tmp);
}

void Region::translate(int32_t dx, int32_t dy) { pixman_region32_translate(&data_->r, dx, dy); }

} // namespace gpi
