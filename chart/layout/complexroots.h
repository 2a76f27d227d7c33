// Complex arithmetic and the roots of a polynomial (Laguerre's method with
// deflation), and the polar form of a complex value.
#pragma once
#include <cstdint>

struct ComplexValue {
    double re;
    double im;
};

// modulus = |re + i im|; angle = atan2(im, re) in degrees, 0 when re is 0.
void polarForm(double* modulus, double* angleDegrees, double re, double im);

ComplexValue makeComplex(double re, double im);
ComplexValue complexAdd(ComplexValue a, ComplexValue b);
ComplexValue complexSubtract(ComplexValue a, ComplexValue b);
ComplexValue complexMultiply(ComplexValue a, ComplexValue b);
ComplexValue scaleComplex(double factor, ComplexValue a);
// Smith's scaled division.
ComplexValue complexDivide(ComplexValue a, ComplexValue b);
ComplexValue complexConjugate(ComplexValue a);
// |a| without overflow in the squares.
double complexModulus(ComplexValue a);
ComplexValue complexSqrt(ComplexValue a);

// Refines *x to a root of the polynomial a[0] + a[1] z + ... + a[degree]
// z^degree. Without polish it stops once a step is below eps relative to
// *x. 1 when found, 0 when 200 iterations do not converge.
int16_t laguerreRoot(const ComplexValue* coefficients, int32_t degree, ComplexValue* x, double eps, int16_t polish);
// All `degree` roots of the polynomial a[0..degree] into roots[1..degree]
// (roots[0] is not used), sorted by increasing real part; with polish each is
// refined on the full polynomial. 1, or 0 when a root was not found, the
// degree is below 1, the leading coefficient is 0 or memory failed.
int16_t polynomialRoots(const ComplexValue* coefficients, int32_t degree, ComplexValue* roots, int16_t polish);
