// Sums and products held at the limits of their type: the cases where the
// plain operation would leave the range, in both directions, and the ones
// just inside it that must come out exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/SaturatingMath.h"

using engine::SaturatingAdd;
using engine::SaturatingMul;

TEST(SaturatingMath, SumsAndProductsStopAtTheLimitsOfTheirType) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t a, b, sum, product;
  };
  const Case cases[] = {
      {"small numbers are exact", 1500, 7, 1507, 10500},
      {"a score at the maximum plus a tier's points", kMax, 5, kMax, kMax},
      {"the level after the highest level", kMax, 1, kMax, kMax},
      {"just inside the range", kMax - 5, 5, kMax, kMax},
      {"below the minimum", kMin, -1, kMin, kMax},
      {"a negative total and a large factor", -2, kMax, kMax - 2, kMin},
      {"one above the minimum", kMin, 1, kMin + 1, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(SaturatingMul(c.a, c.b), c.product);
  }
  // A level threshold times 1500 points per level ranks last, not negative.
  EXPECT_EQ(SaturatingMul(std::int32_t{2000000}, std::int32_t{1500}), kMax);
  EXPECT_EQ(SaturatingAdd(std::uint32_t{4294967295u}, std::uint32_t{1}), 4294967295u);
}
