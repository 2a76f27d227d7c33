// The README's list of the QR_ functions is the function table's: every
// function a macro can call, once, with its arguments in order and what it
// returns, as tools/macroreference.py writes it from the table.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automation/rexxhandlers.h"

namespace macroreference_test {

namespace {

std::vector<std::string> readmeList() {
    std::ifstream in(std::string(QAVO_FIXTURES) + "/../../README.md");
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<!-- The QR_ functions:", 0) == 0) {
            inside = true;
        } else if (line.rfind("<!-- End of the QR_ functions", 0) == 0) {
            inside = false;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

TEST(MacroReference, TheReadmeListsEveryFunctionOfTheTableWithItsArgumentsAndResult) {
    const RexxFunctionTable& table = qavoRexxFunctions();
    std::vector<std::string> expected;
    std::set<std::string> seen;
    for (int16_t i = 0; i < table.count; ++i) {
        const RexxFunctionEntry& row = table.rows[i];
        // A name registered twice is one function.
        if (!seen.insert(row.name).second) continue;
        EXPECT_STRNE(row.returns, "") << row.name << " says nothing of what it returns";
        // The window argument counts among the arguments of the table.
        if (row.maxArgs > 0) EXPECT_STRNE(row.arguments, "") << row.name << " names no arguments";
        std::ostringstream line;
        line << "- `" << row.name << "(" << row.arguments << ")`: " << row.returns;
        expected.push_back(line.str());
    }
    EXPECT_EQ(readmeList(), expected) << "run tools/macroreference.py";
}

} // namespace macroreference_test
