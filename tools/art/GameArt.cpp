// The drag game's pictures: fruit stickers and the eyes that sit on them, the treat
// stickers, and the frog-like eater with its stretchable tongue and round tongue tip.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/art/Art.h"

namespace art {

namespace {

const Color kWhite = Hex(0xFFFFFF);
const Color kInk = Hex(0x2A1E22);

// Longest side of the emoji inside the sticker frame.
constexpr float kItemArt = 188;
constexpr float kStickerEdge = 6;
// The word pictures: a smaller sticker, as the word cells show it beside the word.
constexpr int kWordFrame = 160;
constexpr float kWordArt = 136;
constexpr float kWordEdge = 5;

std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// A pair of round cartoon eyes looking a little down and inwards.
Image Eyes(const FruitEntry& f) {
    Image img(kItemFrame, kItemFrame);
    const float h = f.eyeHeight, w = h * 0.8f, gap = w * 1.22f;
    for (int side = -1; side <= 1; side += 2) {
        Vec2 c{f.eyeX + static_cast<float>(side) * gap / 2, f.eyeY};
        FillOutlined(img, Ellipse(c, w / 2, h / 2), std::max(2.5f, h * 0.07f), kInk,
                     Linear({0, c.y - h / 2}, {0, c.y + h / 2}, kWhite, Hex(0xE4ECF4)));
        Vec2 pupil{c.x - static_cast<float>(side) * w * 0.1f, c.y + h * 0.1f};
        img.Fill(Ellipse(pupil, w * 0.3f, h * 0.3f), kInk);
        img.Fill(Circle({pupil.x - w * 0.1f, pupil.y - h * 0.12f}, w * 0.11f), kWhite);
        img.Fill(Circle({pupil.x + w * 0.1f, pupil.y + h * 0.1f}, w * 0.05f), kWhite);
    }
    return img;
}

// The eater: a round, smiling green frog with big eyes and an open mouth.
Image EaterBody() {
    Image img(420, 360);
    const Color outline = Hex(0x1F6A2C);
    Shape head = Ellipse({210, 170}, 172, 112);
    Shape body = Ellipse({210, 262}, 190, 88);
    Shape leftDome = Circle({118, 86}, 64);
    Shape rightDome = Circle({302, 86}, 64);
    Shape feet = Union(Ellipse({112, 334}, 62, 20), Ellipse({308, 334}, 62, 20));
    Shape all = Union(Union(Union(head, body), Union(leftDome, rightDome)), feet);
    img.Fill(Grow(all, 6), outline);
    img.Fill(feet, Hex(0x58BE40));
    for (float x : {70.0f, 112.0f, 154.0f, 266.0f, 308.0f, 350.0f})
        FillOutlined(img, Circle({x, 338}, 11), 3, outline, Solid(Hex(0x6CCB4C)));
    Paint skin = Linear({0, 20}, {0, 340}, Hex(0x9BE86A), Hex(0x44AE36));
    img.Fill(Union(Union(head, body), Union(leftDome, rightDome)), skin);
    img.Fill(Ellipse({210, 272}, 118, 62), Linear({0, 210}, {0, 334}, Hex(0xE6F9B8), Hex(0xC4EC8E)));

    for (Vec2 c : {Vec2{118, 84}, Vec2{302, 84}}) {
        FillOutlined(img, Circle(c, 44), 4, outline, Linear({0, c.y - 44}, {0, c.y + 44}, kWhite, Hex(0xE2EAF2)));
        Vec2 pupil{c.x + (c.x < 210 ? 8.0f : -8.0f), c.y + 8};
        img.Fill(Circle(pupil, 23), kInk);
        img.Fill(Circle({pupil.x - 8, pupil.y - 9}, 8), kWhite);
        img.Fill(Circle({pupil.x + 9, pupil.y + 8}, 3.5f), kWhite);
    }
    img.Fill(Ellipse({92, 196}, 30, 18), WithAlpha(Hex(0xFF9EBB), 0.9f));
    img.Fill(Ellipse({328, 196}, 30, 18), WithAlpha(Hex(0xFF9EBB), 0.9f));

    // An open smiling mouth: the lower half of an ellipse, dark inside with a pink tongue.
    Shape mouth = Intersect(Ellipse({210, 180}, 104, 62), RoundRect(90, 180, 240, 80, 0));
    FillOutlined(img, mouth, 5, outline, Solid(Hex(0x7A1F33)));
    img.Fill(Intersect(mouth, Ellipse({210, 240}, 62, 26)), Hex(0xFF7FA0));
    img.Fill(Capsule({110, 181}, {310, 181}, 3), outline);
    return img;
}

// A slice of tongue that looks the same at any width.
Image Tongue() {
    Image img(64, 40);
    Shape bar = RoundRect(-40, 3, 144, 34, 17);
    img.Fill(bar, Hex(0xC2335C));
    img.Fill(Grow(bar, -3), Linear({0, 6}, {0, 34}, Hex(0xFFA8C0), Hex(0xF0567F)));
    img.Fill(RoundRect(-10, 19, 84, 2.5f, 1), WithAlpha(Hex(0xC2335C), 0.5f));
    img.Fill(RoundRect(-10, 9, 84, 4, 2), WithAlpha(kWhite, 0.45f));
    return img;
}

Image TongueTip() {
    Image img(80, 80);
    FillOutlined(img, Circle({40, 40}, 34), 4, Hex(0xC2335C),
                 Radial({32, 30}, 44, Hex(0xFFB8CC), Hex(0xF0567F)));
    img.Fill(Ellipse({30, 27}, 11, 7), WithAlpha(kWhite, 0.6f));
    return img;
}

}  // namespace

Image FitEmoji(const Image& emoji, float side) {
    float scale = side / static_cast<float>(std::max(emoji.Width(), emoji.Height()));
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(emoji.Width()) * scale)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(emoji.Height()) * scale)));
    Image out = emoji.Resized(w, h);
    return scale > 1.3f ? out.Sharpened(2, 0.5f) : out;
}

Image Sticker(const Image& picture, int frame, float edge) {
    int x = (frame - picture.Width()) / 2, y = (frame - picture.Height()) / 2 - 2;
    Image placed = picture.Padded(frame, frame, x, y);
    Image out(frame, frame);
    out.Draw(placed.Silhouette(edge + 1, Hex(0x000000, 0.3f)).Blurred(8), 0, 4);
    out.Draw(placed.Silhouette(edge + 1.5f, Hex(0x000000, 0.18f)), 0, 0);
    out.Draw(placed.Silhouette(edge, kWhite), 0, 0);
    out.Draw(placed, 0, 0);
    return out;
}

PictureList DrawGameItems(const EmojiFont& font, const std::vector<FruitEntry>& fruits,
                          const std::vector<TreatEntry>& treats) {
    PictureList out;
    for (const FruitEntry& f : fruits) {
        out.push_back({"ui/item/fruitx_icon_" + Two(f.number),
                       Sticker(FitEmoji(font.Render(f.emoji), kItemArt), kItemFrame, kStickerEdge)});
        out.push_back({"ui/eye/fruitx_icon_y_" + Two(f.number), Eyes(f)});
    }
    for (const TreatEntry& t : treats) {
        out.push_back({"ui/item2/xcw_icon_" + Two(t.number),
                       Sticker(FitEmoji(font.Render(t.emoji), kItemArt), kItemFrame, kStickerEdge)});
    }
    // The hand that shows a drag to a child who has not touched the board for a while.
    out.push_back({"ui/hand", Sticker(FitEmoji(font.Render(U'\U0001F446'), kItemArt), kItemFrame,
                                      kStickerEdge)});
    out.push_back({"ui/eater/body", EaterBody()});
    out.push_back({"ui/eater/tongue", Tongue()});
    out.push_back({"ui/eater/tip", TongueTip()});
    return out;
}

PictureList DrawWordPictures(const EmojiFont& font, const std::vector<WordPictureEntry>& words) {
    PictureList out;
    for (const WordPictureEntry& w : words) {
        out.push_back({"ui/word/" + std::to_string(w.id),
                       Sticker(FitEmoji(font.Render(w.emoji), kWordArt), kWordFrame, kWordEdge)});
    }
    return out;
}

}  // namespace art
