// The stroke judge: a cursor runs along the stroke as the drawn path is followed, so that a
// loop (o) or a stroke that crosses itself is followed in order and a path run backwards
// leaves the cursor behind.
#include "game/widgets/TraceJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trace {
namespace {

using engine::Vector2;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// Nearest point of segment i of the stroke to p: the distance and the arc length there.
void NearestOnSegment(const Stroke& s, size_t i, Vector2 p, float& dist, float& at) {
    Vector2 a = s.points[i], b = s.points[i + 1];
    Vector2 ab = b - a;
    float len2 = Dot(ab, ab);
    float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    dist = (a + ab * t - p).Length();
    at = s.arc[i] + t * (s.arc[i + 1] - s.arc[i]);
}

// Nearest point of the stroke to p among the arc lengths [from, to].
void NearestInWindow(const Stroke& s, Vector2 p, float from, float to, float& dist, float& at) {
    dist = std::numeric_limits<float>::infinity();
    at = from;
    for (size_t i = 0; i + 1 < s.points.size(); ++i) {
        if (s.arc[i + 1] < from || s.arc[i] > to) continue;
        float d, a;
        NearestOnSegment(s, i, p, d, a);
        if (a < from || a > to) {
            // The segment's nearest point falls outside the window: take the window's edge.
            a = std::clamp(a, from, to);
            d = (s.At(a) - p).Length();
        }
        if (d < dist) {
            dist = d;
            at = a;
        }
    }
}

float DistanceToStroke(const Stroke& s, Vector2 p) {
    float dist, at;
    NearestInWindow(s, p, 0, s.length(), dist, at);
    return dist;
}

}  // namespace

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Pass:
            return "pass";
        case Verdict::Empty:
            return "empty";
        case Verdict::FarStart:
            return "far start";
        case Verdict::WrongWay:
            return "wrong way";
        case Verdict::OffPath:
            return "off path";
        case Verdict::TooShort:
            return "too short";
    }
    return "?";
}

Judgement JudgeStroke(const Stroke& stroke, std::span<const Vector2> drawn, float tolerance,
                      const JudgeRules& rules) {
    Judgement j;
    if (drawn.empty() || stroke.points.size() < 2) return j;
    j.startDistance = (drawn.front() - stroke.points.front()).Length();

    if (stroke.dot()) {
        // A tap: the whole touch stays near the dot.
        for (Vector2 p : drawn) j.farthest = std::max(j.farthest, DistanceToStroke(stroke, p));
        j.coverage = 1;
        j.verdict = j.farthest <= rules.dotRadius * tolerance ? Verdict::Pass : Verdict::FarStart;
        return j;
    }
    if (j.startDistance > rules.startRadius * tolerance) {
        j.verdict = Verdict::FarStart;
        return j;
    }

    // Walk the drawn path in steps of at most a third of the tolerance, so that a quick
    // finger with few points is followed as closely as a slow one.
    const float step = tolerance / 3;
    const float back = tolerance, ahead = 2 * tolerance;
    float cursor = 0, firstAt = -1;
    long samples = 0, off = 0;
    auto visit = [&](Vector2 p) {
        float dist, at;
        // Until the path has met the stroke it is matched only near the stroke's start, so
        // that a finger put down inside a narrow arch is not taken for its far side.
        if (firstAt < 0) {
            NearestInWindow(stroke, p, 0, rules.startRadius * tolerance, dist, at);
        } else {
            NearestInWindow(stroke, p, std::max(0.0f, cursor - back), cursor + ahead, dist, at);
        }
        ++samples;
        j.farthest = std::max(j.farthest, dist);
        if (dist > tolerance) {
            ++off;
        } else {
            if (firstAt < 0) firstAt = cursor = at;
            cursor = std::max(cursor, at);
        }
    };
    visit(drawn.front());
    for (size_t i = 1; i < drawn.size(); ++i) {
        Vector2 a = drawn[i - 1], b = drawn[i];
        float len = (b - a).Length();
        int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        for (int k = 1; k <= n; ++k) visit(a + (b - a) * (static_cast<float>(k) / n));
    }
    // Only what was followed counts: a path begun halfway covers half the stroke. A finger
    // put down beside the start, less than a tolerance along, is counted from the start.
    if (firstAt >= 0 && firstAt <= tolerance) firstAt = 0;
    j.coverage = firstAt < 0 ? 0 : std::min(1.0f, (cursor - firstAt) / stroke.length());
    j.offShare = static_cast<float>(off) / static_cast<float>(samples);

    if (j.offShare > rules.maxOffShare || j.farthest > rules.farLimit * tolerance) {
        // Near the stroke all along but the cursor left behind: it was run backwards.
        bool nearAll = true;
        for (Vector2 p : drawn) {
            if (DistanceToStroke(stroke, p) > tolerance) {
                nearAll = false;
                break;
            }
        }
        j.verdict = nearAll ? Verdict::WrongWay : Verdict::OffPath;
        return j;
    }
    j.verdict = j.coverage >= rules.minCoverage ? Verdict::Pass : Verdict::TooShort;
    return j;
}

}  // namespace trace
