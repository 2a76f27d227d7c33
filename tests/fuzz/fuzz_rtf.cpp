// The RTF reader on any bytes. What it reads is written as RTF and read
// again: the same characters come back, and the second reading writes the
// same document as the first (the conversions of sizes and measures settle
// after one pass). Runs are never empty and cover the text.
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_fonts.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/rtfreader.h"
#include "text/rtfwriter.h"
#include "text/runlist.h"

namespace {

int16_t appendToString(void* context, char c) {
    static_cast<std::string*>(context)->push_back(c);
    return 1;
}

int16_t read(const char* data, size_t size, RunList* list) {
    list->baseFormat = fuzz::baseFormat();
    TextSource source{data, static_cast<int32_t>(size), 0};
    TextInserter in = runListInserter(list);
    return readRtf(textCharSource, &source, &in, nullptr);
}

std::string write(const RunList& list) {
    std::string out;
    fuzz::check(writeRtfText(viewRunList(list), &out, appendToString, 0) == 1,
                "a text read from RTF cannot be written");
    return out;
}

void checkRuns(const RunList& list) {
    int32_t at = 0;
    for (const RunListRun& run : list.runs) {
        fuzz::check(run.start == at && run.length > 0, "runs leave a gap or are empty");
        fuzz::check(run.format >= 0 && static_cast<size_t>(run.format) < list.formats.size(), "a run has no format");
        at += run.length;
    }
    fuzz::check(static_cast<size_t>(at) == list.text.size(), "runs do not cover the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz::silenceAlerts(), fuzz::installFonts(), true);
    (void)ready;
    if (size > 1 << 20) return 0;
    RunList first;
    read(reinterpret_cast<const char*>(data), size, &first);
    checkRuns(first);
    const std::string written = write(first);
    RunList second;
    fuzz::check(read(written.data(), written.size(), &second) == kRtfOk, "written RTF does not read back");
    checkRuns(second);
    fuzz::check(second.text == first.text, "written RTF reads back as other characters");
    fuzz::check(write(second) == written, "RTF read back writes another document");
    return 0;
}
