// Sine, cosine and arctangent of x87 extended values, correctly rounded.
//
// Guarantee: for every extended argument (any exponent, subnormals included)
// each function returns the extended value nearest to the exact result, ties
// to even (no tie can occur: the results are transcendental for every
// argument but 0). So the results are a property of the arguments alone: the
// same on every processor, system and compiler, whatever the caller's x87
// precision control, rounding mode or MXCSR, because no floating-point
// instruction computes them (integer arithmetic only; the one double
// division in a reciprocal's seed only starts a Newton iteration whose end
// does not depend on it). NaN gives NaN, ±∞ gives NaN for sine and cosine
// and ±π/2 rounded for the arctangent; sin(±0) = ±0, atan(±0) = ±0.
//
// Method (Ziv's strategy): a fast evaluation in 128-bit fixed point with
// tables (fast_paths.cpp: Payne–Hanek reduction by a 256-bit window of 2/π,
// tables of sin and cos at multiples of π/2048 and of atan at multiples of
// 1/1024, short Taylor polynomials) whose error is proven below 2^-111
// relative. When the approximation lies too close to a midpoint between two
// extended values to decide the rounding (about once in 2^40 random
// arguments; more often for arguments built to be hard), a slow evaluation
// without tables (slow_paths.cpp) at 320, 576, 1,088 and then 2,112 bits
// decides it. The hardest extended arguments known need about 150 bits; a
// result still undecided at 2,112 bits would be rounded from that
// evaluation (none is known).
//
// Cost on x86-64: about 40 to 70 ns for SinCos, 30 to 50 ns for ArcTan; the
// slow path about 20 µs.
//
// Tested (tests/numerics): against MPFR at 64-bit precision, round to
// nearest, on millions of arguments spread over the whole exponent range and
// near multiples of π/2 and the points where each function's result crosses
// a binade, on arguments built to be hard to round, and the slow path alone
// against MPFR; the tables against a fresh evaluation.
#pragma once

namespace lkrva::numerics {

long double Sin(long double x);
long double Cos(long double x);

struct SinCosResult {
  long double sin;
  long double cos;
};
/// Both at the cost of one reduction; bit for bit Sin(x) and Cos(x).
SinCosResult SinCos(long double x);

long double ArcTan(long double q);

}  // namespace lkrva::numerics
