// The runner game's pictures: the meadow behind the track, the track ground and its lanes,
// the checker cell, the letter bubble, the lane arrow, the finish band, the distance flag
// and the countdown digits.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <memory>
#include <string>

#include "tools/ToolSupport.h"
#include "tools/art/Art.h"

namespace art {

namespace {

const Color kWhite = Hex(0xFFFFFF);

// A soft meadow: a gradient of greens with pale tufts and small flowers.
Image Meadow() {
    const int w = 960, h = 540;
    Image img(w, h);
    img.Fill(RoundRect(0, 0, w, h, 0), Linear({0, 0}, {0, h}, Hex(0xA8DC7A), Hex(0x6DBA52)));
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int k = 0; k < 70; ++k) {
        float x = rnd(0, w), y = rnd(0, h);
        img.Fill(Ellipse({x, y}, rnd(10, 22), rnd(4, 8)), WithAlpha(Hex(0xD8F2B0), 0.55f));
    }
    const Color petals[] = {Hex(0xFFFFFF), Hex(0xFFE066), Hex(0xFFA8C8)};
    for (int k = 0; k < 26; ++k) {
        float x = rnd(10, w - 10), y = rnd(10, h - 10);
        Color c = petals[k % 3];
        for (int p = 0; p < 5; ++p) {
            float a = static_cast<float>(p) * 1.2566f;
            img.Fill(Circle({x + 5 * std::cos(a), y + 5 * std::sin(a)}, 4), c);
        }
        img.Fill(Circle({x, y}, 3), Hex(0xF29D38));
    }
    return img;
}

// The track ground: warm sand with a grass edge along both long sides. The track runs up the
// screen: the ground and the lane are stored standing (see Image::Flipped) so that they are drawn
// as plain copies.
Image Ground() {
    const int w = 750, h = 350;
    Image img(w, h);
    img.Fill(RoundRect(0, 0, w, h, 0), Hex(0x5FA845));
    img.Fill(RoundRect(-20, 18, w + 40, h - 36, 0),
             Linear({0, 18}, {0, h - 18.0f}, Hex(0xF3DDA6), Hex(0xE8CB8A)));
    img.Fill(Ring(RoundRect(-20, 18, w + 40, h - 36, 0), 5), Hex(0x3E8A30));
    return img;
}

// A lane: a smooth path with darker edges, the same all along its length.
Image Lane() {
    const int w = 64, h = 120;
    Image img(w, h);
    img.Fill(RoundRect(-10, 6, w + 20, h - 12, 0),
             Linear({0, 6}, {0, h - 6.0f}, Hex(0xD6A35E), Hex(0xC48A45)));
    img.Fill(RoundRect(-10, 14, w + 20, h - 28, 0),
             Linear({0, 14}, {0, h - 14.0f}, Hex(0xE7BC78), Hex(0xDCAA63)));
    return img;
}

Image Cell() {
    Image img(64, 64);
    img.Fill(RoundRect(4, 4, 56, 56, 12), kWhite);
    return img;
}

// The bubble a letter sits in: a glossy round badge with a white rim.
Image Bubble() {
    Image img(200, 200);
    img.Fill(Circle({100, 104}, 94), WithAlpha(Hex(0x000000), 0.25f));
    FillOutlined(img, Circle({100, 98}, 86), 6, kWhite,
                 Radial({78, 70}, 130, Hex(0x4FA8F0), Hex(0x1F5FB8)));
    img.Fill(Ellipse({74, 56}, 34, 18), WithAlpha(kWhite, 0.45f));
    return img;
}

// A fat arrow pointing left, white with a dark rim.
Image Arrow() {
    Image img(200, 200);
    Shape arrow = Union(Polygon({{26, 100}, {100, 30}, {100, 170}}), RoundRect(92, 72, 84, 56, 14));
    FillOutlined(img, arrow, 8, Hex(0x8A3A00), Solid(kWhite));
    return img;
}

// The finish: a chequered band of two rows.
Image Finish() {
    const int w = 930, h = 140;
    Image img(w, h);
    img.Fill(RoundRect(0, 0, w, h, 18), Hex(0x2A1E22));
    const int cols = 15, rows = 2;
    const float cw = (w - 20.0f) / cols, ch = (h - 20.0f) / rows;
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            Color c = (i + j) % 2 ? Hex(0x2A1E22) : kWhite;
            img.Fill(RoundRect(10 + cw * static_cast<float>(i), 10 + ch * static_cast<float>(j), cw,
                               ch, 2),
                     c);
        }
    }
    return img;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A countdown digit: a white numeral on a coloured disc.
Image Digit(TTF_Font* font, int digit, Color disc) {
    Image img(300, 300);
    img.Fill(Circle({150, 156}, 140), WithAlpha(Hex(0x000000), 0.25f));
    FillOutlined(img, Circle({150, 148}, 130), 10, kWhite,
                 Radial({120, 110}, 190, Shade(disc, -0.3f), disc));
    std::string text = std::to_string(digit);
    std::unique_ptr<SDL_Surface, SurfaceDeleter> raw(
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!raw) throw tools::ToolError(std::string("cannot render a digit: ") + TTF_GetError());
    std::unique_ptr<SDL_Surface, SurfaceDeleter> rgba(
        SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) throw tools::ToolError(std::string("surface: ") + SDL_GetError());
    Image glyph =
        Image::FromRgba(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch)
            .Trimmed();
    if (glyph.Empty()) throw tools::ToolError("digit " + text + " renders blank");
    Image shadow = glyph.Silhouette(6, Shade(disc, 0.45f));
    img.Draw(shadow, 150 - shadow.Width() / 2, 152 - shadow.Height() / 2);
    img.Draw(glyph, 150 - glyph.Width() / 2, 148 - glyph.Height() / 2);
    return img;
}

}  // namespace

PictureList DrawRunner(const EmojiFont& font, const std::filesystem::path& digitFont) {
    PictureList out;
    out.push_back({"ui/runner/bg", Meadow()});
    out.push_back({"ui/runner/ground", Ground().Flipped()});
    out.push_back({"ui/runner/lane", Lane().Flipped()});
    out.push_back({"ui/runner/cell", Cell()});
    out.push_back({"ui/runner/bubble", Bubble()});
    out.push_back({"ui/runner/arrow", Arrow()});
    out.push_back({"ui/runner/finish", Finish()});
    out.push_back({"ui/runner/flag", FitEmoji(font.Render(0x1F3C1), 96)});

    if (TTF_Init() != 0) throw tools::ToolError(std::string("TTF_Init: ") + TTF_GetError());
    TTF_Font* digits = TTF_OpenFont(digitFont.c_str(), 190);
    if (!digits) {
        std::string why = TTF_GetError();
        TTF_Quit();
        throw tools::ToolError("cannot open digit font " + digitFont.string() + ": " + why);
    }
    const Color discs[] = {Hex(0x2E9E5B), Hex(0xF29D38), Hex(0xE0483E)};
    try {
        for (int d = 1; d <= 3; ++d) {
            out.push_back({"ui/runner/num" + std::to_string(d), Digit(digits, d, discs[d - 1])});
        }
    } catch (...) {
        TTF_CloseFont(digits);
        TTF_Quit();
        throw;
    }
    TTF_CloseFont(digits);
    TTF_Quit();
    return out;
}

}  // namespace art
