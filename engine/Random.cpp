// The app's seedable random source. The generator's output is the same with every C++
// library; the standard distributions are not, so the ranges are mapped here, and one seed
// gives the same choices on every platform.
#include "engine/Random.h"

#include <limits>
#include <random>

namespace engine {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

// Uniform in [0, span) for span >= 1: draws above the last whole multiple of span are drawn
// again, so that no value is favoured.
uint64_t Below(uint64_t span) {
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const uint64_t limit = max - (max % span + 1) % span;  // inclusive top of the whole multiples
    uint64_t x = Gen()();
    while (x > limit) x = Gen()();
    return x % span;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // uniform over [min, max] inclusive of both ends, in 2^24 steps
    constexpr uint32_t kSteps = 1u << 24;
    float k = static_cast<float>(Below(uint64_t{kSteps} + 1)) / static_cast<float>(kSteps);
    return minInclusive + (maxInclusive - minInclusive) * k;
}

}  // namespace engine
