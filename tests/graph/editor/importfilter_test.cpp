// Which files the graphics import dialog lists under each filter.
#include <gtest/gtest.h>

#include <string>

#include "framework/resources/reslib.h"
#include "graph/editor/importfilter.h"

// Checks acceptGraphicsImportFile against a table of names and filters, with the resource library
// open: filter 0 takes several kinds, an extension in capitals matches too, and the filter numbers
// 10 and -1 accept nothing.
TEST(GraphicsImportFilter, EachFilterListsItsKindsOnly) {
    const std::string lib = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(lib.c_str()), 1);
    const struct {
        const char* name;
        int16_t filter;
        int16_t accepted;
    } cases[] = {
        {"a.qgf", 0, 1}, {"a.QGF", 1, 1},  {"a.mtl", 1, 1},  {"a.gem", 1, 0}, {"a.gem", 4, 1},
        {"a.met", 2, 1}, {"a.wmf", 3, 1},  {"a.wmf", 2, 0},  {"a.bmp", 5, 1}, {"a.tif", 6, 1},
        {"a.txt", 7, 1}, {"a.rtf", 8, 1},  {"a.shp", 9, 1},  {"a.dxf", 0, 1}, {"a.qtf", 0, 0},
        {"a.pcx", 0, 0}, {"a.qgf", 10, 0}, {"a.qgf", -1, 0}, {"..", 9, 1},    {"noext", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptGraphicsImportFile(c.name, c.filter), c.accepted) << c.name << " " << c.filter;
    // Reached even after failed rows, since EXPECT_EQ does not leave the test.
    closeResLib();
}
