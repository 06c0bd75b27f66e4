// The tone shape rules and the voiced contour they read.
#include "game/core/ToneJudge.h"

#include <algorithm>
#include <cmath>

namespace {

// A hop counts as voice when the tracker is this sure and the level is within this many dB of
// the attempt's loudest hop.
constexpr float kMinConfidence = 0.5f;
constexpr float kLevelRangeDb = 30.0f;
// Unvoiced hops inside the voicing that are bridged (a creaky third tone drops out briefly):
// about 50 ms at the tracker's hop.
constexpr int kMaxGapHops = 8;

float Semitones(float hz) {
    return 12.0f * std::log2(hz / 100.0f);
}

// Index of the lowest and the highest value.
size_t ArgMin(std::span<const float> v) {
    return static_cast<size_t>(std::min_element(v.begin(), v.end()) - v.begin());
}
size_t ArgMax(std::span<const float> v) {
    return static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

// The mean of the first or last `share` of the contour.
float HeadMean(std::span<const float> v, float share) {
    size_t n = std::max<size_t>(1, static_cast<size_t>(v.size() * share));
    float s = 0;
    for (size_t i = 0; i < n; ++i) s += v[i];
    return s / static_cast<float>(n);
}
float TailMean(std::span<const float> v, float share) {
    size_t n = std::max<size_t>(1, static_cast<size_t>(v.size() * share));
    float s = 0;
    for (size_t i = v.size() - n; i < v.size(); ++i) s += v[i];
    return s / static_cast<float>(n);
}

}  // namespace

void ToneJudge::Contour(std::span<const engine::PitchFrame> frames, std::vector<float>& out) {
    out.clear();
    if (frames.empty()) return;
    float peak = -120.0f;
    for (const auto& f : frames) peak = std::max(peak, f.levelDb);
    auto voiced = [&](const engine::PitchFrame& f) {
        return f.hz > 0 && f.confidence >= kMinConfidence && f.levelDb >= peak - kLevelRangeDb;
    };
    // The longest run of voice, bridging short gaps.
    size_t bestBegin = 0, bestEnd = 0;
    size_t begin = 0, lastVoiced = 0;
    bool inRun = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!voiced(frames[i])) {
            if (inRun && i - lastVoiced > static_cast<size_t>(kMaxGapHops)) inRun = false;
            continue;
        }
        if (!inRun) {
            begin = i;
            inRun = true;
        }
        lastVoiced = i;
        if (lastVoiced + 1 - begin > bestEnd - bestBegin) {
            bestBegin = begin;
            bestEnd = lastVoiced + 1;
        }
    }
    size_t n = bestEnd - bestBegin;
    if (n < 2) return;
    float seconds = frames[bestEnd - 1].time - frames[bestBegin].time;
    if (seconds < kMinVoicedSeconds) return;

    // Semitones of the voiced hops (bridged hops take their neighbour's value).
    out.reserve(n);
    float last = 0;
    for (size_t i = bestBegin; i < bestEnd; ++i) {
        if (voiced(frames[i])) last = Semitones(frames[i].hz);
        out.push_back(last);
    }
    // Octave slips of the tracker: a hop an octave off the run's median is brought back.
    std::vector<float> sorted(out);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    float median = sorted[sorted.size() / 2];
    for (float& s : out) {
        while (s - median > 8.0f) s -= 12.0f;
        while (median - s > 8.0f) s += 12.0f;
    }
    // A median of three smooths single-hop spikes.
    if (out.size() >= 3) {
        sorted.assign(out.begin(), out.end());
        for (size_t i = 1; i + 1 < out.size(); ++i) {
            float a = sorted[i - 1], b = sorted[i], c = sorted[i + 1];
            out[i] = std::max(std::min(a, b), std::min(std::max(a, b), c));
        }
    }
    // The middle 80 %.
    size_t cut = out.size() / 10;
    out.erase(out.end() - static_cast<std::ptrdiff_t>(cut), out.end());
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(cut));
    if (out.size() < 2) {
        out.clear();
        return;
    }
    float mean = 0;
    for (float s : out) mean += s;
    mean /= static_cast<float>(out.size());
    for (float& s : out) s -= mean;
}

bool ToneJudge::Fits(std::span<const float> c, int tone) {
    if (c.size() < 2) return false;
    float lo = *std::min_element(c.begin(), c.end());
    float hi = *std::max_element(c.begin(), c.end());
    float first = HeadMean(c, 0.15f), last = TailMean(c, 0.15f);
    float at = static_cast<float>(c.size() - 1);
    float minAt = static_cast<float>(ArgMin(c)) / at;
    float maxAt = static_cast<float>(ArgMax(c)) / at;
    switch (tone) {
        case 1:
            return hi - lo <= 3.0f;
        case 2:
            return last - first >= 2.5f && minAt <= 1.0f / 3.0f;
        case 3:
            return minAt >= 0.25f && minAt <= 0.75f && first - lo >= 1.5f && last - lo >= 1.5f;
        case 4:
            return first - last >= 3.5f && maxAt <= 1.0f / 3.0f;
        default:
            return false;
    }
}

ToneVerdict ToneJudge::Judge(std::span<const engine::PitchFrame> frames, int tone) {
    ToneVerdict v;
    std::vector<float> contour;
    Contour(frames, contour);
    if (contour.empty()) return v;
    v.voiced = true;
    // The shape heard: the first tone whose rule fits, the level tone taken last, since a
    // shallow contour of any tone is level within the spread it allows.
    for (int t : {4, 3, 2, 1})
        if (Fits(contour, t)) {
            v.heard = t;
            break;
        }
    int asked = tone == 0 ? 1 : tone;
    v.matched = tone < 0 ? true : Fits(contour, asked);
    v.curve.resize(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        float x =
            static_cast<float>(i) * static_cast<float>(contour.size() - 1) / (kCurvePoints - 1);
        size_t k = static_cast<size_t>(x);
        size_t k1 = std::min(k + 1, contour.size() - 1);
        float f = x - static_cast<float>(k);
        v.curve[static_cast<size_t>(i)] = contour[k] * (1 - f) + contour[k1] * f;
    }
    return v;
}
