// Copy, assign and release of an axis with its tick values, texts and
// drawn-item lists.
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/copycount.h"
#include "framework/base/memory.h"
#include "graph/model/recordlist.h"

namespace {

// Fills the owned blocks of `copy` (an axis whose pointers are cleared) from
// `source`; the drawn-item lists stay empty.
int copyAxisBlocks(ChartAxis* copy, const ChartAxis* source, int32_t* counter) {
    // Each step stops at the first failed allocation and returns 0, leaving the blocks copied so
    // far in `copy`. The caller releases them with freeAxisParts, which works on a half-filled
    // axis only because the pointers were cleared beforehand.
    for (int k = 0; k < 2; ++k) {
        if (!copyValueList(&copy->tickSets[k].values, &source->tickSets[k].values, counter)) return 0;
    }
    for (int k = 0; k < 3; ++k) {
        if (!cloneString(&copy->marks[k].text, source->marks[k].text, counter)) return 0;
    }
    return cloneString(&copy->labels2.prefix, source->labels2.prefix, counter) &&
           cloneString(&copy->labels2.suffix, source->labels2.suffix, counter) &&
           cloneString(&copy->labels.prefix, source->labels.prefix, counter) &&
           cloneString(&copy->labels.suffix, source->labels.suffix, counter) &&
           cloneString(&copy->titleText, source->titleText, counter) &&
           cloneString(&copy->tickListText, source->tickListText, counter) &&
           cloneString(&copy->backgroundText, source->backgroundText, counter) &&
           cloneString(&copy->extraText, source->extraText, counter);
}

} // namespace

// Drops the pointers without freeing what they address. After a plain record copy the blocks still
// belong to the source, so freeing here would destroy the source's texts.
ChartAxis* clearAxisPointers(ChartAxis* axis) {
    for (AxisTickSet& set : axis->tickSets) {
        set.values.count = 0;
        set.values.values = nullptr;
    }
    for (AxisMark& mark : axis->marks) mark.text = nullptr;
    axis->labels.prefix = axis->labels.suffix = nullptr;
    axis->labels2.prefix = axis->labels2.suffix = nullptr;
    axis->titleText = nullptr;
    axis->tickListText = nullptr;
    axis->drawnItems = axis->drawnItems2 = nullptr;
    axis->backgroundText = nullptr;
    axis->extraText = nullptr;
    return axis;
}

// Writes over the destination's pointer without releasing an earlier block, so the destination
// must own no values. A count of 0 or below, or a null array, gives an empty list and counts as
// success. On failure the destination is left as it was.
int copyValueList(ValueList* destination, const ValueList* source, int32_t* counter) {
    if (source->count <= 0 || !source->values) {
        destination->count = 0;
        destination->values = nullptr;
        return 1;
    }
    // The count is an int16_t, so the largest size is 32767 * 8 = 262136 bytes and the cast to
    // int32_t loses nothing.
    const int64_t bytes = static_cast<int64_t>(source->count) * sizeof(double);
    double* values = static_cast<double*>(allocMem(static_cast<int32_t>(bytes)));
    if (!values) return 0;
    std::memcpy(values, source->values, bytes);
    countBytes(counter, bytes);
    destination->count = source->count;
    destination->values = values;
    return 1;
}

// With `allocate` the passed destination is ignored and a new record made. Without it the
// destination's old pointers are overwritten unfreed, so use assignAxis for an axis that already
// owns blocks.
ChartAxis* copyAxis(ChartAxis* destination, const ChartAxis* source, int32_t* counter, int allocate) {
    // Copying an axis onto itself must stop here, as clearAxisPointers would otherwise drop the
    // only pointers to its own blocks.
    if (!allocate && destination == source) return destination;
    if (allocate) {
        destination = static_cast<ChartAxis*>(allocMem(sizeof(ChartAxis)));
        if (!destination) return nullptr;
        countBytes(counter, sizeof(ChartAxis));
    }
    copyRecord(destination, source);
    clearAxisPointers(destination);
    if (copyAxisBlocks(destination, source, counter)) return destination;
    freeAxisParts(destination, allocate);
    return nullptr;
}

// Builds the full copy in a local record first, so running out of memory leaves the destination
// unchanged. The source may even be the destination, since its blocks are read before any are
// released.
int assignAxis(ChartAxis* destination, const ChartAxis* source) {
    ChartAxis copy;
    copyRecord(&copy, source);
    clearAxisPointers(&copy);
    if (!copyAxisBlocks(&copy, source, nullptr)) {
        freeAxisParts(&copy, 0);
        return 0;
    }
    // The destination's drawn items are work of its last drawing; they go
    // with its other blocks, as the copy never carries drawn items.
    freeAxisParts(destination, 0);
    // Hands the blocks of the local copy to the destination. They must not be freed through `copy`
    // afterwards.
    copyRecord(destination, &copy);
    return 1;
}

void freeAxisParts(ChartAxis* axis, int freeRecord) {
    freeMem(axis->titleText);
    for (AxisMark& mark : axis->marks) freeMem(mark.text);
    freeMem(axis->labels.prefix);
    freeMem(axis->labels.suffix);
    freeMem(axis->labels2.prefix);
    freeMem(axis->labels2.suffix);
    for (AxisTickSet& set : axis->tickSets) freeMem(set.values.values);
    freeMem(axis->tickListText);
    freeRecordList(axis->drawnItems);
    freeRecordList(axis->drawnItems2);
    freeMem(axis->backgroundText);
    freeMem(axis->extraText);
    // With the pointers cleared, a record that is kept can be filled or released again without a
    // double free. This must come before the record itself is freed.
    clearAxisPointers(axis);
    if (freeRecord) freeMem(axis);
}
