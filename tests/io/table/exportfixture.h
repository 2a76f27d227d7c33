// What the tests of the table export share: tables filled from rows of
// texts, and the country settings of the C locale or of a comma-decimal one
// (de_DE, compiled once into a directory of the test program's own).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/national.h"
#include "table/tablecells.h"
#include "table/tabledocument.h"

// Puts the texts (markup) into the table, row l at line l, from column 0.
inline void fillTable(TableDocument* doc, const std::vector<std::vector<std::string>>& rows) {
    for (size_t l = 0; l < rows.size(); ++l)
        for (size_t c = 0; c < rows[l].size(); ++c)
            putCellText(doc, static_cast<int32_t>(l), static_cast<int32_t>(c), rows[l][c].c_str(),
                        static_cast<int32_t>(rows[l][c].size()));
}

// The C locale (list separator ',', decimal '.') or de_DE (';' and ',').
inline void useCommaDecimal(bool comma) {
    static std::string localeDir;
    if (comma && localeDir.empty()) {
        localeDir = ::testing::TempDir() + "qavo-export-locales-" + std::to_string(::getpid());
        std::filesystem::create_directories(localeDir);
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + localeDir + "/de_DE.UTF-8' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef failed (package locales)";
    }
    if (comma) setenv("LOCPATH", localeDir.c_str(), 1);
    setenv("LC_ALL", comma ? "de_DE.UTF-8" : "C", 1);
    refreshNationalSettings();
    char decimal[2] = {};
    queryNationalSeparator(national::decimalSeparator, decimal);
    ASSERT_EQ(decimal[0], comma ? ',' : '.');
}
