// Reading the stroke file of the glyph pictures.
#include "game/widgets/StrokeBook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>

#include "engine/Log.h"
#include "engine/Portability.h"
#include "engine/Resources.h"

namespace trace {
namespace {

// Turns stroke text into measured strokes and answers where a stroke is, and which way it runs, at
// a given arc length. Parse collects the strokes and has MeasureStroke fill each arc table, which
// At and DirectionAt then walk, so a stroke must be measured before either is asked. Shared fills
// one common book on first use, and ResetShared drops it.
constexpr int kFirstPicture = 1;
constexpr int kLastPicture = 26;
// Points may lie a little outside the frame (the tail of j reaches left of its pen position).
constexpr float kFrameSlack = 40.0f;

// The whole text must be a number: "12x" fails because reading stops early, and "inf" or "nan"
// fails the finite test.
bool ParseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    // The browser's library has no floating-point from_chars: the engine's stand-in.
    auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

std::unique_ptr<StrokeBook>& SharedSlot() {
    static std::unique_ptr<StrokeBook> book;
    return book;
}

}  // namespace

// Keeps a running sum: points (0,0), (3,4), (3,10) give arcs 0, 5, 11. Run it again whenever the
// points change.
void MeasureStroke(Stroke& stroke) {
    stroke.arc.assign(stroke.points.size(), 0.0f);
    for (size_t i = 1; i < stroke.points.size(); ++i) {
        stroke.arc[i] = stroke.arc[i - 1] + (stroke.points[i] - stroke.points[i - 1]).Length();
    }
}

engine::Vector2 Stroke::At(float s) const {
    if (points.empty()) return {};
    if (s <= 0 || points.size() == 1) return points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        // The first point at or past s ends the segment sought. With arcs 0, 5, 11 and s = 8, t is
        // (8 - 5) / 6 = 0.5, halfway along the second segment.
        if (s <= arc[i]) {
            float seg = arc[i] - arc[i - 1];
            float t = seg > 0 ? (s - arc[i - 1]) / seg : 0;
            return points[i - 1] + (points[i] - points[i - 1]) * t;
        }
    }
    return points.back();
}

engine::Vector2 Stroke::DirectionAt(float s) const {
    if (points.size() < 2) return {1, 0};
    // The search stops at the last segment, so an s past the end takes that one's direction.
    // Exactly on a corner, the segment leading into it counts.
    size_t i = 1;
    while (i + 1 < points.size() && arc[i] < s) ++i;
    engine::Vector2 d = points[i] - points[i - 1];
    float len = d.Length();
    // Two equal neighbouring points have no direction, and dividing by their zero length must be
    // avoided.
    return len > 0 ? d * (1 / len) : engine::Vector2(1, 0);
}

bool StrokeBook::Parse(const std::string& text, std::string& error) {
    // Strokes gather here and replace _glyphs only after the last line passes, so a refused text
    // leaves the book as it was.
    std::vector<GlyphStrokes> glyphs;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::istringstream fields(line);
        std::string field;
        fields >> field;
        int picture = 0;
        auto r = std::from_chars(field.data(), field.data() + field.size(), picture);
        if (r.ec != std::errc() || r.ptr != field.data() + field.size() ||
            picture < kFirstPicture || picture > kLastPicture) {
            return fail("picture must be a number from 1 to 26, got '" + field + "'");
        }
        // A picture's lines must stand together, since a stroke joins only the last group: 1, 1, 2
        // passes, 1, 2, 1 is refused at the third.
        if (!glyphs.empty() && glyphs.back().picture != picture &&
            std::any_of(glyphs.begin(), glyphs.end(),
                        [&](const GlyphStrokes& g) { return g.picture == picture; })) {
            return fail("picture " + field + " continues after other pictures");
        }
        Stroke stroke;
        while (fields >> field) {
            size_t comma = field.find(',');
            engine::Vector2 p;
            if (comma == std::string::npos ||
                !ParseFloat(std::string_view(field).substr(0, comma), p.x) ||
                !ParseFloat(std::string_view(field).substr(comma + 1), p.y)) {
                return fail("point '" + field + "' is not x,y");
            }
            // With the slack, y runs from -40 to 235. For x only the left side is bounded.
            if (p.x < -kFrameSlack || p.y < -kFrameSlack || p.y > kGridHeight + kFrameSlack) {
                return fail("point '" + field + "' lies outside the glyph frame");
            }
            stroke.points.push_back(p);
        }
        if (stroke.points.size() < 2) return fail("a stroke needs at least two points");
        MeasureStroke(stroke);
        if (stroke.length() <= 0) return fail("the stroke has no length");
        if (glyphs.empty() || glyphs.back().picture != picture) glyphs.push_back({picture, {}});
        glyphs.back().strokes.push_back(std::move(stroke));
    }
    _glyphs = std::move(glyphs);
    return true;
}

// The pointer reaches into the book's own list, so a later successful Parse or the book's end
// invalidates it.
const GlyphStrokes* StrokeBook::Find(int picture) const {
    for (const GlyphStrokes& g : _glyphs) {
        if (g.picture == picture) return &g;
    }
    return nullptr;
}

const StrokeBook& StrokeBook::Shared() {
    std::unique_ptr<StrokeBook>& slot = SharedSlot();
    if (!slot) {
        // The slot is filled before loading, so after a failure the empty book stays and later
        // calls neither retry nor log again.
        slot = std::make_unique<StrokeBook>();
        std::string text, error;
        if (!engine::Resources::LoadText("write/strokes", text)) {
            engine::Log::Info("strokes: write/strokes.txt is missing; nothing can be traced");
        } else if (!slot->Parse(text, error)) {
            engine::Log::Info("strokes: write/strokes.txt refused, " + error);
        }
    }
    return *slot;
}

void StrokeBook::ResetShared() {
    // References obtained from Shared earlier dangle after this.
    SharedSlot().reset();
}

}  // namespace trace
