// Debug composer for the glyph pictures: lays pictures side by side on the four-line grid
// the way the letter tile does (tone mark centred over its carrier, raised over picture 6,
// the dot of picture 4 hidden under a mark) and shows writing fields at several stages.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/GlyphRaster.h"
#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr release surfaces through SDL, which allocated them, instead of with delete.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Returns the picture converted to RGBA32, whose bytes lie in memory as R, G, B, A on any machine.
// The code that indexes q[0] to q[3] depends on that order. The loaded original is freed here,
// since only the converted copy gets an owner.
Surface Load(const fs::path& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) throw tools::ToolError("cannot load " + file.string() + ": " + IMG_GetError());
    Surface s(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return s;
}

struct Rgb {
    uint8_t r, g, b;
};

// A white canvas that pictures are blended onto, tinted by multiplying their colour.
class Canvas {
  public:
    // Starts opaque white. Put changes only the three colour bytes, so the alpha stays 255 and the
    // saved picture has no see-through parts.
    Canvas(int w, int h) : s_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)) {
        SDL_FillRect(s_.get(), nullptr, SDL_MapRGBA(s_->format, 255, 255, 255, 255));
    }
    void Line(int y, Rgb c) {
        for (int x = 0; x < s_->w; ++x) Put(x, y, c, 255);
    }
    // Blends a picture at (x, y). With a field, only pixels whose value is at most reveal
    // are drawn (the writing shader's rule).
    void Draw(const SDL_Surface* p, int x0, int y0, Rgb tint, int reveal = 256) {
        // The default reveal of 256 lies above any byte value and means a plain picture. From 0 to
        // 255 the picture is a field: its red byte is a position along the strokes, not a colour.
        const auto* px = static_cast<const uint8_t*>(p->pixels);
        for (int y = 0; y < p->h; ++y) {
            for (int x = 0; x < p->w; ++x) {
                // Rows are pitch bytes apart, which can be more than w * 4 because SDL may pad
                // them.
                const uint8_t* q = px + y * p->pitch + x * 4;
                // With reveal 100, a pixel of value 100 is drawn and one of 101 is skipped.
                if (reveal < 256 && q[0] > reveal) continue;
                // A plain picture's colour is multiplied by the tint: white 255 with tint 63 gives
                // 63, and black stays black. A field takes the tint unchanged, or its stroke
                // values would show as shading.
                Rgb c{static_cast<uint8_t>(reveal < 256 ? tint.r : q[0] * tint.r / 255),
                      static_cast<uint8_t>(reveal < 256 ? tint.g : q[1] * tint.g / 255),
                      static_cast<uint8_t>(reveal < 256 ? tint.b : q[2] * tint.b / 255)};
                Put(x0 + x, y0 + y, c, q[3]);
            }
        }
    }
    // Saves the region (x, y, w, h) enlarged k times, for a close look at spacing.
    void SaveZoom(const fs::path& file, int x0, int y0, int w, int h, int k) {
        Surface z(SDL_CreateRGBSurfaceWithFormat(0, w * k, h * k, 32, SDL_PIXELFORMAT_RGBA32));
        for (int y = 0; y < h * k; ++y)
            for (int x = 0; x < w * k; ++x) {
                // Integer division repeats each source pixel k times both ways: with k = 3,
                // columns 0 to 2 all read x0. Nothing is clipped here, so the region must lie
                // wholly inside the canvas.
                const auto* src = static_cast<const uint8_t*>(s_->pixels) +
                                  (y0 + y / k) * s_->pitch + (x0 + x / k) * 4;
                auto* dst = static_cast<uint8_t*>(z->pixels) + y * z->pitch + x * 4;
                std::copy(src, src + 4, dst);
            }
        if (IMG_SavePNG(z.get(), file.c_str()) != 0)
            throw tools::ToolError("cannot write " + file.string());
    }
    void Save(const fs::path& file) {
        if (IMG_SavePNG(s_.get(), file.c_str()) != 0)
            throw tools::ToolError("cannot write " + file.string());
    }

  private:
    // Mixes c over the stored colour by alpha a. Grey 63 at a = 128 over white gives (63 * 128 +
    // 255 * 127) / 255 = 158. Points outside the canvas are dropped, so callers may place pictures
    // partly over an edge.
    void Put(int x, int y, Rgb c, int a) {
        if (x < 0 || y < 0 || x >= s_->w || y >= s_->h || a == 0) return;
        auto* p = static_cast<uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
        p[0] = static_cast<uint8_t>((c.r * a + p[0] * (255 - a)) / 255);
        p[1] = static_cast<uint8_t>((c.g * a + p[1] * (255 - a)) / 255);
        p[2] = static_cast<uint8_t>((c.b * a + p[2] * (255 - a)) / 255);
    }
    Surface s_;
};

// One group of pictures set without gaps. The picture at index carrier bears the tone mark; with
// tone 0 or carrier -1 no mark is drawn.
struct Syllable {
    std::vector<int> pictures;
    int carrier;  // index into pictures, -1 for none
    int tone;     // 0 to 4
};

// Grey is for letters, red for tone marks and orange for the part of a glyph already written.
constexpr Rgb kGrey{63, 63, 63};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kOrange{226, 144, 40};

// Marks three bands of kBand pixels from top down. The last line sits one pixel higher, on the
// final row of the third band instead of the first row below it.
void DrawGrid(Canvas& c, int top) {
    c.Line(top, {120, 170, 230});
    c.Line(top + tools::kBand, {200, 220, 240});
    c.Line(top + 2 * tools::kBand, {230, 120, 120});
    c.Line(top + 3 * tools::kBand - 1, {120, 170, 230});
}

}  // namespace

// Composes syllables.png and a zoomed cut from the pictures in assets/glyph, then does the same
// for the writing fields if assets/write is there. Both sheets place pictures from left to right
// with a running x, on rows one frame high.
int main(int argc, char** argv) {
    return tools::RunTool("glyph_preview", [&] {
        fs::path assets, out;
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string a = argv[i];
            if (a == "--assets")
                assets = argv[i + 1];
            else if (a == "--out")
                out = argv[i + 1];
        }
        if (assets.empty() || out.empty())
            throw tools::ToolError("usage: glyph_preview --assets DIR --out DIR");
        fs::create_directories(out);
        std::map<std::string, Surface> pics;
        // Loads each picture at its first use and keeps it in pics. The returned pointer is only
        // borrowed: the map owns the surface, and it stays valid because no entry is removed.
        auto pic = [&](const std::string& name) -> SDL_Surface* {
            auto it = pics.find(name);
            if (it == pics.end())
                it = pics.emplace(name, Load(assets / "glyph" / (name + ".png"))).first;
            return it->second.get();
        };

        // Syllables: bā zhōng yuán yíng lǜ nǚ xué jiǔ quē fēi; then each vowel in all tones.
        std::vector<std::vector<Syllable>> rows = {
            {{{7, 1}, 1, 1},
             {{22, 17, 2, 13, 15}, 2, 1},
             {{25, 5, 1, 13}, 2, 2},
             {{25, 4, 13, 15}, 1, 2}},
            {{{14, 6}, 1, 4},
             {{13, 6}, 1, 3},
             {{20, 5, 3}, 2, 2},
             {{18, 4, 5}, 2, 3},
             {{19, 5, 3}, 2, 1},
             {{10, 3, 4}, 1, 1}},
            {{{1}, 0, 1},
             {{1}, 0, 2},
             {{1}, 0, 3},
             {{1}, 0, 4},
             {{4}, 0, 0},
             {{4}, 0, 1},
             {{4}, 0, 2},
             {{4}, 0, 3},
             {{4}, 0, 4},
             {{6}, 0, 0},
             {{6}, 0, 1},
             {{6}, 0, 2},
             {{6}, 0, 3},
             {{6}, 0, 4}},
            {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, -1, 0}},
            {{{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}, -1, 0}},
        };
        Canvas canvas(1920, static_cast<int>(rows.size()) * tools::kFrameHeight);
        for (size_t r = 0; r < rows.size(); ++r) {
            int top = static_cast<int>(r) * tools::kFrameHeight;
            // The grid goes down first so that the letters are blended over its lines.
            DrawGrid(canvas, top);
            int x = 20;
            for (const Syllable& s : rows[r]) {
                for (size_t k = 0; k < s.pictures.size(); ++k) {
                    int n = s.pictures[k];
                    SDL_Surface* body = pic(std::to_string(n));
                    canvas.Draw(body, x, top, kGrey);
                    bool carries = static_cast<int>(k) == s.carrier && s.tone > 0;
                    // The body files lack these marks, so they are added here. Picture 4 gets its
                    // dot only when it carries no tone; picture 6 keeps its dots in both cases.
                    if ((n == 4 && !carries) || n == 6)
                        canvas.Draw(pic(std::to_string(n) + "_mark"), x, top, kGrey);
                    if (carries) {
                        SDL_Surface* mark = pic(std::to_string(26 + s.tone));
                        // Centres the mark on its carrier: a body 80 wide and a mark 51 wide give
                        // x + 40 - 25 = x + 15. A mark wider than the body starts left of x.
                        int mx = x + body->w / 2 - mark->w / 2;
                        int my = top - (n == 6 ? tools::kRaiseOverDots : 0);
                        canvas.Draw(mark, mx, my, kRed);
                    }
                    // Pictures touch edge to edge, so the spacing between letters comes entirely
                    // from their widths. Only syllables get an extra gap, below.
                    x += body->w;
                }
                x += 40;
            }
        }
        canvas.Save(out / "syllables.png");
        // Cuts x 880 to 1439 out of the third row, the vowels with their tones, at three times the
        // size.
        canvas.SaveZoom(out / "marks-zoom.png", 880, 2 * tools::kFrameHeight, 560,
                        tools::kFrameHeight, 3);

        // The fields are optional: without their folder the run still succeeds, with the syllable
        // pictures alone.
        if (!fs::exists(assets / "write")) return 0;
        // Writing stages: each glyph at a quarter, half, three quarters and all of its end
        // value, read from the brightest pixel of its field.
        Canvas stages(1920, 5 * tools::kFrameHeight);
        for (int row = 0; row < 5; ++row) DrawGrid(stages, row * tools::kFrameHeight);
        int x = 10, row = 0;
        for (int n = 1; n <= 26; ++n) {
            Surface field = Load(assets / "write" / (std::to_string(n) + ".png"));
            int maxValue = 0;
            const auto* px = static_cast<const uint8_t*>(field->pixels);
            for (int y = 0; y < field->h; ++y)
                for (int xx = 0; xx < field->w; ++xx) {
                    const uint8_t* q = px + y * field->pitch + xx * 4;
                    // Transparent pixels are left out because a value stored there belongs to no
                    // ink and could raise the maximum past the glyph's end value.
                    if (q[3]) maxValue = std::max(maxValue, static_cast<int>(q[0]));
                }
            // The four stages of a glyph stay on one row. A field 100 wide still fits at x = 1520,
            // ending exactly at 1920, but wraps at 1521.
            if (x + 4 * field->w > 1920) {
                x = 10;
                ++row;
            }
            for (int k = 1; k <= 4; ++k) {
                int top = row * tools::kFrameHeight;
                // The whole glyph in pale grey shows what is still to be written. Reveal 255 lets
                // every value through yet keeps the flat field tint, which the default 256 would
                // not.
                stages.Draw(field.get(), x, top, {230, 230, 230}, 255);
                // For a maximum of 150 the stages reveal values up to 37, 75, 112 and 150. The
                // last equals the maximum, so it covers the whole glyph.
                stages.Draw(field.get(), x, top, kOrange, maxValue * k / 4);
                x += field->w;
            }
            x += 24;
        }
        stages.Save(out / "writing.png");
        // Doubles the left half of the sheet, from 40 pixels down and 120 high, into a picture of
        // 1920 by 240.
        stages.SaveZoom(out / "writing-zoom.png", 0, 40, 960, 120, 2);
        return 0;
    });
}
