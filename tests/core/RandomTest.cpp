// The shared generator's conventions.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

using engine::Random;

TEST(Random, IntegerRangeExcludesMaxFloatRangeIncludesBothEnds) {
  Random r;
  r.Seed(42);
  // Collects the distinct values drawn: Range(0, 4) may give 0 to 3, so a size of 4 after the loop
  // shows that each one turned up.
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(r.Range(3, 3), 3) << "an empty range gives its minimum";
  for (int i = 0; i < 5000; ++i) {
    const float f = r.Range(1.0f, 1.5f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 1.5f);
  }
  for (int i = 0; i < 2000; ++i) ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f + 1e-6f);
}

TEST(Random, SameSeedSameSequence) {
  Random a, b;
  a.Seed(7);
  b.Seed(7);
  // Drawing from both in turn also shows that neither generator disturbs the other's sequence.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 360), b.Range(0, 360));
}
