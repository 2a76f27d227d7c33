// Keeps an axis record for the duration of one drawing pass that changes it
// for its own purposes, and puts it back on every way out.
#pragma once
#include <algorithm>
#include <cstdint>

#include "chart/model/chart.h"

// Which parts of the record come back. The flag word comes back through
// the masks of the constructor; the origin and the far corner always do.
namespace axisrecord {
// The grid switches of both tick sets, the mark kinds, the title and the
// label switches.
inline constexpr uint32_t switches = 0x01;
// The placement and the limits.
inline constexpr uint32_t limits = 0x02;
} // namespace axisrecord

class AxisRecordGuard {
public:
    // On the way out the flag word takes the bits of `restoredFlags` as they
    // came in and keeps its other bits as the pass left them; the bits of
    // `clearedFlags` are then cleared.
    AxisRecordGuard(ChartAxis* axis, double* farCorner, uint32_t parts, uint32_t restoredFlags = ~0u,
                    uint32_t clearedFlags = 0)
        : axis_(axis), farCorner_(farCorner), parts_(parts), restoredFlags_(restoredFlags), clearedFlags_(clearedFlags),
          flags_(axis->flags), origin_{axis->originX, axis->originY, axis->offset}, placement_(axis->placement),
          minimum_(axis->minimum),
          maximum_(axis->maximum), gridFlags_{axis->tickSets[0].flags, axis->tickSets[1].flags},
          markers_{axis->marks[0].kind, axis->marks[1].kind, axis->marks[2].kind},
          title_(axis->titleText), labelFlags_{axis->labels.style.flags, axis->labels2.style.flags} {
        if (farCorner) std::copy(farCorner, farCorner + 3, corner_);
    }
    AxisRecordGuard(const AxisRecordGuard&) = delete;
    AxisRecordGuard& operator=(const AxisRecordGuard&) = delete;
    ~AxisRecordGuard() {
        axis_->flags = ((flags_ & restoredFlags_) | (axis_->flags & ~restoredFlags_)) & ~clearedFlags_;
        axis_->originX = origin_[0];
        axis_->originY = origin_[1];
        axis_->offset = origin_[2];
        if (farCorner_) std::copy(corner_, corner_ + 3, farCorner_);
        if (parts_ & axisrecord::limits) {
            axis_->placement = placement_;
            axis_->minimum = minimum_;
            axis_->maximum = maximum_;
        }
        if (parts_ & axisrecord::switches) {
            for (int k = 0; k < 2; ++k) axis_->tickSets[k].flags = gridFlags_[k];
            for (int k = 0; k < 3; ++k) axis_->marks[k].kind = markers_[k];
            axis_->titleText = title_;
            axis_->labels.style.flags = labelFlags_[0];
            axis_->labels2.style.flags = labelFlags_[1];
        }
    }
    // The flags as they came, for the steps that read them.
    uint32_t entryFlags() const { return flags_; }

private:
    ChartAxis* axis_;
    double* farCorner_;
    uint32_t parts_;
    uint32_t restoredFlags_;
    uint32_t clearedFlags_;
    uint32_t flags_;
    double origin_[3];
    double corner_[3] = {0, 0, 0};
    int16_t placement_;
    double minimum_, maximum_;
    uint16_t gridFlags_[2];
    int16_t markers_[3];
    char* title_;
    int16_t labelFlags_[2];
};
