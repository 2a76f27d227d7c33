// The value of a compiled model formula for the fitted-curve evaluators.
#include <gtest/gtest.h>

#include <cerrno>

#include "analysis/orthopoly.h"
#include "resources/stringids.h"
#include "table/formulacode.h"

TEST(EvaluateFormulaAt, ValueOrZeroWithErrorNumberOne) {
    FormulaCodeHolder holder;
    int16_t error = 0;
    ASSERT_TRUE(compileFormula("a+b/(x-1)", &holder.code, &error, 1));
    // Parameters start at index 1: a = 2 and b = 6, so x = 4 gives 2 + 6/3 = 4.
    const double parameters[3] = {0, 2, 6};
    int32_t errorId = -5;
    errno = 0;
    EXPECT_DOUBLE_EQ(analysis::evaluateFormulaAt(&holder.code, parameters, 4, &errorId), 4);
    EXPECT_EQ(errno, 0);
    // At x = 1 the divisor is 0. Since 0 is also a valid result, only errno tells a failure from a
    // value.
    EXPECT_EQ(analysis::evaluateFormulaAt(&holder.code, parameters, 1, &errorId), 0);
    EXPECT_EQ(errno, 1);
    EXPECT_EQ(static_cast<uint32_t>(errorId), ids::table::divisionByZero);

    FormulaCodeHolder domain;
    ASSERT_TRUE(compileFormula("SQRT(x)", &domain.code, &error, 1));
    // errno still holds 1 from the failed division, so it is reset to make the next check
    // meaningful.
    errno = 0;
    EXPECT_EQ(analysis::evaluateFormulaAt(&domain.code, parameters, -1, &errorId), 0);
    EXPECT_EQ(errno, 1);
    EXPECT_EQ(static_cast<uint32_t>(errorId), ids::table::sqrtOfNegative);
}
