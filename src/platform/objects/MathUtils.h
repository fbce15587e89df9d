#pragma once
// Number routines of the run-time library that the geometry and scaling code shares:
// rounding as the platform rounds, single-precision comparison with a tolerance, and the
// system's multiply-then-divide.

#include <cstdint>

namespace nephora {

/// The nearest whole number; halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
/// Independent of the floating-point rounding mode.
double RoundHalfEven(double X) noexcept;
/// RoundHalfEven held to the range of int; NaN gives 0.
int RoundToInt(double X) noexcept;
/// X without its fraction (towards zero), held to the range of int; NaN gives 0.
int TruncToInt(double X) noexcept;

/// The platform's default tolerance of single-precision comparisons.
inline constexpr float SingleResolution = 1E-4f;
/// Whether A and B differ by at most Epsilon; an Epsilon of 0 means the default: the smaller
/// magnitude times SingleResolution, and at least SingleResolution. A NaN is never the same.
bool SameValue(float A, float B, float Epsilon = 0) noexcept;

/// Number * Numerator / Denominator, exact (a 64-bit product), rounded half away from zero;
/// -1 when Denominator is 0.
std::int64_t MulDivRounded(int Number, int Numerator, int Denominator) noexcept;
/// Number * Numerator / Denominator with a 64-bit product, rounded half away from zero; -1
/// when Denominator is 0 or the result does not fit an int.
int MulDiv(int Number, int Numerator, int Denominator) noexcept;

}  // namespace nephora
