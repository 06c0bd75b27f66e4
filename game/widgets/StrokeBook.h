// The strokes of the glyph pictures in writing order, read from "write/strokes" (written by
// the reveal field generator), in the pixels of each picture: x from the picture's left edge,
// y down from the top line of the 195-pixel four-line frame.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace trace {

// Points of a glyph frame: the grid is three bands of 65 pixels.
inline constexpr float kBand = 65.0f;
inline constexpr float kGridHeight = 3 * kBand;

struct Stroke {
    std::vector<engine::Vector2> points;  // at least two
    std::vector<float> arc;               // arc length at each point, arc[0] = 0
    float length() const { return arc.empty() ? 0 : arc.back(); }
    // A dot (a short stroke of two points) is written with a tap.
    static constexpr float kDotLength = 16;
    bool dot() const { return points.size() == 2 && length() <= kDotLength; }
    // The point at arc length s along the stroke (clamped to its ends), and the direction of
    // the stroke there (a unit vector).
    engine::Vector2 At(float s) const;
    engine::Vector2 DirectionAt(float s) const;
};

struct GlyphStrokes {
    int picture = 0;
    std::vector<Stroke> strokes;
};

class StrokeBook {
  public:
    // Parses the text of a stroke file. A line that breaks the form is refused with its
    // number and reason in error, and nothing of the text is kept.
    bool Parse(const std::string& text, std::string& error);
    // The strokes of a picture, or null.
    const GlyphStrokes* Find(int picture) const;
    const std::vector<GlyphStrokes>& glyphs() const { return _glyphs; }

    // The book of the asset folder, read on first use; empty (with one log line) when the
    // file is missing or broken.
    static const StrokeBook& Shared();
    // Forgets the shared book (tests that change the asset folder).
    static void ResetShared();

  private:
    std::vector<GlyphStrokes> _glyphs;
};

// Arc lengths of a stroke's points.
void MeasureStroke(Stroke& stroke);

}  // namespace trace
