// Builds the writing reveal fields write/{n}.png for glyphs 1-26 from the stroke source: the
// whole glyph's coverage in alpha, and in R = G = B how far along the strokes (in writing
// order) each pixel lies, scaled so that the last point of the last stroke is the glyph's
// end value. A shader that shows pixels with R <= _Alpha then writes the glyph stroke by stroke.
// It also writes write/strokes.txt, the strokes in the pixels of each picture (x from the
// picture's left edge), which the tracing round judges a child's finger against.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/GlyphRaster.h"
#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

namespace {

// End value of the reveal for pictures 1 to 26 (the writing animation tweens up to it).
constexpr std::array<int, 26> kEndValue = {150, 170, 190, 101, 130, 201, 180, 165, 180,
                                           152, 185, 150, 140, 100, 205, 166, 175, 136,
                                           185, 160, 100, 180, 135, 150, 150, 180};

// Length the reveal pauses for while the pen is lifted between two strokes, in pixels.
constexpr double kPenLift = 12.0;

struct Point {
    double x, y;
};

struct Stroke {
    int line = 0;
    std::vector<Point> points;
};

struct GlyphStrokes {
    std::vector<Stroke> strokes;
};

struct StrokeSource {
    std::string file;
    int lastLine = 0;
    std::map<int, GlyphStrokes> glyphs;
};

StrokeSource ParseStrokes(const fs::path& path) {
    StrokeSource src;
    src.file = path.string();
    int previous = 0;
    for (const tools::SourceLine& line : tools::ReadLines(path)) {
        src.lastLine = line.number;
        if (tools::IsCommentOrBlank(line.text)) continue;
        auto fail = [&](const std::string& reason) {
            throw tools::SourceError(src.file, line.number, reason);
        };
        std::vector<std::string> f = tools::SplitWhitespace(line.text);
        if (f.size() < 3) fail("expected: picture letter x,y [x,y ...]");
        long n = 0;
        if (!tools::ParseInt(f[0], n) || !tools::FindPicture(static_cast<int>(n)))
            fail("picture must be a number from 1 to 26, got '" + f[0] + "'");
        const tools::PictureInfo* info = tools::FindPicture(static_cast<int>(n));
        if (f[1] != info->name)
            fail("picture " + f[0] + " is '" + info->name + "', not '" + f[1] + "'");
        if (n != previous && src.glyphs.count(static_cast<int>(n)))
            fail("picture " + f[0] +
                 " continues after other pictures; its strokes must stand "
                 "on consecutive lines");
        previous = static_cast<int>(n);
        Stroke stroke;
        stroke.line = line.number;
        for (size_t i = 2; i < f.size(); ++i) {
            size_t comma = f[i].find(',');
            Point p{};
            if (comma == std::string::npos ||
                !tools::ParseDouble(std::string_view(f[i]).substr(0, comma), p.x) ||
                !tools::ParseDouble(std::string_view(f[i]).substr(comma + 1), p.y) ||
                !std::isfinite(p.x) || !std::isfinite(p.y))
                fail("point '" + f[i] + "' is not x,y");
            stroke.points.push_back(p);
        }
        src.glyphs[static_cast<int>(n)].strokes.push_back(std::move(stroke));
    }
    for (const tools::PictureInfo& info : tools::GlyphPictures()) {
        if (!src.glyphs.count(info.number))
            throw tools::SourceError(
                src.file, src.lastLine,
                "picture " + std::to_string(info.number) + " (" + info.name + ") has no strokes");
    }
    return src;
}

// Closest point of a polyline to p: distance and arc length at that point.
void Nearest(const std::vector<Point>& pts, const std::vector<double>& arc, Point p, double& dist,
             double& at) {
    dist = std::numeric_limits<double>::infinity();
    at = 0;
    if (pts.size() == 1) {
        dist = std::hypot(p.x - pts[0].x, p.y - pts[0].y);
        return;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
        double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - pts[i].x) * dx + (p.y - pts[i].y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double cx = pts[i].x + t * dx, cy = pts[i].y + t * dy;
        double d = std::hypot(p.x - cx, p.y - cy);
        if (d < dist) {
            dist = d;
            at = arc[i] + t * (arc[i + 1] - arc[i]);
        }
    }
}

std::vector<uint8_t> BuildField(const tools::GlyphPicture& pic, const GlyphStrokes& glyph,
                                int endValue, double penRadius) {
    // Strokes in frame pixels, each with its arc length measured along all strokes in order.
    std::vector<std::vector<Point>> pts;
    std::vector<std::vector<double>> arc;
    double s = 0;
    for (const Stroke& st : glyph.strokes) {
        if (!pts.empty()) s += kPenLift;
        std::vector<Point> p;
        std::vector<double> a;
        for (const Point& q : st.points) {
            Point f{q.x + pic.originX, q.y};
            if (!p.empty()) s += std::hypot(f.x - p.back().x, f.y - p.back().y);
            p.push_back(f);
            a.push_back(s);
        }
        pts.push_back(std::move(p));
        arc.push_back(std::move(a));
    }
    double total = s;
    const tools::Coverage& cov = pic.whole;
    std::vector<uint8_t> value(cov.alpha.size(), 0);
    for (int y = 0; y < cov.height; ++y) {
        for (int x = 0; x < cov.width; ++x) {
            Point c{x + 0.5, y + 0.5};
            // A pixel on the ink of an earlier stroke was written by it, even where a later
            // stroke starts beside it; elsewhere the nearest stroke wins.
            double best = std::numeric_limits<double>::infinity(), bestAt = 0;
            for (size_t k = 0; k < pts.size(); ++k) {
                double d, at;
                Nearest(pts[k], arc[k], c, d, at);
                if (d <= penRadius) {
                    bestAt = at;
                    break;
                }
                if (d < best) {
                    best = d;
                    bestAt = at;
                }
            }
            double v = total > 0 ? bestAt / total * endValue : endValue;
            value[static_cast<size_t>(y) * cov.width + x] =
                static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunTool("reveal_gen", [&] {
        fs::path font, strokes, out;
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string a = argv[i];
            if (a == "--font")
                font = argv[i + 1];
            else if (a == "--strokes")
                strokes = argv[i + 1];
            else if (a == "--out")
                out = argv[i + 1];
            else
                throw tools::ToolError("unknown option " + a);
        }
        if (font.empty() || strokes.empty() || out.empty() || argc % 2 == 0)
            throw tools::ToolError("usage: reveal_gen --font FONT.ttf --strokes FILE --out DIR");

        StrokeSource src = ParseStrokes(strokes);
        tools::GlyphFont glyphs(font);
        double penRadius = glyphs.StemWidth() / 2.0 + 1.0;
        fs::create_directories(out);
        std::ostringstream runtime;
        runtime << "# Strokes of the glyph pictures in writing order, one a line: picture, then\n"
                   "# the points x,y in the picture's pixels (x from its left edge, y down from\n"
                   "# the top line of the 195-pixel frame).\n";
        for (const auto& [n, glyph] : src.glyphs) {
            tools::GlyphPicture pic = glyphs.Picture(n);
            for (const Stroke& st : glyph.strokes) {
                for (const Point& p : st.points) {
                    double fx = p.x + pic.originX;
                    if (fx < 0 || fx > pic.whole.width || p.y < 0 || p.y > tools::kFrameHeight)
                        throw tools::SourceError(
                            src.file, st.line,
                            "point " + std::to_string(p.x) + "," + std::to_string(p.y) +
                                " lies outside the frame of picture " + std::to_string(n) + " (x " +
                                std::to_string(-pic.originX) + " to " +
                                std::to_string(pic.whole.width - pic.originX) + ", y 0 to " +
                                std::to_string(tools::kFrameHeight) + ")");
                }
            }
            int end = kEndValue[static_cast<size_t>(n - 1)];
            std::vector<uint8_t> field = BuildField(pic, glyph, end, penRadius);
            int maxValue = 0;
            for (size_t i = 0; i < field.size(); ++i)
                if (pic.whole.alpha[i]) maxValue = std::max(maxValue, static_cast<int>(field[i]));
            if (maxValue != end)
                throw tools::SourceError(src.file, glyph.strokes.back().line,
                                         "the last stroke of picture " + std::to_string(n) +
                                             " does not end on the glyph's ink");
            tools::SaveFieldPng(pic.whole, field, out / (std::to_string(n) + ".png"));
            for (const Stroke& st : glyph.strokes) {
                runtime << n;
                for (const Point& p : st.points) runtime << ' ' << p.x + pic.originX << ',' << p.y;
                runtime << '\n';
            }
        }
        tools::WriteFileAtomically(out / "strokes.txt", runtime.str());
        return 0;
    });
}
