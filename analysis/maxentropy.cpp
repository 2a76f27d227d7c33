// Burg's maximum-entropy method, its spectrum and its prediction.
#include "analysis/maxentropy.h"

#include <cmath>
#include <new>
#include <vector>

namespace analysis {

int burgCoefficients(const double* values, int n, int m, double* meanSquare, double* d) {
    if (n < 1 || m < 0) return 0;
    std::vector<double> wk1, wk2, wkm;
    try {
        wk1.assign(n + 1, 0.0);
        wk2.assign(n + 1, 0.0);
        wkm.assign(m + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    double p = 0.0;
    for (int j = 1; j <= n; ++j) p += values[j] * values[j];
    double xms = p / n;
    std::vector<double> coef(m + 1, 0.0);
    if (n > 1) {
        // wk1 holds the forward and wk2 the backward prediction errors, stored one sample apart so
        // that index j pairs neighbours: values 1, 2, 3 give wk1 = 1, 2 and wk2 = 2, 3.
        wk1[1] = values[1];
        wk2[n - 1] = values[n];
        for (int j = 2; j <= n - 1; ++j) {
            wk1[j] = values[j];
            wk2[j - 1] = values[j];
        }
    }
    for (int k = 1; k <= m && k < n; ++k) {
        double num = 0.0, denom = 0.0;
        for (int j = 1; j <= n - k; ++j) {
            num += wk1[j] * wk2[j];
            denom += wk1[j] * wk1[j] + wk2[j] * wk2[j];
        }
        // Errors that vanish leave nothing to reflect: the model is complete.
        if (denom == 0.0) break;
        // For 1, 2, 3 the first coefficient is 2·8/18 = 0.889. As 2ab ≤ a² + b², its size stays
        // within 1 up to rounding, so the factor below does not raise xms.
        coef[k] = 2.0 * num / denom;
        xms *= 1.0 - coef[k] * coef[k];
        // wkm still holds the coefficients of order k - 1; reading coef instead would mix in
        // entries already updated.
        for (int i = 1; i <= k - 1; ++i) coef[i] = wkm[i] - coef[k] * wkm[k - i];
        if (k == m) break;
        for (int i = 1; i <= k; ++i) wkm[i] = coef[i];
        // j must ascend: wk2[j] needs wk1[j + 1] and wk2[j + 1] as they were before this update.
        for (int j = 1; j <= n - k - 1; ++j) {
            wk1[j] -= wkm[k] * wk2[j];
            wk2[j] = wk2[j + 1] - wkm[k] * wk1[j + 1];
        }
    }
    for (int i = 1; i <= m; ++i) d[i] = coef[i];
    *meanSquare = xms;
    return 1;
}

double memSpectrum(double fdt, const double* d, int m, double meanSquare) {
    double theta = 2.0 * M_PI * fdt;
    double wpr = std::cos(theta), wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    double sumr = 1.0, sumi = 0.0;
    for (int i = 1; i <= m; ++i) {
        double wtemp = wr;
        // Turns (wr, wi) by theta, giving cos and sin of i·theta by recurrence; wi needs the old
        // wr, kept in wtemp.
        wr = wr * wpr - wi * wpi;
        wi = wi * wpr + wtemp * wpi;
        sumr -= d[i] * wr;
        sumi -= d[i] * wi;
    }
    return meanSquare / (sumr * sumr + sumi * sumi);
}

int predictValues(const double* values, int n, const double* d, int m, double* future, int count) {
    if (count < 1) return 1;
    std::vector<double> reg;
    try {
        reg.assign(m + 1, 0.0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // reg[1] is the newest sample; places before values[1] count as 0 when m exceeds n.
    for (int j = 1; j <= m; ++j) reg[j] = n + 1 - j >= 1 ? values[n + 1 - j] : 0.0;
    for (int j = 1; j <= count; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= m; ++k) sum += d[k] * reg[k];
        for (int k = m; k >= 2; --k) reg[k] = reg[k - 1];
        // Each prediction becomes input to the next: d[1] = 0.5 alone after a last value of 8
        // gives 4, 2, 1.
        if (m >= 1) reg[1] = sum;
        future[j] = sum;
    }
    return 1;
}

} // namespace analysis
