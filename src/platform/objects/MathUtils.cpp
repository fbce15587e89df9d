/*
 * Rounding, clamping and multiply-divide routines. RoundToInt and TruncToInt first round or
 * truncate the value, then share one clamp to the int range. MulDiv narrows the exact 64-bit
 * result of MulDivRounded.
 */
#include "platform/objects/MathUtils.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace nephora {

double RoundHalfEven(double X) noexcept {
  // Infinities and NaN pass through unchanged, because X minus its floor would be NaN for them.
  if (!std::isfinite(X)) return X;
  const double floor = std::floor(X);
  const double fraction = X - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // This is reached only for an exact half. For example, -2.5 has floor -3, which is odd, so the
  // result is -2, the even neighbour.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

namespace {
int HoldToInt(double X) noexcept {
  if (std::isnan(X)) return 0;
  // Values at or beyond the int limits clamp to them before the cast, because casting an
  // out-of-range double to int is undefined.
  if (X <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (X >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(X);
}
}  // namespace

int RoundToInt(double X) noexcept {
  return HoldToInt(RoundHalfEven(X));
}

int TruncToInt(double X) noexcept {
  return HoldToInt(std::trunc(X));
}

bool SameValue(float A, float B, float Epsilon) noexcept {
  if (Epsilon == 0)
    Epsilon = std::fmax(std::fmin(std::fabs(A), std::fabs(B)) * SingleResolution, SingleResolution);
  return A > B ? A - B <= Epsilon : B - A <= Epsilon;
}

std::int64_t MulDivRounded(int Number, int Numerator, int Denominator) noexcept {
  if (Denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(Number) * Numerator;
  std::int64_t quotient = product / Denominator;
  const std::int64_t remainder = product % Denominator;
  // Half away from zero: the remainder counts when it is at least half the divisor.
  if (2 * (remainder < 0 ? -remainder : remainder) >=
      (Denominator < 0 ? -static_cast<std::int64_t>(Denominator) : Denominator))
    quotient += (product < 0) == (Denominator < 0) ? 1 : -1;
  return quotient;
}

int MulDiv(int Number, int Numerator, int Denominator) noexcept {
  const std::int64_t quotient = MulDivRounded(Number, Numerator, Denominator);
  // The -1 for a zero Denominator lies inside this range and is returned unchanged.
  if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(quotient);
}

}  // namespace nephora
