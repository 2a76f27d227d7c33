/*
 * Works out sizes, labels and order for library items as plain computations: nothing is drawn,
 * loaded or kept between calls. The two fit functions turn an image's size into the size to show,
 * one leaving small images alone, the other scaling every non-empty image. The label function
 * depends on the caller's text measurement for every width. Sorting reorders the caller's keys in
 * place, so each key's index still tells which item it came from.
 */
#include "shell/libraries/libraryitemlayout.h"

#include <algorithm>
#include <cmath>

#include "shell/libraries/graphicslibraryindex.h"

namespace {
constexpr int32_t previewBox = 136;
constexpr int32_t previewMaxWidth = 148;
constexpr int32_t labelLimit = 150;
} // namespace

PreviewSize fitLibraryPreview(int32_t width, int32_t height) {
    // The width limit is wider than the fitting box: 148 x 100 stays, while 149 x 100 becomes 136
    // x 91.
    if (height <= previewBox && width <= previewMaxWidth) return {width, height};
    if (width <= 0 || height <= 0) return {0, 0};
    double aspect = static_cast<double>(width) / height;
    if (aspect < 1) return {static_cast<int32_t>(std::lround(previewBox * aspect)), previewBox};
    return {previewBox, static_cast<int32_t>(std::lround(previewBox / aspect))};
}

std::string shortenLibraryLabel(const std::string& name, const std::function<int32_t(const std::string&)>& textWidth) {
    if (textWidth(name) <= labelLimit) return name;
    // Binary search for the longest prefix at most 149 wide keeps long names linear-log.
    size_t lo = 0, hi = name.size();
    // Prefixes of `lo` characters fit and those longer than `hi` do not, which needs widths that
    // never shrink as text grows. Rounding `mid` up keeps the loop from stalling when `hi` is `lo`
    // + 1.
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (textWidth(name.substr(0, mid)) < labelLimit)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::string shortened = name.substr(0, lo);
    shortened.resize(shortened.size() >= 3 ? shortened.size() - 3 : 0);
    return shortened + "...";
}

void sortLibraryItemKeys(std::span<LibraryItemKey> items, int16_t flags) {
    // With both flags set the date decides.
    if (flags & librarySortedByDate)
        std::stable_sort(items.begin(), items.end(),
                         [](const LibraryItemKey& a, const LibraryItemKey& b) { return a.date < b.date; });
    else if (flags & librarySortedByName)
        std::stable_sort(items.begin(), items.end(), [](const LibraryItemKey& a, const LibraryItemKey& b) {
            // Comparing as unsigned puts bytes above 127 after ASCII whether or not plain char is
            // signed.
            return std::lexicographical_compare(
                a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
                [](char l, char r) { return static_cast<unsigned char>(l) < static_cast<unsigned char>(r); });
        });
}

PreviewSize fitSymbolPreview(int32_t width, int32_t height) {
    constexpr int32_t kSide = 146;
    if (width <= 0 || height <= 0) return {};
    // The 64-bit product keeps large sides from overflowing. Small images grow: 10 x 20 becomes 73
    // x 146.
    if (width < height) return {static_cast<int32_t>(int64_t{kSide} * width / height), kSide};
    return {kSide, static_cast<int32_t>(int64_t{kSide} * height / width)};
}
