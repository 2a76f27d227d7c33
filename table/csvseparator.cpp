// Finding the separator of a CSV file from its first lines.
#include "table/csvseparator.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lines and bytes looked at.
constexpr int kSampleLines = 20;
constexpr size_t kSampleBytes = 64 * 1024;
constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};

// How often each candidate occurs in the line outside double quotes.
std::array<int, kCandidates.size()> countOutsideQuotes(const std::string& line) {
    std::array<int, kCandidates.size()> counts{};
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        for (size_t k = 0; k < kCandidates.size(); ++k)
            if (c == kCandidates[k]) ++counts[k];
    }
    return counts;
}

} // namespace

char findCsvSeparator(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 0;
    std::string sample(kSampleBytes, '\0');
    sample.resize(std::fread(sample.data(), 1, sample.size(), file));
    std::fclose(file);
    // The sample's whole lines (a line cut by the sample's end only when it
    // is the first), empty lines left out.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < sample.size() && static_cast<int>(lines.size()) < kSampleLines) {
        size_t end = sample.find('\n', start);
        if (end == std::string::npos) {
            if (!lines.empty() && sample.size() == kSampleBytes) break;
            end = sample.size();
        }
        std::string line = sample.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.empty()) return 0;
    // A candidate scores the lines it splits into as many fields as the
    // first line; the best score wins, ties going to the more frequent.
    char best = 0;
    int bestScore = 0, bestTotal = 0;
    const auto first = countOutsideQuotes(lines[0]);
    std::vector<std::array<int, kCandidates.size()>> counts;
    for (const std::string& line : lines) counts.push_back(countOutsideQuotes(line));
    for (size_t k = 0; k < kCandidates.size(); ++k) {
        if (first[k] == 0) continue;
        int score = 0, total = 0;
        for (const auto& c : counts) {
            if (c[k] == first[k]) ++score;
            total += c[k];
        }
        if (score > bestScore || (score == bestScore && total > bestTotal)) {
            best = kCandidates[k];
            bestScore = score;
            bestTotal = total;
        }
    }
    return best;
}
