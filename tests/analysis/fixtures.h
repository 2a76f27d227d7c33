// Readers of the reference tables in tests/fixtures/analysis.
#pragma once
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string fixturePath(const std::string& name) { return std::string(QAVO_FIXTURES) + "/analysis/" + name; }

// The lines of a fixture without comment lines.
inline std::vector<std::string> fixtureLines(const std::string& name) {
    std::ifstream in(fixturePath(name));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#') lines.push_back(l);
    return lines;
}

// A named point set with its reference lines ("york ...", "lad ..."), 1-based
// columns.
struct PointSet {
    std::string name;
    std::vector<std::vector<double>> columns; // columns[c][i], i from 1
    std::vector<std::pair<std::string, std::vector<double>>> references;
    const std::vector<double>& reference(const std::string& key) const {
        for (const auto& r : references)
            if (r.first == key) return r.second;
        static const std::vector<double> none;
        return none;
    }
    int n() const { return static_cast<int>(columns[0].size()) - 1; }
};

inline std::vector<PointSet> readPointSets(const std::string& name, int columnCount, int referenceLines) {
    std::vector<std::string> lines = fixtureLines(name);
    std::vector<PointSet> sets;
    size_t at = 0;
    while (at < lines.size()) {
        PointSet s;
        int n = 0;
        std::istringstream(lines[at++]) >> s.name >> n;
        s.columns.assign(columnCount, std::vector<double>{0.0});
        for (int i = 0; i < n; ++i) {
            std::istringstream ls(lines[at++]);
            for (int c = 0; c < columnCount; ++c) {
                double v = 0;
                ls >> v;
                s.columns[c].push_back(v);
            }
        }
        for (int r = 0; r < referenceLines; ++r) {
            std::istringstream ls(lines[at++]);
            std::string key;
            ls >> key;
            std::vector<double> values;
            for (double v; ls >> v;) values.push_back(v);
            s.references.emplace_back(key, values);
        }
        sets.push_back(std::move(s));
    }
    return sets;
}

// Correct significant digits of x against the reference want (the log
// relative error), capped at 16; a zero reference is judged against scale.
inline double correctDigits(double x, double want, double scale = 0) {
    double err = want != 0 ? std::fabs(x - want) / std::fabs(want) : std::fabs(x) / scale;
    if (err == 0) return 16;
    return std::fmin(16, -std::log10(err));
}
