// The plain run list: appending characters and viewing them.
#include "text/runlist.h"

#include <algorithm>
#include <new>

namespace {

// The search finds the first run starting after the offset and steps back one. With runs 0 to 5
// and 5 to 9, offset 5 gives index 1. Negative offsets and empty lists give -1.
int32_t findListRun(const RunList& list, int32_t offset) {
    auto it = std::upper_bound(list.runs.begin(), list.runs.end(), offset,
                               [](int32_t value, const RunListRun& run) { return value < run.start; });
    if (it == list.runs.begin()) return -1;
    const RunListRun& run = *(it - 1);
    // Only the last run can fail this test, since runs are contiguous: offset 9 in that example
    // lies past the text.
    if (offset >= run.start + run.length) return -1;
    return static_cast<int32_t>(it - list.runs.begin() - 1);
}

// `runEnd` is written only when a run is found; on -1 it keeps its old value.
int32_t runAt(const void* owner, int32_t offset, int32_t* runEnd) {
    const RunList& list = *static_cast<const RunList*>(owner);
    const int32_t i = findListRun(list, offset);
    if (i < 0) return -1;
    *runEnd = list.runs[i].start + list.runs[i].length;
    return list.runs[i].format;
}

const TextFormat* formatByIndex(const void* owner, int32_t index) {
    return &static_cast<const RunList*>(owner)->formats[static_cast<size_t>(index)];
}

int16_t insertIntoList(void* owner, const char* characters, int32_t n, const TextFormat* format) {
    return appendRunList(static_cast<RunList*>(owner), characters, n, *format);
}

} // namespace

// `from` is clamped first because it is the lower bound for `to`, so a reversed range becomes
// empty. The view points into the list, which must outlive it, and an append may move the text it
// refers to.
FormattedText viewRunListRange(const RunList& list, int32_t from, int32_t to) {
    const int32_t length = static_cast<int32_t>(list.text.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return FormattedText{
        &list, list.text.data(), length, from, to, &list.baseFormat, static_cast<int32_t>(list.formats.size()),
        runAt, formatByIndex};
}

FormattedText viewRunList(const RunList& list) {
    return viewRunListRange(list, 0, static_cast<int32_t>(list.text.size()));
}

TextInserter runListInserter(RunList* list) { return TextInserter{list, insertIntoList}; }

int16_t appendRunList(RunList* list, const char* characters, int32_t n, const TextFormat& format) {
    if (n <= 0) return 1;
    // Offsets and lengths are kept as int32_t, so the text must not outgrow that type.
    if (list->text.size() + static_cast<size_t>(n) > static_cast<size_t>(INT32_MAX)) return 0;
    try {
        int32_t index = -1;
        // Text often continues in the last format, and this comparison then saves the hash and the
        // lookup.
        if (!list->runs.empty() && sameTextFormat(list->formats[list->runs.back().format], format)) {
            index = list->runs.back().format;
        } else {
            const uint64_t hash = hashTextFormat(format);
            // Different formats can share a hash, so each candidate is compared in full before its
            // index is taken.
            auto [from, to] = list->formatIndex.equal_range(hash);
            for (auto it = from; it != to && index < 0; ++it)
                if (sameTextFormat(list->formats[static_cast<size_t>(it->second)], format)) index = it->second;
            if (index < 0) {
                index = static_cast<int32_t>(list->formats.size());
                list->formats.push_back(format);
                list->formatIndex.emplace(hash, index);
            }
        }
        // The run first, so that text and runs never disagree.
        const int32_t start = static_cast<int32_t>(list->text.size());
        const bool fresh = list->runs.empty() || list->runs.back().format != index;
        // The new run has length 0 until the text is in. If the append throws, it is removed
        // again, so no empty run remains.
        if (fresh) list->runs.push_back(RunListRun{start, 0, index});
        try {
            list->text.append(characters, static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            if (fresh) list->runs.pop_back();
            throw;
        }
        list->runs.back().length += n;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// The result refers into the list, so an append that grows the formats can invalidate it.
const TextFormat& getRunListFormat(const RunList& list, int32_t offset) {
    const int32_t i = findListRun(list, offset);
    return i < 0 ? list.baseFormat : list.formats[static_cast<size_t>(list.runs[i].format)];
}
