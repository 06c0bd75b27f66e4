// The art generator's painter: shapes, paints, compositing, resampling and PNG files.
#include "tools/art/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tools/ToolSupport.h"

namespace art {

namespace {

// Used where degrees become radians, in StarShape and Rotate.
constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Smallest box around both. An empty box is passed over, so its coordinates cannot stretch the
// result.
Box Join(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

// Overlap of two boxes. When they do not touch, an end comes out before its start: spans 0..10 and
// 20..30 give x0 = 20, x1 = 10. Fill tests for an empty box before it loops.
Box Meet(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
            std::min(a.y1, b.y1)};
}

// Moves each side outwards by d; a negative d would shrink the box, which is why Grow passes at
// least 0.
Box Widen(const Box& b, float d) { return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d}; }

// Lets unique_ptr release SDL surfaces, so the throws in SavePng and LoadPng do not leak them.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Weights of one output sample of a 1-D resampling: first source index and its weights.
struct Taps {
    // May be negative, or run past the last source index when enlarging; Resized clamps each index
    // before it reads.
    int first = 0;
    // One weight per consecutive source index from first onwards, scaled by ResampleTaps to add up
    // to 1.
    std::vector<float> weights;
};

float CatmullRom(float t) {
    t = std::fabs(t);
    if (t < 1) return 1.5f * t * t * t - 2.5f * t * t + 1;
    if (t < 2) return -0.5f * t * t * t + 2.5f * t * t - 4 * t + 2;
    return 0;
}

// Builds the weights for one axis, which Resized then applies to every row or column. Enlarging
// (and equal size) uses four cubic taps; shrinking averages the covered source span, so no source
// pixel is skipped.
std::vector<Taps> ResampleTaps(int from, int to) {
    std::vector<Taps> taps(static_cast<size_t>(to));
    float scale = static_cast<float>(to) / static_cast<float>(from);
    for (int i = 0; i < to; ++i) {
        Taps& t = taps[static_cast<size_t>(i)];
        if (scale >= 1) {
            // Pixel centres sit at half positions, hence the two 0.5 shifts. From 2 to 4 pixels,
            // output 1 has centre 1.5 / 2 - 0.5 = 0.25, so base is -1 and the taps are -1, 0, 1
            // and 2.
            float centre = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
            int base = static_cast<int>(std::floor(centre)) - 1;
            t.first = base;
            for (int k = 0; k < 4; ++k) t.weights.push_back(CatmullRom(centre - static_cast<float>(base + k)));
        } else {
            // Area average: the output pixel covers [a, b) of the source.
            float a = static_cast<float>(i) / scale;
            float b = static_cast<float>(i + 1) / scale;
            int first = static_cast<int>(std::floor(a));
            // The span's end is exclusive, hence the - 1, and the min keeps rounding in b from
            // going past the source. From 5 to 2 pixels, output 0 covers 0 to 2.5 and so takes
            // indices 0, 1 and 2.
            int last = std::min(from - 1, static_cast<int>(std::ceil(b)) - 1);
            t.first = first;
            for (int k = first; k <= last; ++k) {
                float lo = std::max(a, static_cast<float>(k));
                float hi = std::min(b, static_cast<float>(k + 1));
                // Weight is the length of source pixel k inside the span. In the 5 to 2 case these
                // are 1, 1 and 0.5, which the division below turns into 0.4, 0.4 and 0.2.
                t.weights.push_back(std::max(0.0f, hi - lo));
            }
        }
        // Normalising keeps flat areas at their exact brightness in spite of rounding.
        float sum = 0;
        for (float w : t.weights) sum += w;
        if (sum > 0) {
            for (float& w : t.weights) w /= sum;
        }
    }
    return taps;
}

// Keeps a premultiplied pixel valid after filters that overshoot.
void Settle(float* p) {
    // Alpha has to be clamped first, because it is the upper limit for the colour channels: in
    // premultiplied form no channel may exceed alpha.
    p[3] = Clamp01(p[3]);
    for (int c = 0; c < 3; ++c) p[c] = std::clamp(p[c], 0.0f, p[3]);
}

}  // namespace

// Splits 0xRRGGBB into channels of 0..1; 0xFF8000 gives 1, 0.502 and 0. Bits above the lowest 24
// are ignored. The colour is straight, not premultiplied; Fill and Silhouette multiply by alpha
// themselves.
Color Hex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

// Blends all four channels, alpha included. t is not clamped here; Linear and Radial clamp it
// before they call.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Replaces the alpha rather than scaling it.
Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

// Positive f moves towards black and negative f towards white, by its size: 0.25 on a channel of
// 0.8 gives 0.6, -0.25 gives 0.85. The target carries the same alpha, so opacity does not change.
Color Shade(const Color& c, float f) {
    Color target = f >= 0 ? Color{0, 0, 0, c.a} : Color{1, 1, 1, c.a};
    return Mix(c, target, std::fabs(f));
}

// ---- shapes ----

Shape Circle(Vec2 c, float r) {
    // Shapes are signed distances, negative inside and positive outside, paired with a box that
    // must enclose the shape, since Fill looks at no pixel far outside that box.
    return {[=](float x, float y) { return std::hypot(x - c.x, y - c.y) - r; },
            {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// An approximate distance: k0 is 1 on the outline, and dividing by k1 turns the relative error
// into pixels. It is accurate near the outline, which is where Fill's edge smoothing needs it.
Shape Ellipse(Vec2 c, float rx, float ry) {
    return {[=](float x, float y) {
                float px = (x - c.x), py = (y - c.y);
                float k0 = std::hypot(px / rx, py / ry);
                float k1 = std::hypot(px / (rx * rx), py / (ry * ry));
                // At the centre k1 is 0 and the division would fail, so the depth to the nearest
                // side is returned directly.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape RoundRect(float x, float y, float w, float h, float r) {
    // A radius beyond half the shorter side would make the inner half sizes negative. A 144 by 34
    // bar with radius 17 ends in full half circles.
    r = std::min({r, w / 2, h / 2});
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
    return {[=](float px, float py) {
                // Distance to an inner rectangle shrunk by r, less r again. For a 100 by 40 box
                // with radius 10, a point 25 below the centre has qx = -40 and qy = 15, so the
                // result is 15 - 10 = 5, the true gap to the edge.
                float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
                float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                float inside = std::min(std::max(qx, qy), 0.0f);
                return outside + inside - r;
            },
            {x, y, x + w, y + h}};
}

// Distance to the nearest edge, with the sign taken from an even-odd crossing test, so the winding
// direction of the points does not matter. The last point is joined to the first.
Shape Polygon(std::vector<Vec2> pts) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    // The box is measured before the points are moved away here. Copies of the returned shape
    // share this one list instead of duplicating it.
    auto shared = std::make_shared<std::vector<Vec2>>(std::move(pts));
    return {[shared](float x, float y) {
                const std::vector<Vec2>& v = *shared;
                size_t n = v.size();
                float best = 1e18f;
                bool inside = false;
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                    float wx = x - v[i].x, wy = y - v[i].y;
                    float len2 = ex * ex + ey * ey;
                    // Nearest position along the edge, held to its two ends; the length check
                    // covers two equal neighbouring points.
                    float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
                    float dx = wx - ex * t, dy = wy - ey * t;
                    best = std::min(best, dx * dx + dy * dy);
                    bool a = v[i].y > y, c = v[j].y > y;
                    // Counts edges crossed by a ray going right. The a != c test comes first and
                    // also rules out horizontal edges, whose height difference would make the
                    // division fail.
                    if (a != c && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                        inside = !inside;
                }
                float d = std::sqrt(best);
                return inside ? -d : d;
            },
            b};
}

// Distance to the segment from a to b, less r. When both ends coincide t stays 0 and the shape is
// a circle.
Shape Capsule(Vec2 a, Vec2 b, float r) {
    return {[=](float x, float y) {
                float ex = b.x - a.x, ey = b.y - a.y;
                float wx = x - a.x, wy = y - a.y;
                float len2 = ex * ex + ey * ey;
                float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
                return std::hypot(wx - ex * t, wy - ey * t) - r;
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
             std::max(a.y, b.y) + r}};
}

// Alternates outer and inner vertices every 180 / points degrees, 36 for five points, starting
// straight up at deg 0 and turning clockwise because y grows downwards.
Shape StarShape(Vec2 c, float outer, float inner, int points, float deg, float rounding) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Radii are reduced by rounding and Grow adds it back below, which rounds the tips while
        // they still reach out to outer.
        float r = (i % 2 == 0 ? outer : inner) - rounding;
        float a = (deg + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * kPi / 180.0f;
        pts.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
    }
    return Grow(Polygon(std::move(pts)), rounding);
}

// The nearer of two surfaces wins. Inside an overlap the value can understate the true depth, so
// growing a union by a negative amount is less exact there than growing it outwards.
Shape Union(Shape a, Shape b) {
    Box box = Join(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::min(a(x, y), b(x, y));
            },
            box};
}

// A point is inside only when both distances are negative, hence the larger one.
Shape Intersect(Shape a, Shape b) {
    Box box = Meet(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::max(a(x, y), b(x, y));
            },
            box};
}

// Negating b's distance swaps its inside and outside. Cutting never extends a, so its box still
// holds.
Shape Subtract(Shape a, Shape b) {
    Box box = a.bounds;
    return {[a = std::move(a.distance), b = std::move(b.distance)](float x, float y) {
                return std::max(a(x, y), -b(x, y));
            },
            box};
}

// Lowering the distance by d pushes the outline out, or in for a negative d. Then the box stays as
// it was, larger than needed but still enclosing the shape.
Shape Grow(Shape s, float d) {
    Box box = Widen(s.bounds, std::max(d, 0.0f));
    return {[f = std::move(s.distance), d](float x, float y) { return f(x, y) - d; }, box};
}

Shape Rotate(Shape s, Vec2 pivot, float deg) {
    float a = deg * kPi / 180.0f;
    float cs = std::cos(a), sn = std::sin(a);
    Box in = s.bounds;
    // The new box encloses the four turned corners, so it may be looser than the shape itself.
    Box out{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : {Vec2{in.x0, in.y0}, Vec2{in.x1, in.y0}, Vec2{in.x0, in.y1}, Vec2{in.x1, in.y1}}) {
        float dx = p.x - pivot.x, dy = p.y - pivot.y;
        float rx = pivot.x + dx * cs - dy * sn, ry = pivot.y + dx * sn + dy * cs;
        out.x0 = std::min(out.x0, rx);
        out.y0 = std::min(out.y0, ry);
        out.x1 = std::max(out.x1, rx);
        out.y1 = std::max(out.y1, ry);
    }
    // The sample point is turned back by the same angle and looked up in the unturned shape; that
    // is why the signs of sn are opposite to those used for the corners.
    return {[f = std::move(s.distance), pivot, cs, sn](float x, float y) {
                float dx = x - pivot.x, dy = y - pivot.y;
                return f(pivot.x + dx * cs + dy * sn, pivot.y - dx * sn + dy * cs);
            },
            out};
}

// A band centred on the outline, half its width on each side. Width 6 covers 3 pixels inwards and
// 3 outwards.
Shape Ring(Shape s, float width) {
    Box box = Widen(s.bounds, width / 2);
    return {[f = std::move(s.distance), width](float x, float y) {
                return std::fabs(f(x, y)) - width / 2;
            },
            box};
}

// ---- paints ----

Paint Solid(Color c) {
    return [c](float, float) { return c; };
}

// Projects the point on the line between the two ends. Beyond them the end colours continue, and
// equal ends give c0 throughout.
Paint Linear(Vec2 from, Vec2 to, Color c0, Color c1) {
    float dx = to.x - from.x, dy = to.y - from.y;
    float len2 = dx * dx + dy * dy;
    return [=](float x, float y) {
        float t = len2 > 0 ? Clamp01(((x - from.x) * dx + (y - from.y) * dy) / len2) : 0;
        return Mix(c0, c1, t);
    };
}

// Beyond radius the outer colour continues.
Paint Radial(Vec2 centre, float radius, Color inner, Color outer) {
    return [=](float x, float y) {
        return Mix(inner, outer, Clamp01(std::hypot(x - centre.x, y - centre.y) / radius));
    };
}

// ---- image ----

Image::Image(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// Composites the paint over the image, with edge smoothing taken from the distance. Pixels are
// stored premultiplied, so the straight paint colour is multiplied by its final alpha on the way
// in.
void Image::Fill(const Shape& s, const Paint& paint, float opacity) {
    // The margin leaves room for the half-covered edge pixels; the meeting with the image area
    // keeps every At call in range.
    Box b = Meet(Widen(s.bounds, 1.5f), {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
    if (b.Empty()) return;
    int x0 = static_cast<int>(std::floor(b.x0)), y0 = static_cast<int>(std::floor(b.y0));
    int x1 = static_cast<int>(std::ceil(b.x1)), y1 = static_cast<int>(std::ceil(b.y1));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // Coverage falls from 1 to 0 over one pixel across the outline: distance 0 gives 0.5,
            // 0.25 outside gives 0.25, and half a pixel or more outside gives nothing.
            float cover = Clamp01(0.5f - s.distance(fx, fy));
            if (cover <= 0) continue;
            Color c = paint(fx, fy);
            float a = Clamp01(c.a * cover * opacity);
            float* p = At(x, y);
            p[0] = c.r * a + p[0] * (1 - a);
            p[1] = c.g * a + p[1] * (1 - a);
            p[2] = c.b * a + p[2] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
    }
}

// Places src over this image with its top left corner at (ox, oy). Parts that fall outside are
// clipped, so negative offsets are fine.
void Image::Draw(const Image& src, int ox, int oy, float opacity) {
    for (int y = 0; y < src.height_; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < src.width_; ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= width_) continue;
            const float* s = src.At(x, y);
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* d = At(tx, ty);
            // The source is already premultiplied, so it is scaled by opacity only, not by alpha
            // again.
            for (int c = 0; c < 3; ++c) d[c] = s[c] * opacity + d[c] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
}

// The reverse order of Draw: src shows only through what this image leaves transparent. Where the
// alpha here is 1, keep is 0 and the pixel stays unchanged.
void Image::DrawUnder(const Image& src, int ox, int oy) {
    for (int y = 0; y < src.height_; ++y) {
        int ty = oy + y;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < src.width_; ++x) {
            int tx = ox + x;
            if (tx < 0 || tx >= width_) continue;
            const float* s = src.At(x, y);
            float* d = At(tx, ty);
            float keep = 1 - d[3];
            for (int c = 0; c < 4; ++c) d[c] = d[c] + s[c] * keep;
        }
    }
}

Image Image::Resized(int w, int h) const {
    // The same size returns an unfiltered copy.
    if (w == width_ && h == height_) return *this;
    // Works one axis at a time, rows into mid and then columns into out, which costs far fewer
    // reads than a two-dimensional filter. Filtering premultiplied values keeps the colour of
    // transparent pixels from bleeding into the edges.
    std::vector<Taps> tx = ResampleTaps(width_, w), ty = ResampleTaps(height_, h);
    Image mid(w, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < w; ++x) {
            const Taps& t = tx[static_cast<size_t>(x)];
            float* d = mid.At(x, y);
            for (size_t k = 0; k < t.weights.size(); ++k) {
                // Taps beyond the border repeat the edge pixel.
                int sx = std::clamp(t.first + static_cast<int>(k), 0, width_ - 1);
                const float* s = At(sx, y);
                for (int c = 0; c < 4; ++c) d[c] += s[c] * t.weights[k];
            }
        }
    }
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        const Taps& t = ty[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            float* d = out.At(x, y);
            for (size_t k = 0; k < t.weights.size(); ++k) {
                int sy = std::clamp(t.first + static_cast<int>(k), 0, height_ - 1);
                const float* s = mid.At(x, sy);
                for (int c = 0; c < 4; ++c) d[c] += s[c] * t.weights[k];
            }
            // Only the final values are settled; mid may hold overshoot that the second pass still
            // averages.
            Settle(d);
        }
    }
    return out;
}

// Cuts to the smallest rectangle holding every pixel whose alpha is above threshold. Fainter
// pixels inside that rectangle are copied as they are.
Image Image::Trimmed(float threshold) const {
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (AlphaAt(x, y) > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    // x1 keeps its starting -1 only when no pixel passed, and then the result is an empty image.
    if (x1 < 0) return Image();
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) std::copy_n(At(x, y), 4, out.At(x - x0, y - y0));
    }
    return out;
}

// Spreads the alpha outwards by radius and paints it in one colour; the source's own colours are
// not used. The size stays the same, so a picture needs enough clear margin beforehand, which
// Sticker provides through Padded.
Image Image::Silhouette(float radius, Color c) const {
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    int reach = static_cast<int>(std::ceil(radius + 0.5f));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            // A disc with a soft rim: at radius 6 an offset of 5 weighs 1, one of 6 weighs 0.5 and
            // one of 7 nothing.
            float w = Clamp01(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
            if (w > 0) taps.push_back({dx, dy, w});
        }
    }
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (const Tap& t : taps) {
                int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
                best = std::max(best, AlphaAt(sx, sy) * t.weight);
                // Full alpha cannot be beaten, so the remaining taps are skipped.
                if (best >= 1) break;
            }
            float a = best * c.a;
            float* d = out.At(x, y);
            d[0] = c.r * a;
            d[1] = c.g * a;
            d[2] = c.b * a;
            d[3] = a;
        }
    }
    return out;
}

// Three rounds of box averaging come close to a Gaussian. Each round goes across from a into b,
// then down from b back into a, so the result ends in a.
Image Image::Blurred(int radius) const {
    if (radius <= 0) return *this;
    Image a = *this, b(width_, height_);
    // Half width of one box. Radius 8 gives 4, a window of 9 pixels, and a total reach of 12 after
    // three passes; radius 1 still blurs.
    int r = std::max(1, radius / 2);
    float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                float* d = b.At(x, y);
                for (int c = 0; c < 4; ++c) d[c] = 0;
                for (int k = -r; k <= r; ++k) {
                    int sx = x + k;
                    // Neighbours outside count as transparent, as norm is not adjusted, so the
                    // picture fades towards its borders.
                    if (sx < 0 || sx >= width_) continue;
                    const float* s = a.At(sx, y);
                    for (int c = 0; c < 4; ++c) d[c] += s[c] * norm;
                }
            }
        }
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                float* d = a.At(x, y);
                for (int c = 0; c < 4; ++c) d[c] = 0;
                for (int k = -r; k <= r; ++k) {
                    int sy = y + k;
                    if (sy < 0 || sy >= height_) continue;
                    const float* s = b.At(x, sy);
                    for (int c = 0; c < 4; ++c) d[c] += s[c] * norm;
                }
            }
        }
    }
    return a;
}

// Colour channels also take c.a, since they are premultiplied and have to shrink together with
// alpha.
Image Image::Tinted(Color c) const {
    Image out = *this;
    for (size_t i = 0; i < out.px_.size(); i += 4) {
        out.px_[i] *= c.r * c.a;
        out.px_[i + 1] *= c.g * c.a;
        out.px_[i + 2] *= c.b * c.a;
        out.px_[i + 3] *= c.a;
    }
    return out;
}

Image Image::Sharpened(int radius, float amount) const {
    // Works on straight colour against the alpha-weighted neighbourhood, and leaves alpha
    // alone, so transparent surroundings add no halo at the outline.
    Image soft = Blurred(radius);
    Image out = *this;
    for (size_t i = 0; i < out.px_.size(); i += 4) {
        float a = px_[i + 3], sa = soft.px_[i + 3];
        // Both alphas are divisors below; a fully transparent pixel has no colour to sharpen.
        if (a <= 0 || sa <= 0) continue;
        for (int c = 0; c < 3; ++c) {
            float here = px_[i + c] / a, around = soft.px_[i + c] / sa;
            // Pushes the colour away from its surroundings: 0.6 against 0.5 with amount 0.5 gives
            // 0.65. It is clamped while straight and then multiplied by alpha again, so no channel
            // exceeds alpha.
            out.px_[i + c] = Clamp01(here + amount * (here - around)) * a;
        }
    }
    return out;
}

// Puts the picture on a clear w by h canvas; whatever does not fit is cut off.
Image Image::Padded(int w, int h, int offsetX, int offsetY) const {
    Image out(w, h);
    out.Draw(*this, offsetX, offsetY);
    return out;
}

// Mirrors across the diagonal from bottom left to top right, so width and height swap. In a
// picture 3 wide and 2 high, pixel (0, 0) lands at (1, 2), the opposite corner.
Image Image::Flipped() const {
    Image out(height_, width_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float* p = At(x, y);
            float* q = out.At(height_ - 1 - y, width_ - 1 - x);
            for (int k = 0; k < 4; ++k) q[k] = p[k];
        }
    }
    return out;
}

int Image::OpaqueCount(float threshold) const {
    int n = 0;
    // Alpha is the fourth of each four floats, hence the start at 3.
    for (size_t i = 3; i < px_.size(); i += 4) n += px_[i] > threshold ? 1 : 0;
    return n;
}

// Writes 8-bit straight alpha, as PNG stores it, and throws ToolError on failure.
void Image::SavePng(const std::filesystem::path& file) const {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) throw tools::ToolError(std::string("surface: ") + SDL_GetError());
    auto* rows = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float* p = At(x, y);
            // Rows are stepped by pitch, which may be larger than width times 4.
            uint8_t* q = rows + y * s->pitch + x * 4;
            float a = Clamp01(p[3]);
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication; at alpha 0 there is nothing to divide, so black is
                // stored.
                float v = a > 0 ? Clamp01(p[c] / a) : 0;
                q[c] = static_cast<uint8_t>(std::lround(v * 255.0f));
            }
            q[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    std::error_code ec;
    // The result is not checked here, because a folder that could not be made lets the save below
    // fail with its own message.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    // The picture goes to a temporary name in the same folder and is renamed once complete, so a
    // failed write leaves an existing file untouched.
    if (IMG_SavePNG(s.get(), tmp.c_str()) != 0)
        throw tools::ToolError("cannot write " + file.string() + ": " + IMG_GetError());
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw tools::ToolError("cannot write " + file.string() + ": " + ec.message());
}

Image Image::LoadPng(const std::filesystem::path& file) {
    Surface raw(IMG_Load(file.c_str()));
    if (!raw) throw tools::ToolError("cannot load " + file.string() + ": " + IMG_GetError());
    // Converting first means palette, grey or RGB files all reach FromRgba as four bytes in the
    // order R, G, B, A.
    Surface s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!s) throw tools::ToolError("cannot convert " + file.string() + ": " + SDL_GetError());
    return FromRgba(s->w, s->h, static_cast<const uint8_t*>(s->pixels), s->pitch);
}

// Copies the pixels into floats, so the caller's buffer is not needed afterwards. pitch is the
// distance between rows in bytes.
Image Image::FromRgba(int width, int height, const uint8_t* rgba, int pitch,
                       bool premultiplied) {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* q = rgba + y * pitch + x * 4;
            float* p = out.At(x, y);
            float a = static_cast<float>(q[3]) / 255.0f;
            float k = premultiplied ? 1.0f : a;
            // Straight input is multiplied by alpha: a byte of 200 at alpha 128 becomes 0.784 *
            // 0.502 = 0.394. The min holds premultiplied input to the same limit, no channel above
            // alpha.
            for (int c = 0; c < 3; ++c) p[c] = std::min(a, static_cast<float>(q[c]) / 255.0f * k);
            p[3] = a;
        }
    }
    return out;
}

}  // namespace art
