// The Andika rasteriser: renders glyphs with SDL_ttf into frames of the four-line grid.
#include "tools/GlyphRaster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/ToolSupport.h"

namespace tools {

int Coverage::FirstInkRow() const {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (At(x, y)) return y;
    return -1;
}

int Coverage::LastInkRow() const {
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            if (At(x, y)) return y;
    return -1;
}

const std::vector<PictureInfo>& GlyphPictures() {
    static const std::vector<PictureInfo> pictures = {
        {1, "a", U'a', U'a'},      {2, "o", U'o', U'o'},  {3, "e", U'e', U'e'},
        {4, "i", U'\u0131', U'i'}, {5, "u", U'u', U'u'},  {6, "ü", U'u', U'\u00fc'},
        {7, "b", U'b', U'b'},      {8, "p", U'p', U'p'},  {9, "m", U'm', U'm'},
        {10, "f", U'f', U'f'},     {11, "d", U'd', U'd'}, {12, "t", U't', U't'},
        {13, "n", U'n', U'n'},     {14, "l", U'l', U'l'}, {15, "g", U'g', U'g'},
        {16, "k", U'k', U'k'},     {17, "h", U'h', U'h'}, {18, "j", U'j', U'j'},
        {19, "q", U'q', U'q'},     {20, "x", U'x', U'x'}, {21, "r", U'r', U'r'},
        {22, "z", U'z', U'z'},     {23, "c", U'c', U'c'}, {24, "s", U's', U's'},
        {25, "y", U'y', U'y'},     {26, "w", U'w', U'w'},
    };
    return pictures;
}

const PictureInfo* FindPicture(int number) {
    const auto& all = GlyphPictures();
    if (number < 1 || number > static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<size_t>(number - 1)];
}

namespace {

// The spacing tone letters: macron, acute, caron, grave.
constexpr char32_t kToneChars[4] = {U'\u02c9', U'\u02ca', U'\u02c7', U'\u02cb'};

// A glyph as SDL_ttf draws it: coverage of its surface, the surface column of the pen
// position and the surface row of the baseline.
struct Raw {
    Coverage cov;
    int penX = 0;
    int baselineRow = 0;
    int advance = 0;
    int inkMinX = 0, inkMaxX = -1;  // ink columns relative to the pen position
};

Raw RenderRaw(TTF_Font* font, char32_t c) {
    if (!TTF_GlyphIsProvided32(font, c))
        throw ToolError("the font has no glyph U+" + std::to_string(static_cast<unsigned>(c)));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) != 0)
        throw ToolError(std::string("glyph metrics: ") + TTF_GetError());
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
    if (!s) throw ToolError(std::string("render: ") + TTF_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) throw ToolError(std::string("convert: ") + SDL_GetError());
    Raw r;
    r.cov = Coverage(rgba->w, rgba->h);
    const auto* px = static_cast<const uint8_t*>(rgba->pixels);
    int x0 = rgba->w, x1 = -1;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            uint8_t a = px[y * rgba->pitch + x * 4 + 3];
            r.cov.At(x, y) = a;
            if (a) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        }
    }
    SDL_FreeSurface(rgba);
    // SDL_ttf starts the pen at column 0, or further right by the overhang of a glyph that
    // reaches left of its origin; it draws the baseline at the font's ascent.
    r.penX = std::max(0, -minx);
    r.baselineRow = TTF_FontAscent(font);
    r.advance = adv;
    if (x1 >= 0) {
        r.inkMinX = x0 - r.penX;
        r.inkMaxX = x1 - r.penX;
    }
    return r;
}

// Copies a raw glyph into a frame so that its pen position lands on column originX and its
// baseline on kBaseline, shifted by dy rows.
void Blit(const Raw& r, Coverage& frame, int originX, int dy = 0) {
    for (int y = 0; y < r.cov.height; ++y) {
        int fy = y - r.baselineRow + kBaseline + dy;
        for (int x = 0; x < r.cov.width; ++x) {
            uint8_t a = r.cov.At(x, y);
            if (!a) continue;
            int fx = x - r.penX + originX;
            if (fx < 0 || fx >= frame.width || fy < 0 || fy >= frame.height)
                throw ToolError("glyph ink falls outside its frame");
            frame.At(fx, fy) = std::max(frame.At(fx, fy), a);
        }
    }
}

int XHeight(TTF_Font* font) {
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics32(font, U'x', &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
    return maxy;
}

void SavePng(const Coverage& c, const std::vector<uint8_t>* value,
             const std::filesystem::path& file) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw ToolError(std::string("surface: ") + SDL_GetError());
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            uint8_t a = c.At(x, y);
            uint8_t v = value ? (*value)[static_cast<size_t>(y) * c.width + x] : 255;
            p[0] = p[1] = p[2] = v;
            p[3] = a;
        }
    }
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int rc = IMG_SavePNG(s, tmp.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw ToolError("cannot write " + file.string() + ": " + IMG_GetError());
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw ToolError("cannot write " + file.string() + ": " + ec.message());
}

}  // namespace

struct GlyphFont::Impl {
    TTF_Font* font = nullptr;
    TTF_Font* markFont = nullptr;
    int pointSize = 0;
    ~Impl() {
        if (markFont) TTF_CloseFont(markFont);
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }
};

GlyphFont::GlyphFont(const std::filesystem::path& ttf) : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) throw ToolError(std::string("TTF_Init: ") + TTF_GetError());
    auto open = [&](int size) {
        TTF_Font* f = TTF_OpenFont(ttf.c_str(), size);
        if (!f) throw ToolError("cannot open font " + ttf.string() + ": " + TTF_GetError());
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        return f;
    };
    // The x of Andika has a flat top, so its height is the font's real x-height. Estimate
    // the size from a large rendering, then take the size nearest it whose hinted x-height is
    // exactly one band.
    TTF_Font* probe = open(1000);
    int x1000 = XHeight(probe);
    TTF_CloseFont(probe);
    if (x1000 <= 0) throw ToolError("the font has no usable x");
    int guess = static_cast<int>(std::lround(1000.0 * kBand / x1000));
    int best = guess, bestErr = 1 << 30;
    for (int size = guess - 3; size <= guess + 3; ++size) {
        TTF_Font* f = open(size);
        int err = std::abs(XHeight(f) - kBand) * 16 + std::abs(size - guess);
        TTF_CloseFont(f);
        if (err < bestErr) {
            bestErr = err;
            best = size;
        }
    }
    impl_->pointSize = best;
    impl_->font = open(best);
    impl_->markFont = open(static_cast<int>(std::lround(best * kToneMarkScale)));
}

GlyphFont::~GlyphFont() = default;

int GlyphFont::PointSize() const {
    return impl_->pointSize;
}

GlyphPicture GlyphFont::Picture(int number) const {
    const PictureInfo* info = FindPicture(number);
    if (!info) throw ToolError("no glyph picture " + std::to_string(number));
    Raw body = RenderRaw(impl_->font, info->body);
    Raw whole = RenderRaw(impl_->font, info->whole);
    if (body.advance != whole.advance)
        throw ToolError(std::string("the glyph ") + info->name + " and its body differ in width");
    // Equal margins around the advance, widened on a side only where ink would be cut off
    // (the tail of j reaches left of its origin, the hook of f right of its advance).
    int inkMin = std::min(body.inkMinX, whole.inkMinX);
    int inkMax = std::max(body.inkMaxX, whole.inkMaxX);
    int left = std::max(kMargin, -inkMin);
    int right = std::max(kMargin, inkMax + 1 - body.advance);

    GlyphPicture p;
    p.number = number;
    p.originX = left;
    p.advance = body.advance;
    int width = left + body.advance + right;
    p.body = Coverage(width, kFrameHeight);
    p.whole = Coverage(width, kFrameHeight);
    Blit(body, p.body, left);
    Blit(whole, p.whole, left);
    if (info->body != info->whole) {
        // The dot(s) are the ink above the first blank row under the top of the glyph.
        int top = p.whole.FirstInkRow();
        int gap = -1;
        for (int y = top; y < kFrameHeight && gap < 0; ++y) {
            bool blank = true;
            for (int x = 0; x < width && blank; ++x) blank = p.whole.At(x, y) == 0;
            if (blank) gap = y;
        }
        if (gap < 0 || gap > kXHeightTop)
            throw ToolError(std::string("cannot find the dot(s) of ") + info->name);
        p.mark = Coverage(width, kFrameHeight);
        for (int y = 0; y < gap; ++y)
            for (int x = 0; x < width; ++x) p.mark.At(x, y) = p.whole.At(x, y);
    }
    return p;
}

Coverage GlyphFont::ToneMark(int tone) const {
    if (tone < 1 || tone > 4) throw ToolError("no tone mark " + std::to_string(tone));
    Raw r = RenderRaw(impl_->markFont, kToneChars[tone - 1]);
    if (r.inkMaxX < r.inkMinX) throw ToolError("blank tone mark");
    // Every mark rests on one floor: low enough to stand where the dot of i stands, high
    // enough that raised over u-umlaut it still clears the two dots.
    int dotsTop = Picture(6).mark.FirstInkRow();
    int floorRow = dotsTop + kRaiseOverDots - kDotClearance - 1;
    int inkW = r.inkMaxX - r.inkMinX + 1;
    Coverage c(inkW + 2 * kMargin, kFrameHeight);
    int lastRow = -1;
    for (int y = 0; y < r.cov.height; ++y)
        for (int x = 0; x < r.cov.width; ++x)
            if (r.cov.At(x, y)) lastRow = std::max(lastRow, y);
    int dy = floorRow - (lastRow - r.baselineRow + kBaseline);
    Blit(r, c, kMargin - r.inkMinX, dy);
    return c;
}

int GlyphFont::StemWidth() const {
    Raw l = RenderRaw(impl_->font, U'l');
    int row = l.baselineRow - kBand / 2;
    int w = 0;
    for (int x = 0; x < l.cov.width; ++x)
        if (l.cov.At(x, row) >= 128) ++w;
    return std::max(w, 1);
}

void SaveWhitePng(const Coverage& c, const std::filesystem::path& file) {
    SavePng(c, nullptr, file);
}

void SaveFieldPng(const Coverage& c, const std::vector<uint8_t>& value,
                  const std::filesystem::path& file) {
    SavePng(c, &value, file);
}

}  // namespace tools
