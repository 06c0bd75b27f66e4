// The app icon (a puppy on a sky-blue rounded square with a gold star, in the sizes the
// desktop's icon theme and the browser's installers expect), its full-square form for home
// screens that cut their own shape, the puppy alone for the page, and the rest screen's
// sleeping puppy.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/art/Art.h"

namespace art {

namespace {

Image IconMaster(const EmojiFont& font) {
    const int n = 512;
    Image img(n, n);
    Shape tile = RoundRect(16, 16, n - 32, n - 32, 110);
    img.Fill(tile, Linear({0, 16}, {0, n - 16.0f}, Hex(0x7FD3FF), Hex(0x2F86D9)));
    img.Fill(Ring(Grow(tile, -10), 6), WithAlpha(Hex(0xFFFFFF), 0.55f));
    img.Fill(Ellipse({n * 0.5f, n * 0.83f}, 170, 34), WithAlpha(Hex(0x164A85), 0.35f));
    Image pup = FitEmoji(font.Render(U'\U0001F436'), 330);
    img.Draw(pup, (n - pup.Width()) / 2, n - 70 - pup.Height());
    PaintGoldStar(img, {n * 0.77f, n * 0.23f}, 74, 12);
    return img;
}

// The icon filling the whole square, as home screens that cut their own outline want it: the
// sky from edge to edge, the puppy and the star inside the middle circle of 80 % that every
// cut keeps.
Image FullSquareMaster(const EmojiFont& font) {
    const int n = 512;
    Image img(n, n);
    img.Fill(RoundRect(0, 0, n, n, 0), Linear({0, 0}, {0, n * 1.0f}, Hex(0x7FD3FF), Hex(0x2F86D9)));
    img.Fill(Ellipse({n * 0.5f, n * 0.76f}, 130, 26), WithAlpha(Hex(0x164A85), 0.35f));
    Image pup = FitEmoji(font.Render(U'\U0001F436'), 250);
    img.Draw(pup, (n - pup.Width()) / 2, static_cast<int>(n * 0.78f) - pup.Height());
    PaintGoldStar(img, {n * 0.69f, n * 0.30f}, 50, 12);
    return img;
}

// Closes the emoji's eyes: each eye (the dark blob in one half of the face's upper middle) is
// covered in the colour just below it and gets a sleeping arc instead.
void CloseEyes(Image& face) {
    const int w = face.Width(), h = face.Height();
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? w / 4 : w / 2, x1 = side == 0 ? w / 2 : 3 * w / 4;
        const int y0 = h * 35 / 100, y1 = h * 58 / 100;
        double sx = 0, sy = 0;
        int n = 0, top = h, bottom = 0, left = w, right = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float* p = face.At(x, y);
                if (p[3] > 0.9f && p[0] + p[1] + p[2] < 0.45f) {
                    sx += x;
                    sy += y;
                    ++n;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (n < 20) continue;
        const Vec2 c{static_cast<float>(sx / n), static_cast<float>(sy / n)};
        const float r = std::max(right - left, bottom - top) * 0.5f + 3;
        // The skin around the eye: the median of a ring of samples just outside it.
        std::vector<Color> ring;
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 6.2831853f / 16;
            const int x = std::clamp(static_cast<int>(c.x + (r + 6) * std::cos(a)), 0, w - 1);
            const int y = std::clamp(static_cast<int>(c.y + (r + 6) * std::sin(a)), 0, h - 1);
            const float* p = face.At(x, y);
            if (p[3] > 0.9f) ring.push_back({p[0], p[1], p[2], 1});
        }
        if (ring.empty()) continue;
        std::sort(ring.begin(), ring.end(), [](const Color& a, const Color& b) {
            return a.r + a.g + a.b < b.r + b.g + b.b;
        });
        face.Fill(Circle(c, r), ring[ring.size() / 2]);
        // A downward arc: the lower half of a ring.
        Shape arc = Intersect(Ring(Circle({c.x, c.y - r * 0.35f}, r * 0.8f), r * 0.16f),
                              RoundRect(c.x - r, c.y - r * 0.2f, 2 * r, r, 0));
        face.Fill(arc, Hex(0x3A2A22));
    }
}

// The puppy asleep on a round cushion, with its "z" bubble.
Image RestPet(const EmojiFont& font) {
    const int n = 520;
    Image img(n, n);
    img.Fill(Ellipse({n * 0.5f, n * 0.78f}, 230, 80),
             Linear({0, n * 0.66f}, {0, n * 0.92f}, Hex(0x8E6FD8), Hex(0x5B3FA8)));
    img.Fill(Ellipse({n * 0.5f, n * 0.74f}, 200, 52), WithAlpha(Hex(0xFFFFFF), 0.18f));
    Image pup = FitEmoji(font.Render(U'\U0001F436'), 300);
    CloseEyes(pup);
    img.Draw(pup, (n - pup.Width()) / 2, static_cast<int>(n * 0.72f) - pup.Height());
    Image zz = FitEmoji(font.Render(U'\U0001F4A4'), 130);
    img.Draw(zz, n - zz.Width() - 20, 30);
    return img;
}

}  // namespace

PictureList DrawIcons(const EmojiFont& font) {
    Image master = IconMaster(font);
    PictureList out;
    for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
        out.push_back({"icon/" + std::to_string(size), master.Resized(size, size)});
    }
    // The browser page's own pictures (web/ is left out of the app's data).
    Image square = FullSquareMaster(font);
    out.push_back({"web/maskable-512", square});
    out.push_back({"web/maskable-192", square.Resized(192, 192)});
    out.push_back({"web/touch-180", square.Resized(180, 180)});
    out.push_back({"web/pup", FitEmoji(font.Render(U'\U0001F436'), 256)});
    out.push_back({"ui/restPet", RestPet(font)});
    // The ear of the practice screen's listen button and of the hall's practice button.
    out.push_back({"ui/ear", FitEmoji(font.Render(U'\U0001F442'), 256)});
    return out;
}

}  // namespace art
