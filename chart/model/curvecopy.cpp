// Copy, assign and release of a curve with its filter, fit and texts.
#include <cstring>

#include "chart/model/chartcopy.h"
#include "chart/model/copycount.h"
#include "framework/base/memory.h"

namespace {

// Forgets the owned pointers of a byte copy, so that its failure cleanup
// never reaches the source's blocks.
void detachCurve(ChartCurve* curve) {
    curve->filter = nullptr;
    curve->fit = nullptr;
    curve->legendText = nullptr;
    curve->curveText = nullptr;
    curve->valueLabels.prefix = nullptr;
    curve->valueLabels.suffix = nullptr;
}

// Copies a fixed-size block flat: any pointer inside it would be shared with the source. The bytes
// are counted only once the allocation has succeeded.
template <typename T>
T* duplicateBlock(const T* source, int32_t* counter) {
    T* copy = static_cast<T*>(allocMem(sizeof(T)));
    if (!copy) return nullptr;
    copyRecord(copy, source);
    countBytes(counter, sizeof(T));
    return copy;
}

// Fills the owned blocks of `copy` (a detached byte copy) from `source`.
int copyCurveBlocks(ChartCurve* copy, const ChartCurve* source, int32_t* counter) {
    // A part the source lacks stays null from detachCurve. On a failed allocation the blocks made
    // so far stay in `copy`, and the caller releases them with freeCurveParts.
    if (source->filter && !(copy->filter = duplicateBlock(source->filter, counter))) return 0;
    if (source->fit && !(copy->fit = duplicateBlock(source->fit, counter))) return 0;
    return cloneString(&copy->legendText, source->legendText, counter) &&
           cloneString(&copy->curveText, source->curveText, counter) &&
           cloneString(&copy->valueLabels.prefix, source->valueLabels.prefix, counter) &&
           cloneString(&copy->valueLabels.suffix, source->valueLabels.suffix, counter);
}

} // namespace

// A null source is a success and gives a null destination. When the allocation fails the
// destination is not written, so a caller that cleans up afterwards must have set it to null
// beforehand, as detachCurve does.
int cloneString(char** destination, const char* source, int32_t* counter) {
    if (!source) {
        *destination = nullptr;
        return 1;
    }
    // The terminator is included: "abc" takes and counts 4 bytes.
    const int64_t bytes = textBytes(source);
    char* copy = static_cast<char*>(allocMem(static_cast<int32_t>(bytes)));
    if (!copy) return 0;
    std::memcpy(copy, source, bytes);
    *destination = copy;
    countBytes(counter, bytes);
    return 1;
}

// With `allocate` 0 the destination is overwritten without releasing what it owned, so it must
// hold no blocks of its own; assignCurve is the way to replace a live curve. After a failure the
// blocks are released, and so is the record if it was allocated here, but bytes already counted
// stay in the counter.
ChartCurve* copyCurve(ChartCurve* destination, const ChartCurve* source, int32_t* counter, int allocate) {
    // Copying a curve onto itself would null its only pointers in detachCurve and lose the blocks.
    if (!allocate && destination == source) return destination;
    if (allocate) {
        destination = static_cast<ChartCurve*>(allocMem(sizeof(ChartCurve)));
        if (!destination) return nullptr;
        countBytes(counter, sizeof(ChartCurve));
    }
    copyRecord(destination, source);
    detachCurve(destination);
    if (copyCurveBlocks(destination, source, counter)) return destination;
    freeCurveParts(destination, allocate);
    return nullptr;
}

// Builds the whole copy in a local record before the destination is touched, so a failed
// allocation leaves the destination as it was. For the same reason source and destination may be
// the same curve.
int assignCurve(ChartCurve* destination, const ChartCurve* source) {
    ChartCurve copy;
    copyRecord(&copy, source);
    detachCurve(&copy);
    if (!copyCurveBlocks(&copy, source, nullptr)) {
        freeCurveParts(&copy, 0);
        return 0;
    }
    freeCurveParts(destination, 0);
    // Ownership of the new blocks passes to the destination with the bytes; the local record must
    // not be released after this.
    copyRecord(destination, &copy);
    return 1;
}

void freeCurveParts(ChartCurve* curve, int freeRecord) {
    freeMem(curve->filter);
    freeMem(curve->fit);
    freeMem(curve->legendText);
    freeMem(curve->curveText);
    freeMem(curve->valueLabels.prefix);
    freeMem(curve->valueLabels.suffix);
    // With the pointers null, a second release of a kept record finds nothing left to free.
    detachCurve(curve);
    curve->hasFit = 0;
    if (freeRecord) freeMem(curve);
}
