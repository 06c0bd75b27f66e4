// A small vector-style painter for the art generator: RGBA images, signed-distance shapes
// with anti-aliased edges, gradients, resampling, outlines, glows and PNG output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace art {

struct Vec2 {
    float x = 0;
    float y = 0;
};

// A colour in straight (not premultiplied) sRGB, each part 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha of 0..1.
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(const Color& a, const Color& b, float t);
Color WithAlpha(Color c, float alpha);
// Towards black (f > 0) or towards white (f < 0) by |f|.
Color Shade(const Color& c, float f);

// Pixel bounds [x0, x1) x [y0, y1); empty when x1 <= x0 or y1 <= y0.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// A shape: the signed distance in pixels from a point to its outline (negative inside) and
// a box outside of which the distance is positive. Distances of combined shapes are only
// exact near the outline, which is all that edge smoothing needs.
struct Shape {
    std::function<float(float, float)> distance;
    Box bounds;
};

Shape Circle(Vec2 c, float r);
Shape Ellipse(Vec2 c, float rx, float ry);
// Axis-aligned rectangle from its top-left corner, corners rounded by r.
Shape RoundRect(float x, float y, float w, float h, float r);
// Closed polygon (either winding).
Shape Polygon(std::vector<Vec2> points);
// A thick line with round ends.
Shape Capsule(Vec2 a, Vec2 b, float r);
// A regular star of n points, outer and inner radius, first point at angle deg (0 = up).
Shape StarShape(Vec2 c, float outer, float inner, int points, float deg, float rounding);
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// Grows (d > 0) or shrinks (d < 0) a shape.
Shape Grow(Shape s, float d);
// The shape turned by deg (clockwise on screen) about a pivot.
Shape Rotate(Shape s, Vec2 pivot, float deg);
// The outline as a band of the given width.
Shape Ring(Shape s, float width);

// A colour for every point: solid, linear or radial gradients.
using Paint = std::function<Color(float, float)>;
Paint Solid(Color c);
Paint Linear(Vec2 from, Vec2 to, Color c0, Color c1);
Paint Radial(Vec2 centre, float radius, Color inner, Color outer);

class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Premultiplied RGBA of one pixel.
    const float* At(int x, int y) const { return &px_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    float* At(int x, int y) { return &px_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    float AlphaAt(int x, int y) const { return At(x, y)[3]; }

    // Paints a shape over the image; edges are smoothed over one pixel.
    void Fill(const Shape& s, const Paint& p, float opacity = 1.0f);
    void Fill(const Shape& s, Color c) { Fill(s, Solid(c)); }
    // Paints the image src over this one with its top-left at (x, y).
    void Draw(const Image& src, int x, int y, float opacity = 1.0f);
    // Paints this image under what is already there (for shadows and capes).
    void DrawUnder(const Image& src, int x, int y);

    // The image at another size: area averaging when shrinking, Catmull-Rom when growing.
    Image Resized(int width, int height) const;
    // The smallest sub-image holding every pixel of alpha above threshold (0..1).
    Image Trimmed(float threshold = 0.02f) const;
    // The silhouette grown by radius, filled with one colour (a sticker edge or glow base).
    Image Silhouette(float radius, Color c) const;
    // A blurred copy (three box passes, about a Gaussian of the given radius).
    Image Blurred(int radius) const;
    // A copy with every colour multiplied by c (alpha too).
    Image Tinted(Color c) const;
    // Sharpens detail lost in upscaling (unsharp mask).
    Image Sharpened(int radius, float amount) const;
    // The same picture on a larger canvas, centred (or at offset).
    Image Padded(int width, int height, int offsetX, int offsetY) const;

    // The picture mirrored across its anti-diagonal (top-right to bottom-left): the pixel at
    // (x, y) goes to (height - 1 - y, width - 1 - x), so the width and height change places. A
    // picture drawn upright this way looks as the original does drawn mirrored across the
    // diagonal of the screen.
    Image Flipped() const;

    // Number of pixels with alpha above threshold.
    int OpaqueCount(float threshold = 0.5f) const;

    // Writes an RGBA PNG through a temporary sibling; throws tools::ToolError on failure.
    void SavePng(const std::filesystem::path& file) const;
    // Loads an RGBA PNG; throws tools::ToolError on failure.
    static Image LoadPng(const std::filesystem::path& file);
    // From 8-bit RGBA rows, straight or already premultiplied.
    static Image FromRgba(int width, int height, const uint8_t* rgba, int pitch,
                          bool premultiplied = false);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> px_;
};

}  // namespace art
