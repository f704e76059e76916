#pragma once
// Integer sums and products that stop at the type's limits instead of
// wrapping. Scores, level numbers and counters come from saves and from long
// play; a saved score near the top of its range must stay there when points
// are added, never wrap round to a negative total.

#include <concepts>
#include <limits>

namespace engine {

/// a + b, held at the type's maximum or minimum where the sum would leave its range.
template <std::integral T>
constexpr T SaturatingAdd(T a, T b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

/// a × b, held at the type's maximum or minimum where the product would leave its range.
template <std::integral T>
constexpr T SaturatingMul(T a, T b) {
  T product{};
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace engine
