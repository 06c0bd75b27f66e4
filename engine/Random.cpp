// The app's seedable random source.
#include "engine/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Gen());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // uniform over [min, max] inclusive of both ends
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    float k = static_cast<float>(d(Gen())) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * k;
}

}  // namespace engine
