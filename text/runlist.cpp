// The plain run list: appending characters and viewing them.
#include "text/runlist.h"

#include <algorithm>

namespace {

int32_t findListRun(const RunList& list, int32_t offset) {
    auto it = std::upper_bound(list.runs.begin(), list.runs.end(), offset,
                               [](int32_t value, const RunListRun& run) { return value < run.start; });
    if (it == list.runs.begin()) return -1;
    const RunListRun& run = *(it - 1);
    if (offset >= run.start + run.length) return -1;
    return static_cast<int32_t>(it - list.runs.begin() - 1);
}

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

FormattedText viewRunListRange(const RunList& list, int32_t from, int32_t to) {
    const int32_t length = static_cast<int32_t>(list.text.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return FormattedText{&list, list.text.data(), length, from, to, &list.baseFormat,
                         static_cast<int32_t>(list.formats.size()), runAt, formatByIndex};
}

FormattedText viewRunList(const RunList& list) {
    return viewRunListRange(list, 0, static_cast<int32_t>(list.text.size()));
}

TextInserter runListInserter(RunList* list) { return TextInserter{list, insertIntoList}; }

int16_t appendRunList(RunList* list, const char* characters, int32_t n, const TextFormat& format) {
    if (n <= 0) return 1;
    if (list->text.size() + static_cast<size_t>(n) > static_cast<size_t>(INT32_MAX)) return 0;
    int32_t index = -1;
    for (size_t i = 0; i < list->formats.size(); ++i)
        if (sameTextFormat(list->formats[i], format)) index = static_cast<int32_t>(i);
    if (index < 0) {
        list->formats.push_back(format);
        index = static_cast<int32_t>(list->formats.size() - 1);
    }
    const int32_t start = static_cast<int32_t>(list->text.size());
    list->text.append(characters, static_cast<size_t>(n));
    if (!list->runs.empty() && list->runs.back().format == index) list->runs.back().length += n;
    else list->runs.push_back(RunListRun{start, n, index});
    return 1;
}

const TextFormat& getRunListFormat(const RunList& list, int32_t offset) {
    const int32_t i = findListRun(list, offset);
    return i < 0 ? list.baseFormat : list.formats[static_cast<size_t>(list.runs[i].format)];
}
