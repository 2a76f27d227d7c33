// Markup on any bytes. What the reader makes of it is written as
// self-contained markup; markup as the writer writes it reads back to the
// same characters in the same runs with the same formats, and writes the
// same markup again. (Input may hold loose forms that the writer never
// writes, "/s" with another letter for one, which the first writing
// settles.) The first reading keeps every character the input holds.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_fonts.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/markuptext.h"
#include "text/runlist.h"

namespace {

int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

void read(const char* data, size_t size, RunList* list) {
    list->baseFormat = fuzz::baseFormat();
    TextInserter in = runListInserter(list);
    bool inserted = false;
    fuzz::check(readMarkupText(data, static_cast<int32_t>(size), list->baseFormat, 0, &in, &inserted) == 1,
                "markup could not be read into a run list");
    fuzz::check(inserted == !list->text.empty(), "the reader tells wrongly whether it inserted");
}

std::string write(const RunList& list) {
    std::string out;
    fuzz::check(writeMarkupText(viewRunList(list), &out, appendToString, nullptr, false) == 1,
                "a text read from markup cannot be written");
    return out;
}

bool sameRuns(const RunList& a, const RunList& b) {
    if (a.text != b.text || a.runs.size() != b.runs.size()) return false;
    for (size_t i = 0; i < a.runs.size(); ++i) {
        if (a.runs[i].start != b.runs[i].start || a.runs[i].length != b.runs[i].length) return false;
        if (!sameShortFormat(a.formats[static_cast<size_t>(a.runs[i].format)],
                             b.formats[static_cast<size_t>(b.runs[i].format)]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), fuzz::installFonts(), true);
    (void)ready;
    if (size > 1 << 20) return 0;
    RunList first;
    read(reinterpret_cast<const char*>(data), size, &first);
    const std::string written = write(first);
    RunList second;
    read(written.data(), written.size(), &second);
    fuzz::check(second.text == first.text, "markup written and read back gives other characters");
    const std::string rewritten = write(second);
    RunList third;
    read(rewritten.data(), rewritten.size(), &third);
    fuzz::check(sameRuns(second, third), "written markup read back gives other characters, runs or formats");
    fuzz::check(write(third) == rewritten, "written markup read back writes other markup");
    return 0;
}
