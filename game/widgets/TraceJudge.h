// Judging a drawn path against one stroke of a glyph: whether the child wrote the stroke.
// Pure geometry in the glyph frame's pixels; it allocates nothing.
#pragma once

#include <span>

#include "engine/Math.h"
#include "game/widgets/StrokeBook.h"

namespace trace {

enum class Verdict {
    Pass,
    Empty,     // nothing drawn
    FarStart,  // begun away from the stroke's start
    WrongWay,  // run against the stroke's direction
    OffPath,   // strayed from the stroke
    TooShort,  // stopped before most of the stroke was covered
};
const char* VerdictName(Verdict v);

struct Judgement {
    Verdict verdict = Verdict::Empty;
    float startDistance = 0;  // from the first drawn point to the stroke's start
    float coverage = 0;       // share of the stroke's length followed in order, 0 to 1
    float offShare = 0;       // share of the drawn path farther than the tolerance
    float farthest = 0;       // the largest distance from the stroke met
};

// How the judge measures, relative to the path tolerance (a distance in frame pixels).
struct JudgeRules {
    // About an eighth of the grid's height.
    static constexpr float kTolerance = kGridHeight / 8;
    float startRadius = 1.6f;   // the start may be this many tolerances from the stroke's start
    float maxOffShare = 0.2f;   // at most this share of the path beyond the tolerance
    float farLimit = 2.2f;      // and none of it beyond this many tolerances
    float minCoverage = 0.75f;  // most of the stroke's length
    float dotRadius = 1.8f;     // a tap this many tolerances from a dot counts
};

// Judges the drawn points (in writing order, frame pixels) against the stroke. A dot is
// judged as a tap: every drawn point must lie near it.
Judgement JudgeStroke(const Stroke& stroke, std::span<const engine::Vector2> drawn,
                      float tolerance = JudgeRules::kTolerance, const JudgeRules& rules = {});

}  // namespace trace
