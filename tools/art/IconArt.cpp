// The app icon: a puppy on a sky-blue rounded square with a gold star, in the sizes the
// desktop's icon theme expects.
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

}  // namespace

PictureList DrawIcons(const EmojiFont& font) {
    Image master = IconMaster(font);
    PictureList out;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        out.push_back({"icon/" + std::to_string(size), master.Resized(size, size)});
    }
    return out;
}

}  // namespace art
