// The app's random source: seedable, integers in [a, b), floats in [a, b].
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    static void Seed(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);  // minInclusive when the range is empty
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace engine
