// The app icon (a puppy on a sky-blue rounded square with a gold star, in the sizes the
// desktop's icon theme expects) and the rest screen's sleeping puppy.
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

// The puppy asleep on a round cushion, with its "z" bubble.
Image RestPet(const EmojiFont& font) {
    const int n = 520;
    Image img(n, n);
    img.Fill(Ellipse({n * 0.5f, n * 0.78f}, 230, 80),
             Linear({0, n * 0.66f}, {0, n * 0.92f}, Hex(0x8E6FD8), Hex(0x5B3FA8)));
    img.Fill(Ellipse({n * 0.5f, n * 0.74f}, 200, 52), WithAlpha(Hex(0xFFFFFF), 0.18f));
    Image pup = FitEmoji(font.Render(U'\U0001F436'), 300);
    img.Draw(pup, (n - pup.Width()) / 2, static_cast<int>(n * 0.72f) - pup.Height());
    Image zz = FitEmoji(font.Render(U'\U0001F4A4'), 130);
    img.Draw(zz, n - zz.Width() - 20, 30);
    return img;
}

}  // namespace

PictureList DrawIcons(const EmojiFont& font) {
    Image master = IconMaster(font);
    PictureList out;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        out.push_back({"icon/" + std::to_string(size), master.Resized(size, size)});
    }
    out.push_back({"ui/restPet", RestPet(font)});
    return out;
}

}  // namespace art
