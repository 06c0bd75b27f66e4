// The stroke judge over every stroke of every glyph picture, and the stroke file's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/widgets/StrokeBook.h"
#include "game/widgets/TraceJudge.h"

namespace {

using engine::Vector2;
using trace::JudgeStroke;
using trace::Stroke;
using trace::StrokeBook;
using trace::Verdict;

// The parse result is checked with EXPECT because ASSERT can only be used in functions returning
// void. After a failure the caller still gets a book, so a test that merely loops over it relies
// on this check to report the problem.
StrokeBook LoadBook() {
    std::ifstream in(std::filesystem::path(PP_DEFAULT_ASSET_DIR) / "write" / "strokes.txt");
    std::ostringstream text;
    text << in.rdbuf();
    StrokeBook book;
    std::string error;
    EXPECT_TRUE(book.Parse(text.str(), error)) << error;
    return book;
}

// The stroke's points resampled every few pixels, as a finger reports them.
std::vector<Vector2> Traced(const Stroke& s, float from, float to, Vector2 shift = {}) {
    // from and to are distances along the stroke, not shares. The end point is added after the
    // loop so that the path finishes exactly at to: from 0 to 10 gives points at 0, 4, 8 and 10.
    std::vector<Vector2> out;
    for (float a = from; a < to; a += 4) out.push_back(s.At(a) + shift);
    out.push_back(s.At(to) + shift);
    return out;
}

// k counts from 0, while the message counts strokes from 1.
std::string Where(const trace::GlyphStrokes& g, size_t k) {
    return "picture " + std::to_string(g.picture) + " stroke " + std::to_string(k + 1);
}

TEST(TraceJudge, EveryStrokeOfEveryPicture) {
    StrokeBook book = LoadBook();
    // Stopping here keeps an empty or partly loaded book from passing the loops below unnoticed.
    ASSERT_EQ(book.glyphs().size(), 26u);
    const float half = trace::kGridHeight / 2;
    const Vector2 shifts[] = {{half, 0}, {-half, 0}, {0, half}, {0, -half}};
    int dots = 0;
    for (const trace::GlyphStrokes& g : book.glyphs()) {
        for (size_t k = 0; k < g.strokes.size(); ++k) {
            const Stroke& s = g.strokes[k];
            SCOPED_TRACE(Where(g, k));
            // Its own points, and its path as a finger reports it.
            EXPECT_EQ(JudgeStroke(s, s.points).verdict, Verdict::Pass);
            // The same path with a point every 4 pixels: the verdict must not hang on how densely
            // the points come.
            EXPECT_EQ(JudgeStroke(s, Traced(s, 0, s.length())).verdict, Verdict::Pass);
            for (Vector2 shift : shifts) {
                // Only the absence of a pass is required, since the fault named may differ by
                // stroke: the same shift moves one stroke off its line and slides another along
                // it.
                EXPECT_NE(JudgeStroke(s, Traced(s, 0, s.length(), shift)).verdict, Verdict::Pass)
                    << "shifted by " << shift.x << "," << shift.y;
            }
            // A dot passes on a single tap, so tracing it backwards or halfway is no mistake, and
            // the two checks below would not hold for it.
            if (s.dot()) {
                ++dots;
                continue;
            }
            std::vector<Vector2> reversed(s.points.rbegin(), s.points.rend());
            EXPECT_NE(JudgeStroke(s, reversed).verdict, Verdict::Pass) << "reversed";
            EXPECT_NE(JudgeStroke(s, Traced(s, 0, s.length() / 2)).verdict, Verdict::Pass)
                << "half";
        }
    }
    // The dot of i and j, and the two dots of u-umlaut.
    EXPECT_EQ(dots, 4);
}

// A child's hand is not a pen: a wobble inside the tolerance passes, a path that wanders
// out, starts late or stops early does not, whatever stroke it is.
TEST(TraceJudge, ChildlikePaths) {
    StrokeBook book = LoadBook();
    const float tol = trace::JudgeRules::kTolerance;
    struct Case {
        const char* what;
        float wobble;    // sideways, in tolerances, alternating every point
        float from, to;  // share of the length traced
        Vector2 shift;   // in tolerances
        bool passes;
    };
    // Shares are multiplied by the stroke's length and shifts by the tolerance. On a 100 pixel
    // stroke a start of 0.12 begins at 12. The shift of 0.7 and 0.4 is a distance of about 0.81
    // tolerances, so it stays inside one.
    const Case cases[] = {
        {"wobbles inside the tolerance", 0.6f, 0, 1, {}, true},
        {"held a little to one side", 0, 0, 1, {0.7f, 0.4f}, true},
        {"stops near the end", 0, 0, 0.85f, {}, true},
        {"begun a little late", 0, 0.12f, 1, {}, true},
        {"wanders far out", 3.0f, 0, 1, {}, false},
        {"held beside the stroke", 0, 0, 1, {2.5f, 0}, false},
        {"stops halfway", 0, 0, 0.55f, {}, false},
        {"begun in the middle", 0, 0.5f, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const trace::GlyphStrokes& g : book.glyphs()) {
            for (size_t k = 0; k < g.strokes.size(); ++k) {
                const Stroke& s = g.strokes[k];
                // Short strokes (dots, the bar of t) leave too little room for the shares.
                if (s.dot() || s.length() < 60) continue;
                std::vector<Vector2> path =
                    Traced(s, c.from * s.length(), c.to * s.length(), c.shift * tol);
                for (size_t i = 0; i < path.size(); ++i) {
                    Vector2 dir = s.DirectionAt(c.from * s.length());
                    Vector2 side{-dir.y, dir.x};
                    // Odd points go to one side and even points to the other: a wobble of 0.6
                    // gives factors of +0.6 and -0.6 tolerances, so neighbours are 1.2 apart.
                    float w = (i % 2 ? 1.0f : -1.0f) * c.wobble * tol;
                    // The first and last points stay where they are, so a wobble case tests only
                    // straying along the way and not a misplaced start or end.
                    if (i > 0 && i + 1 < path.size()) path[i] = path[i] + side * w;
                }
                trace::Judgement j = JudgeStroke(s, path);
                // The judgement's measured values go into the message, which shows how near a
                // failing stroke came to the limits.
                EXPECT_EQ(j.verdict == Verdict::Pass, c.passes)
                    << Where(g, k) << ": " << trace::VerdictName(j.verdict) << ", coverage "
                    << j.coverage << ", off " << j.offShare << ", farthest " << j.farthest;
            }
        }
    }
}

TEST(TraceJudge, DotsAreTaps) {
    Stroke dot;
    dot.points = {{20, 40}, {20, 50}};
    // The points are filled in by hand here, so the stroke must be measured after they are set and
    // before it is judged.
    trace::MeasureStroke(dot);
    const float tol = trace::JudgeRules::kTolerance;
    EXPECT_EQ(JudgeStroke(dot, std::vector<Vector2>{{22, 45}}).verdict, Verdict::Pass);
    // Touching down one full tolerance beside the dot and sliding in still passes, while a tap two
    // tolerances away does not.
    EXPECT_EQ(JudgeStroke(dot, std::vector<Vector2>{{20 + tol, 45}, {22, 44}}).verdict,
              Verdict::Pass);
    EXPECT_NE(JudgeStroke(dot, std::vector<Vector2>{{20 + 2 * tol, 45}}).verdict, Verdict::Pass);
    // A path without points gets a verdict of its own, so the judge must handle it before reading
    // a first point.
    EXPECT_EQ(JudgeStroke(dot, std::vector<Vector2>{}).verdict, Verdict::Empty);
}

TEST(TraceJudge, StrokeFileIsCheckedLineByLine) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    };
    // Messages are compared whole, so a change of wording in the reader must be repeated here.
    // Strokes of one picture must stand together, as the case with picture 4 returning after 5
    // shows. The nan case matters because common number parsers accept that word, and comparisons
    // with it are false, so a range check alone might let it through.
    const Case cases[] = {
        {"# note\n\n4 17,67 17,128\n4 17,39 17,50\n", ""},
        {"4 17,67\n", "line 1: a stroke needs at least two points"},
        {"27 1,1 2,2\n", "line 1: picture must be a number from 1 to 26, got '27'"},
        {"4 17,67 x,1\n", "line 1: point 'x,1' is not x,y"},
        {"4 17,67 17,900\n", "line 1: point '17,900' lies outside the glyph frame"},
        {"4 1,1 2,2\n5 1,1 2,2\n4 1,1 3,3\n", "line 3: picture 4 continues after other pictures"},
        {"4 5,5 5,5\n", "line 1: the stroke has no length"},
        {"4 nan,1 2,2\n", "line 1: point 'nan,1' is not x,y"},
    };
    for (const Case& c : cases) {
        StrokeBook book;
        // The error starts empty for each case, so comparing it afterwards also proves that an
        // accepted file leaves no message.
        std::string error;
        bool ok = book.Parse(c.text, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // A refused file keeps what was there.
    StrokeBook book;
    std::string error;
    ASSERT_TRUE(book.Parse("4 17,67 17,128\n", error));
    EXPECT_FALSE(book.Parse("4 x\n", error));
    // The refused text names picture 4 as well, so finding its single earlier stroke shows that
    // the failed parse neither cleared nor extended the book. The null check must stop the test
    // before the pointer is used.
    ASSERT_NE(book.Find(4), nullptr);
    EXPECT_EQ(book.Find(4)->strokes.size(), 1u);
    // A picture without strokes in the book is reported as null, so callers have to check before
    // using the result.
    EXPECT_EQ(book.Find(5), nullptr);
}

}  // namespace
