// The pet looks: each kind's emoji animal dressed more finely at each level (a bow, then a
// party hat, then a cape, then a crown with sparkles and a golden glow), and the shadow.
#include <algorithm>
#include <cmath>
#include <thread>

#include "tools/art/Art.h"

namespace art {

namespace {

const Color kWhite = Hex(0xFFFFFF);

// Bow colours, taken in turn by the kinds so neighbours in the zoo differ.
const Color kBowColours[] = {Hex(0xF0304E), Hex(0x2F86F0), Hex(0xFF5FA8)};

// A bow tie centred on c, w wide, turned by deg.
void PaintBow(Image& img, Vec2 c, float w, float deg, Color colour) {
    auto turn = [&](Shape s) { return Rotate(std::move(s), c, deg); };
    const Color rim = Shade(colour, 0.45f), deep = Shade(colour, 0.2f);
    const float r = w * 0.07f, edge = std::max(2.0f, w * 0.035f);
    Shape left = Grow(Polygon({{c.x, c.y}, {c.x - w / 2 + r, c.y - w * 0.3f + r}, {c.x - w / 2 + r, c.y + w * 0.3f - r}}), r);
    Shape right = Grow(Polygon({{c.x, c.y}, {c.x + w / 2 - r, c.y - w * 0.3f + r}, {c.x + w / 2 - r, c.y + w * 0.3f - r}}), r);
    Shape tails = Union(Grow(Polygon({{c.x - w * 0.04f, c.y}, {c.x - w * 0.22f, c.y + w * 0.42f}, {c.x - w * 0.06f, c.y + w * 0.36f}}), r * 0.5f),
                        Grow(Polygon({{c.x + w * 0.04f, c.y}, {c.x + w * 0.22f, c.y + w * 0.42f}, {c.x + w * 0.06f, c.y + w * 0.36f}}), r * 0.5f));
    Shape knot = RoundRect(c.x - w * 0.1f, c.y - w * 0.13f, w * 0.2f, w * 0.26f, w * 0.07f);
    img.Fill(turn(Grow(Union(Union(left, right), Union(tails, knot)), edge)), rim);
    img.Fill(turn(tails), deep);
    Paint loopPaint = Linear({0, c.y - w * 0.3f}, {0, c.y + w * 0.3f}, Shade(colour, -0.3f), colour);
    img.Fill(turn(left), loopPaint);
    img.Fill(turn(right), loopPaint);
    // Folds towards the knot.
    img.Fill(turn(Polygon({{c.x, c.y}, {c.x - w * 0.34f, c.y - w * 0.08f}, {c.x - w * 0.34f, c.y + w * 0.1f}})), WithAlpha(deep, 0.8f));
    img.Fill(turn(Polygon({{c.x, c.y}, {c.x + w * 0.34f, c.y - w * 0.08f}, {c.x + w * 0.34f, c.y + w * 0.1f}})), WithAlpha(deep, 0.8f));
    FillOutlined(img, turn(knot), edge * 0.6f, rim, Solid(Shade(colour, -0.15f)));
    img.Fill(turn(Ellipse({c.x - w * 0.3f, c.y - w * 0.14f}, w * 0.07f, w * 0.04f)), WithAlpha(kWhite, 0.6f));
}

// A striped party hat whose brim's middle is at base, w wide, tilted by deg.
void PaintPartyHat(Image& img, Vec2 base, float w, float deg) {
    auto turn = [&](Shape s) { return Rotate(std::move(s), base, deg); };
    const float h = w * 0.95f, r = w * 0.05f;
    Shape cone = Grow(Polygon({{base.x - w / 2 + r, base.y}, {base.x + w / 2 - r, base.y}, {base.x, base.y - h + r}}), r);
    img.Fill(turn(Grow(cone, 3)), Hex(0x1F4FA8));
    img.Fill(turn(cone), Linear({base.x - w / 2, 0}, {base.x + w / 2, 0}, Hex(0x7DB2FF), Hex(0x3A74E8)));
    for (int i = 0; i < 3; ++i) {
        float y = base.y - h * (0.22f + 0.26f * static_cast<float>(i));
        Shape band = Rotate(RoundRect(base.x - w, y - h * 0.06f, 2 * w, h * 0.12f, 0), {base.x, y}, -18);
        img.Fill(turn(Intersect(cone, band)), Hex(0xFFD23F));
    }
    Shape brim = Capsule({base.x - w / 2, base.y}, {base.x + w / 2, base.y}, w * 0.085f);
    FillOutlined(img, turn(brim), 2.5f, Hex(0xB8C4D6), Solid(kWhite));
    Vec2 top{base.x, base.y - h};
    FillOutlined(img, turn(Circle(top, w * 0.13f)), 2.5f, Hex(0xB0245A),
                 Radial({top.x - w * 0.04f, top.y - w * 0.04f}, w * 0.15f, Hex(0xFFB0D0), Hex(0xFF4F9A)));
}

// A gold crown with three points, pearls and gems, standing on base, w wide.
void PaintCrown(Image& img, Vec2 base, float w, float deg) {
    auto turn = [&](Shape s) { return Rotate(std::move(s), base, deg); };
    const float x = base.x, y = base.y;
    Shape body = Grow(Polygon({{x - w / 2 + 3, y - 3},
                               {x - w / 2 + 3, y - w * 0.52f},
                               {x - w * 0.24f, y - w * 0.26f},
                               {x, y - w * 0.64f},
                               {x + w * 0.24f, y - w * 0.26f},
                               {x + w / 2 - 3, y - w * 0.52f},
                               {x + w / 2 - 3, y - 3}}),
                      3);
    const Color rim = Hex(0xA8640C);
    img.Fill(turn(Grow(body, 3)), rim);
    img.Fill(turn(body), Linear({0, y - w * 0.64f}, {0, y}, Hex(0xFFF2A6), Hex(0xF2A91A)));
    Shape band = RoundRect(x - w / 2, y - w * 0.22f, w, w * 0.22f, w * 0.05f);
    FillOutlined(img, turn(band), 2.5f, rim, Linear({0, y - w * 0.22f}, {0, y}, Hex(0xFFD84A), Hex(0xE0960E)));
    for (Vec2 tip : {Vec2{x - w / 2 + 3, y - w * 0.52f}, Vec2{x, y - w * 0.64f}, Vec2{x + w / 2 - 3, y - w * 0.52f}})
        FillOutlined(img, turn(Circle(tip, w * 0.075f)), 2, rim, Radial({tip.x - 2, tip.y - 2}, w * 0.08f, kWhite, Hex(0xFFE7A0)));
    const Color gems[] = {Hex(0xFF3B5C), Hex(0x2F9BFF), Hex(0x3ED16A)};
    for (int i = 0; i < 3; ++i) {
        Vec2 g{x + w * 0.3f * static_cast<float>(i - 1), y - w * 0.11f};
        FillOutlined(img, turn(Circle(g, w * 0.062f)), 2, rim,
                     Radial({g.x - 2, g.y - 2}, w * 0.07f, Shade(gems[i], -0.55f), gems[i]));
    }
    img.Fill(turn(Capsule({x - w * 0.4f, y - w * 0.17f}, {x - w * 0.14f, y - w * 0.17f}, 2)), WithAlpha(kWhite, 0.6f));
}

// A cape hanging from the neck, its hem swung to the right by the kind's cape angle; the
// royal one is purple with a white fur hem.
void PaintCape(Image& img, const PetEntry& p, bool royal) {
    const Vec2 n{p.neckX, p.neckY};
    // A cape over a side view is a short shoulder cloak that leaves the body in sight; one
    // behind a front view flares out under the chin as far as the frame allows.
    const float top = p.neckWidth * (p.capeOver ? 0.32f : 0.45f);
    const float bottom = p.neckWidth * (p.capeOver ? 0.75f : 1.05f);
    const float hem = p.neckWidth * 0.16f;
    const float room = static_cast<float>(kPetFrame) - 8 - hem - p.neckY;
    const float length = p.capeOver ? std::clamp(room, p.neckWidth * 0.35f, p.neckWidth * 0.95f)
                                    : std::clamp(room, p.neckWidth * 0.35f, p.neckWidth * 1.4f);
    auto turn = [&](Shape s) { return Rotate(std::move(s), n, -p.capeAngle); };
    Shape cloth = Union(Polygon({{n.x - top, n.y - 6}, {n.x + top, n.y - 6}, {n.x + bottom, n.y + length}, {n.x - bottom, n.y + length}}),
                        Ellipse({n.x, n.y + length}, bottom, hem));
    const Color main = royal ? Hex(0x7B3FD0) : Hex(0xE8344E);
    img.Fill(turn(Grow(cloth, 6)), royal ? kWhite : Hex(0xFFC933));
    img.Fill(turn(cloth), Linear({n.x - bottom, 0}, {n.x + bottom, 0}, Shade(main, -0.2f), Shade(main, 0.25f)));
    for (int i = -1; i <= 1; i += 2) {
        img.Fill(turn(Capsule({n.x + static_cast<float>(i) * top * 0.5f, n.y + 8},
                              {n.x + static_cast<float>(i) * bottom * 0.55f, n.y + length - 4}, 2.5f)),
                 WithAlpha(Shade(main, 0.4f), 0.6f));
    }
    if (royal) {
        for (int i = -2; i <= 2; ++i) {
            Vec2 spot{n.x + static_cast<float>(i) * bottom * 0.38f, n.y + length + hem * 0.5f};
            img.Fill(turn(Ellipse(spot, 3, 5)), Hex(0x222222));
        }
    }
}

Image PetLook(const Image& animal, const PetEntry& p, int level, Color bow) {
    Image img(kPetFrame, kPetFrame);
    int ax = static_cast<int>(std::lround(p.centreX - static_cast<float>(animal.Width()) / 2));
    int ay = static_cast<int>(std::lround(p.centreY - static_cast<float>(animal.Height()) / 2));
    Image placed = animal.Padded(kPetFrame, kPetFrame, ax, ay);
    if (level >= 5) {
        Image glow = placed.Silhouette(10, Hex(0xFFD23F)).Blurred(16);
        img.Draw(glow, 0, 0);
        img.Draw(glow, 0, 0, 0.7f);
    }
    if (level >= 4 && !p.capeOver) PaintCape(img, p, level >= 5);
    img.Draw(placed, 0, 0);
    if (level >= 4 && p.capeOver) PaintCape(img, p, level >= 5);
    if (level >= 2) PaintBow(img, {p.neckX, p.neckY}, p.neckWidth * 0.8f, -p.capeAngle * 0.3f, bow);
    if (level == 3 || level == 4) PaintPartyHat(img, {p.headX, p.headY}, p.headWidth, p.headTilt);
    if (level >= 5) {
        PaintCrown(img, {p.headX, p.headY}, p.headWidth * 1.05f, p.headTilt);
        PaintSparkle(img, {40, 52}, 22);
        PaintSparkle(img, {322, 46}, 17);
        PaintSparkle(img, {334, 214}, 20);
        PaintSparkle(img, {26, 206}, 14);
        PaintSparkle(img, {318, 326}, 13);
        PaintSparkle(img, {44, 326}, 11);
    }
    return img;
}

Image Shadow() {
    Image img(280, 100);
    img.Fill(Ellipse({140, 50}, 136, 46),
             Radial({140, 50}, 136, Hex(0x000000, 0.62f), Hex(0x000000, 0.0f)));
    return img.Blurred(6);
}

}  // namespace

PictureList DrawPets(const EmojiFont& font, const std::vector<PetEntry>& pets) {
    std::vector<Image> animals;
    for (const PetEntry& p : pets) animals.push_back(FitEmoji(font.Render(p.emoji), p.size));

    // Each kind is drawn on its own thread; the looks land in kind and level order.
    std::vector<PictureList> byKind(pets.size());
    std::vector<std::thread> workers;
    for (size_t k = 0; k < pets.size(); ++k) {
        workers.emplace_back([&, k] {
            for (int level = 1; level <= kPetLevels; ++level) {
                byKind[k].push_back({"chibi_pets_pack/Textures/" + pets[k].kind + "_0" + std::to_string(level),
                                     PetLook(animals[k], pets[k], level, kBowColours[k % 3])});
            }
        });
    }
    for (std::thread& t : workers) t.join();

    PictureList out;
    for (PictureList& list : byKind) {
        for (Picture& pic : list) out.push_back(std::move(pic));
    }
    out.push_back({"pets/shadow", Shadow()});
    return out;
}

}  // namespace art
