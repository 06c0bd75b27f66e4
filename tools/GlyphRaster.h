// The four-line grid, the glyph picture table and the Andika rasteriser shared by the
// glyph and writing-field generators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tools {

// One band of the four-line grid; a frame is three bands (upper, middle, lower).
inline constexpr int kBand = 65;
inline constexpr int kFrameHeight = 3 * kBand;
inline constexpr int kBaseline = 2 * kBand;  // first row below the baseline
inline constexpr int kXHeightTop = kBand;    // first row of the middle band
// Blank columns on each side of a glyph's advance (more only where ink would be cut).
inline constexpr int kMargin = 2;
// The tile raises a tone mark this much over picture 6; the mark must then clear its dots.
inline constexpr int kRaiseOverDots = 10;
// Blank rows left between a raised tone mark and the dots of u-umlaut.
inline constexpr int kDotClearance = 4;
// Tone marks are drawn at this fraction of the letter size.
inline constexpr double kToneMarkScale = 0.8;

// An 8-bit coverage image: the alpha of one picture.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    Coverage() = default;
    Coverage(int w, int h) : width(w), height(h), alpha(static_cast<size_t>(w) * h, 0) {}
    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
    uint8_t& At(int x, int y) { return alpha[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return width == 0 || height == 0; }
    int FirstInkRow() const;  // -1 when blank
    int LastInkRow() const;   // -1 when blank
};

// A glyph picture of the letter tile: its number, its letter, the character drawn as the
// picture and the character of the whole written glyph (with the dot(s) for 4 and 6).
struct PictureInfo {
    int number;
    const char* name;
    char32_t body;
    char32_t whole;
};

// Pictures 1 to 26 in number order.
const std::vector<PictureInfo>& GlyphPictures();
const PictureInfo* FindPicture(int number);

// One rendered glyph picture in its frame (kFrameHeight rows, baseline at kBaseline).
struct GlyphPicture {
    int number = 0;
    int originX = 0;  // column of the pen position at the left of the advance
    int advance = 0;
    Coverage body;   // what the picture shows (4 and 6 without their dots)
    Coverage whole;  // the whole written glyph, dots included
    Coverage mark;   // the dot(s) alone for 4 and 6, in the same frame; empty otherwise
};

// Andika at the size whose x-height is exactly one band.
class GlyphFont {
  public:
    explicit GlyphFont(const std::filesystem::path& ttf);  // throws ToolError
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    int PointSize() const;
    GlyphPicture Picture(int number) const;  // 1 to 26
    // Tone mark 1 to 4 in a frame of its own width, placed over a middle-band vowel.
    Coverage ToneMark(int tone) const;
    // Width of a vertical stem (the l), for telling which stroke a pixel lies on.
    int StemWidth() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA: white where the coverage has ink, alpha = coverage.
void SaveWhitePng(const Coverage& c, const std::filesystem::path& file);
// Writes RGBA: R = G = B = value, alpha = coverage.
void SaveFieldPng(const Coverage& c, const std::vector<uint8_t>& value,
                  const std::filesystem::path& file);

}  // namespace tools
