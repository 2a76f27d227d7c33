// Polynomial fits against the certified NIST StRD results: read the data files,
// fit by SVD and by orthogonal polynomials, count the correct digits (LRE).
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/orthopoly.h"
#include "analysis/svdfit.h"
#include "framework/base/matrix.h"
#include "tests/analysis/testdoubles.h"

using namespace analysis;

namespace {

struct StrdSet {
    // The position in this vector is the power of x, which relies on the file listing B0, B1 and
    // so on in order.
    std::vector<double> certified;   // B0..Bd
    std::vector<double> certifiedSd; // their standard deviations
    double residualSd = 0;
    std::vector<double> x{0.0}, y{0.0}; // 1-based
    int n() const { return static_cast<int>(x.size()) - 1; }
};

// Reads "Bk value sd" lines, the residual standard deviation and the data lines
// (y x) from the line range the header names.
StrdSet readStrd(const std::string& name) {
    std::ifstream in(std::string(QAVO_TESTDATA) + "/nist-strd/" + name + ".dat");
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    StrdSet set;
    int dataFirst = 0, dataLast = 0;
    for (const std::string& l : lines) {
        std::istringstream ls(l);
        std::string word;
        ls >> word;
        if (word == "Data" && l.find("(lines") != std::string::npos) {
            std::sscanf(l.substr(l.find("(lines")).c_str(), "(lines %d to %d)", &dataFirst, &dataLast);
        } else if (word.size() >= 2 && word[0] == 'B' && std::isdigit(static_cast<unsigned char>(word[1]))) {
            double v, sd;
            // A line that starts like a coefficient but lacks either number adds nothing, so the
            // two vectors keep equal lengths.
            if (ls >> v >> sd) {
                set.certified.push_back(v);
                set.certifiedSd.push_back(sd);
            }
        } else if (word == "Standard" && l.find("Deviation") != std::string::npos && set.residualSd == 0 &&
                   !set.certified.empty()) {
            // Such a line counts only after the first coefficient and until a nonzero value has
            // been read, so a table heading with the same words further up is passed over. The
            // string takes the word "Deviation" and leaves the number next in the stream.
            std::string dev;
            ls >> dev >> set.residualSd;
        }
    }
    EXPECT_GT(dataFirst, 0) << name;
    // The header counts lines from 1, the vector from 0.
    for (int i = dataFirst; i <= dataLast && i <= static_cast<int>(lines.size()); ++i) {
        std::istringstream ls(lines[i - 1]);
        double yv, xv;
        if (ls >> yv >> xv) {
            set.y.push_back(yv);
            set.x.push_back(xv);
        }
    }
    return set;
}

// Correct significant digits of x against the certified c, capped at 15. A
// certified zero (an exact fit) is measured against the scale of the data.
double lre(double x, double c, double scale = 0) {
    // The error is relative, so 2.002 against 2 gives 1e-3 and thus 3 digits. With a certified
    // zero there is nothing to divide by, and the caller must pass a positive scale; the default
    // of 0 is for nonzero certified values.
    double err = c != 0 ? std::fabs(x - c) / std::fabs(c) : std::fabs(x) / scale;
    if (err == 0) return 15;
    return std::fmin(15, -std::log10(err));
}

double yScale(const StrdSet& s) {
    double m = 0;
    for (int i = 1; i <= s.n(); ++i) m = std::fmax(m, std::fabs(s.y[i]));
    return m;
}

struct Case {
    const char* name;
    int degree;
};
constexpr Case kCases[] = {{"Norris", 1}, {"Pontius", 2}, {"Wampler1", 5}};

} // namespace

TEST(NistPolynomial, ReadsTheCertifiedValuesAndData) {
    StrdSet s = readStrd("Pontius");
    ASSERT_EQ(s.certified.size(), 3u);
    EXPECT_EQ(s.n(), 40);
    // This comparison is relative, to a few units in the last place. An absolute tolerance such as
    // 1e-12 would accept 0 for a coefficient this small.
    EXPECT_DOUBLE_EQ(s.certified[2], -0.316081871345029E-14);
    EXPECT_DOUBLE_EQ(s.residualSd, 0.205177424076185E-03);
    EXPECT_EQ(readStrd("Norris").n(), 36);
    EXPECT_EQ(readStrd("Wampler1").n(), 21);
}

TEST(NistPolynomial, SvdFitReachesElevenDigits) {
    for (const Case& c : kCases) {
        testdoubles::clear();
        StrdSet s = readStrd(c.name);
        int m = c.degree + 1;
        ASSERT_EQ(static_cast<int>(s.certified.size()), m) << c.name;
        // The matrices as the program makes them: 1-based blocks of allocMatrix.
        auto u = static_cast<double**>(allocMatrix(s.n() + 1, m + 1, sizeof(double)));
        // A fit of m coefficients needs v and the covariance as m by m, while u has a row for each
        // point; the extra row and column are the unused index 0.
        auto v = static_cast<double**>(allocMatrix(m + 1, m + 1, sizeof(double)));
        auto cov = static_cast<double**>(allocMatrix(m + 1, m + 1, sizeof(double)));
        ASSERT_TRUE(u && v && cov);
        std::vector<double> w(m + 1), a(m + 1);
        double chisq = 0;
        int ok = svdFit(s.x.data(), s.y.data(), nullptr, s.n(), a.data(), m, u, v, w.data(), &chisq);
        // The covariance is built from v and w, so u can go now while v has to stay until that
        // call is done.
        freeMatrix(u);
        ASSERT_EQ(ok, 1) << c.name;
        for (int j = 0; j < m; ++j)
            EXPECT_GE(lre(a[j + 1], s.certified[j]), 11) << c.name << " B" << j << " = " << a[j + 1];
        // The points carry no errors, so chisq is the plain residual sum of squares. The m fitted
        // coefficients use up as many degrees of freedom: 40 - 3 = 37 for Pontius.
        double rsd = std::sqrt(chisq / (s.n() - m));
        // An exact fit has a certified 0 here, and the largest |y| serves as the scale: with a
        // largest y of 1000, 11 digits would allow a deviation up to 1e-8.
        EXPECT_GE(lre(rsd, s.residualSd, yScale(s)), 11) << c.name << " residual sd " << rsd;
        // Standard deviations of the estimates: covariance times the residual variance.
        ASSERT_EQ(svdCovariance(v, m, w.data(), cov), 1);
        for (int j = 0; j < m; ++j) {
            // A zero has no relative error, and no scale is passed for these values.
            if (s.certifiedSd[j] == 0) continue;
            double sd = std::sqrt(cov[j + 1][j + 1]) * rsd;
            EXPECT_GE(lre(sd, s.certifiedSd[j]), 9) << c.name << " sd of B" << j;
        }
        freeMatrix(v);
        freeMatrix(cov);
        EXPECT_TRUE(testdoubles::alerts().empty());
    }
}

TEST(NistPolynomial, OrthogonalPolynomialFitReachesElevenDigits) {
    for (const Case& c : kCases) {
        testdoubles::clear();
        StrdSet s = readStrd(c.name);
        int d = c.degree;
        // The results are 0-based here, with b[j] belonging to the power j, unlike the 1-based a
        // of the SVD fit; x and y stay 1-based.
        std::vector<double> work(orthoWorkSize(d)), coef(d + 1), alpha(d + 1), beta(d + 1), b(d + 1);
        ASSERT_EQ(fitOrthogonalPolynomial(d, work.data(), s.n(), s.x.data(), s.y.data(), coef.data(), alpha.data(),
                                          beta.data(), b.data()),
                  1)
            << c.name;
        for (int j = 0; j <= d; ++j) EXPECT_GE(lre(b[j], s.certified[j]), 11) << c.name << " B" << j << " = " << b[j];
        double ss = 0;
        for (int i = 1; i <= s.n(); ++i) {
            // The residuals come from the orthogonal series and not from the power coefficients b,
            // so alpha, beta and coef are tested too. An error in them would raise the residual
            // deviation even if b were right.
            double r = s.y[i] - evalOrthogonalSeries(d, s.x[i], alpha.data(), beta.data(), coef.data());
            ss += r * r;
        }
        double rsd = std::sqrt(ss / (s.n() - d - 1));
        EXPECT_GE(lre(rsd, s.residualSd, yScale(s)), 11) << c.name << " residual sd " << rsd;
        EXPECT_TRUE(testdoubles::alerts().empty());
    }
}
