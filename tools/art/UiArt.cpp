// The UI pictures: buttons, panels, the reward star, the next-letter marker, the six
// letter-chart tiles, the back and home icons and the padlock; plus the shared motifs.
#include <algorithm>
#include <cmath>

#include "tools/art/Art.h"

namespace art {

namespace {

const Color kWhite = Hex(0xFFFFFF);
// The rim colour shared by the back, home and pencil icons, so a change here alters all three.
const Color kNavy = Hex(0x1A3F7A);

// A gradient through three colours along a line.
Paint Linear3(Vec2 from, Vec2 to, Color c0, Color c1, Color c2) {
    float dx = to.x - from.x, dy = to.y - from.y;
    // The paint divides by this squared length, so from and to must be different points.
    float len2 = dx * dx + dy * dy;
    // Captured by copy because the paint is called after this function has returned.
    return [=](float x, float y) {
        // Projects the point onto the line as a fraction of its length; the clamp gives points
        // beyond either end the end colour. From (8, 8) to (252, 212), the point (130, 110) gives
        // exactly 0.5.
        float t = std::clamp(((x - from.x) * dx + (y - from.y) * dy) / len2, 0.0f, 1.0f);
        // Each half of the line is stretched to its own 0..1: t = 0.25 mixes c0 and c1 at 0.5, and
        // t = 0.75 mixes c1 and c2 at 0.5.
        return t < 0.5f ? Mix(c0, c1, t * 2) : Mix(c1, c2, t * 2 - 1);
    };
}

// A rounded button with a darker foot below its face, a rim and a gloss.
Image Button(Color base) {
    const float w = 320, h = 180, m = 4, lift = 16, r = 52;
    Image img(static_cast<int>(w), static_cast<int>(h));
    // The face spans y 4 to 160 and the foot 20 to 176, so both keep the margin m and differ only
    // by lift.
    Shape face = RoundRect(m, m, w - 2 * m, h - 2 * m - lift, r);
    Shape foot = RoundRect(m, m + lift, w - 2 * m, h - 2 * m - lift, r);
    // The darkest shade goes under both shapes at once; the insets of 4 that follow leave it
    // showing as the rim.
    img.Fill(Union(face, foot), Shade(base, 0.55f));
    // The foot has to come before the face, which covers all of it but the strip from y 156 to
    // 172.
    img.Fill(Grow(foot, -4), Shade(base, 0.3f));
    img.Fill(Grow(face, -4), Linear({0, m}, {0, h - m - lift}, Shade(base, -0.35f), base));
    // The radius of 23 is half the height of 46, which makes the gloss a pill; its gradient ends
    // at m + 58, the pill's lower edge.
    img.Fill(RoundRect(m + 30, m + 12, w - 2 * m - 60, 46, 23),
             Linear({0, m + 12}, {0, m + 58}, WithAlpha(kWhite, 0.6f), WithAlpha(kWhite, 0.08f)));
    return img;
}

// The round button: a cream face that takes any tint, on a blue-grey foot.
Image RoundButton() {
    Image img(180, 180);
    Shape face = Circle({90, 85}, 81);
    Shape foot = Circle({90, 95}, 81);
    img.Fill(Union(face, foot), Hex(0x4E6A93));
    img.Fill(Grow(foot, -4), Hex(0x9DB3CF));
    // The gradient runs over exactly the inset face: 85 - 77 = 8 at the top and 85 + 77 = 162 at
    // the bottom.
    img.Fill(Grow(face, -4), Linear({0, 8}, {0, 162}, Hex(0xFFFFFF), Hex(0xE6EEF8)));
    img.Fill(Ellipse({90, 40}, 52, 20),
             Linear({0, 20}, {0, 60}, WithAlpha(kWhite, 0.9f), WithAlpha(kWhite, 0.1f)));
    return img;
}

Image Panel(bool dark) {
    const float w = 640, h = 440, m = 6, r = 56;
    Image img(static_cast<int>(w), static_cast<int>(h));
    Shape outer = RoundRect(m, m, w - 2 * m, h - 2 * m, r);
    Shape body = Grow(outer, -10);
    if (dark) {
        img.Fill(outer, Linear({0, 0}, {0, h}, Hex(0x6E93E0), Hex(0x3F62B0)));
        img.Fill(body, Linear({0, 0}, {0, h}, Hex(0x24427A), Hex(0x14264A)));
        img.Fill(Ring(Grow(body, -14), 3), WithAlpha(Hex(0x6E93E0), 0.7f));
    } else {
        img.Fill(outer, Linear({0, 0}, {0, h}, Hex(0xFFB54D), Hex(0xE08A2A)));
        img.Fill(body, Linear({0, 0}, {0, h}, Hex(0xFFFAEA), Hex(0xFFEBC0)));
        img.Fill(Ring(Grow(body, -14), 3), WithAlpha(Hex(0xF2BE6A), 0.8f));
    }
    return img;
}

Image StarPicture() {
    Image img(128, 128);
    // The centre sits 4 below the middle because a five-pointed star reaches less far down than
    // up: about 57 above its centre but only 57 * cos 36 = 46 below.
    PaintGoldStar(img, {64, 68}, 57);
    return img;
}

// A glowing gold ring with twinkles, placed behind the letter to learn next.
Image LearnTip() {
    Image img(200, 200);
    const Vec2 c{100, 100};
    const float r = 70;
    // The halo gets its own image so that the blur softens it alone and the rings painted later
    // stay crisp.
    Image halo(200, 200);
    halo.Fill(Ring(Circle(c, r), 26), Hex(0xFFB020));
    halo = halo.Blurred(16);
    img.Draw(halo, 0, 0);
    // The second, weaker pass strengthens the glow without widening it: where the halo's alpha is
    // 0.5, the two passes together give 1 - 0.5 * 0.7 = 0.65.
    img.Draw(halo, 0, 0, 0.6f);
    img.Fill(Ring(Circle(c, r), 15), Linear({0, c.y - r}, {0, c.y + r}, Hex(0xFFF3A0), Hex(0xFFB81A)));
    img.Fill(Ring(Circle(c, r), 4), WithAlpha(kWhite, 0.85f));
    // 0.7071 is the cosine of 45 degrees, so an offset of d both ways lands on the ring's
    // diagonal, about (149.5, 50.5) for the first sparkle. The last two are nudged off it
    // slightly.
    const float d = r * 0.7071f;
    PaintSparkle(img, {c.x + d, c.y - d}, 20);
    PaintSparkle(img, {c.x - d, c.y + d}, 15);
    PaintSparkle(img, {c.x - d - 4, c.y - d + 2}, 11);
    PaintSparkle(img, {c.x + d + 2, c.y + d}, 11);
    return img;
}

// The letter-chart tile of one progress level: a dark panel that keeps the yellow letter
// readable, inside a frame that goes plain, bronze, silver, gold, shining gold, radiant.
Image LineTile(int level) {
    // The level indexes the frame and panel tables unchecked, so it must be 0 to 5.
    const float w = 260, h = 220, m = 8;
    Image img(static_cast<int>(w), static_cast<int>(h));
    Shape outer = RoundRect(m, m, w - 2 * m, h - 2 * m, 34);
    const float frame[] = {8, 13, 14, 16, 16, 16};
    // The frame's thickness is the inset of the panel: 8 px at level 0, 16 px from level 3 on.
    Shape inner = Grow(outer, -frame[level]);
    const Color panel[][2] = {{Hex(0x44608F), Hex(0x344E7C)}, {Hex(0x2F5DA8), Hex(0x234A8C)},
                              {Hex(0x3A4AA6), Hex(0x2C3A8C)}, {Hex(0x4B3AA0), Hex(0x3A2C88)},
                              {Hex(0x5A2F9C), Hex(0x47237F)}, {Hex(0x6A34AE), Hex(0x4A1F88)}};
    // Both points have x = 0, so gradients between them run straight down, not across the corners.
    const Vec2 tl{0, m}, br{0, h - m};

    // The glow goes down before the frame, which hides its middle; only what the blur spreads into
    // the margin m stays visible.
    if (level == 5) {
        Image glow(static_cast<int>(w), static_cast<int>(h));
        glow.Fill(outer, Hex(0xFFD23F));
        img.Draw(glow.Blurred(10), 0, 0);
    }
    // Each case fills the whole outer shape; the panel painted afterwards covers the middle and
    // leaves the frame.
    switch (level) {
        case 0:
            img.Fill(outer, Linear(tl, br, Hex(0xC4D0E6), Hex(0x97A8C8)));
            break;
        case 1:
            img.Fill(outer, Linear3({m, m}, {w - m, h - m}, Hex(0xF6C08A), Hex(0xC77A3A), Hex(0x8E4C1E)));
            img.Fill(Ring(Grow(outer, -4), 2), WithAlpha(Hex(0xFFE2C0), 0.7f));
            break;
        case 2:
            img.Fill(outer, Linear3({m, m}, {w - m, h - m}, Hex(0xFFFFFF), Hex(0xC3CCD8), Hex(0x8C98AA)));
            img.Fill(Ring(Grow(outer, -4), 2), WithAlpha(kWhite, 0.9f));
            break;
        // Levels 3, 4 and 5 share the gold frame and are told apart by the panel colours and the
        // ornaments below.
        default:
            img.Fill(outer, Linear3({m, m}, {w - m, h - m}, Hex(0xFFF1A8), Hex(0xFFC933), Hex(0xD08A12)));
            img.Fill(Ring(Grow(outer, -4), 2.5f), WithAlpha(Hex(0xFFFBE0), 0.9f));
            break;
    }
    img.Fill(Ring(outer, 2), WithAlpha(Hex(0x000000), 0.25f));
    // This must follow the frame fill, which would otherwise cover the panel.
    img.Fill(inner, Linear(tl, br, panel[level][0], panel[level][1]));
    // A soft light on the upper half of the panel gives it depth.
    img.Fill(Intersect(inner, RoundRect(0, 0, w, h * 0.45f, 0)),
             Linear({0, m}, {0, h * 0.45f}, WithAlpha(kWhite, 0.12f), WithAlpha(kWhite, 0.0f)));
    img.Fill(Ring(inner, 2), WithAlpha(Hex(0x000000), 0.3f));

    // These points lie near the middle of the curved frame: (22, 22) is 28.3 from the corner arc's
    // centre at (42, 42), so 5.7 inside its radius of 34.
    const Vec2 corners[] = {{m + 14, m + 14}, {w - m - 14, m + 14}, {m + 14, h - m - 14},
                            {w - m - 14, h - m - 14}};
    if (level == 2) {
        for (Vec2 c : corners) FillOutlined(img, Circle(c, 5), 1.5f, Hex(0x6F7B8C),
                                             Radial({c.x - 2, c.y - 2}, 6, kWhite, Hex(0xAEB8C6)));
    }
    // Gems carry on through the higher levels, while the silver studs belong to level 2 alone.
    if (level >= 3) {
        const Color gems[] = {Hex(0xFF4D6D), Hex(0x3DA5FF), Hex(0x45D46A), Hex(0xFF4D6D)};
        for (int i = 0; i < 4; ++i) {
            Vec2 c = corners[i];
            FillOutlined(img, Circle(c, 6.5f), 1.5f, Hex(0x9A5E00),
                         Radial({c.x - 2, c.y - 2}, 8, Shade(gems[i], -0.5f), gems[i]));
        }
    }
    if (level >= 4) {
        // A diagonal shine across the frame only.
        Shape band = Rotate(RoundRect(w * 0.5f - 14, -60, 28, h + 120, 0), {w / 2, h / 2}, 35);
        // The band is 340 long so that, turned by 35 degrees, it still spans about 278 px of
        // height, more than the tile's 220.
        img.Fill(Intersect(Subtract(outer, inner), band), WithAlpha(kWhite, 0.55f));
    }
    // The star sets of levels 4 and 5 replace each other and do not add up; they are painted late
    // so that they lie over frame and shine.
    if (level == 4) {
        PaintGoldStar(img, {42, 30}, 19, -12);
        PaintGoldStar(img, {w - 42, 30}, 19, 12);
    }
    if (level == 5) {
        PaintGoldStar(img, {w / 2, 28}, 25);
        PaintGoldStar(img, {w / 2 - 62, 30}, 18, -14);
        PaintGoldStar(img, {w / 2 + 62, 30}, 18, 14);
        PaintSparkle(img, {26, h - 30}, 16);
        PaintSparkle(img, {w - 26, h - 30}, 16);
        PaintSparkle(img, {24, 62}, 10);
        PaintSparkle(img, {w - 24, 62}, 10);
    }
    return img;
}

// A fat left arrow.
Image BackIcon() {
    Image img(128, 128);
    Shape head = Grow(Polygon({{22, 64}, {62, 24}, {62, 104}}), 6);
    Shape shaft = RoundRect(52, 45, 60, 38, 12);
    // Joining head and shaft before outlining keeps the rim from crossing the arrow where they
    // meet.
    Shape arrow = Union(head, shaft);
    FillOutlined(img, arrow, 6, kNavy, Linear({0, 20}, {0, 110}, Hex(0x7CCBFF), Hex(0x2F7FE8)));
    img.Fill(Capsule({64, 54}, {102, 54}, 4), WithAlpha(kWhite, 0.5f));
    img.Fill(Capsule({30, 62}, {54, 38}, 3.5f), WithAlpha(kWhite, 0.5f));
    return img;
}

// A little house with a red roof.
Image HomeIcon() {
    Image img(128, 128);
    Shape roof = Grow(Polygon({{16, 60}, {64, 16}, {112, 60}}), 5);
    Shape walls = RoundRect(26, 54, 76, 60, 8);
    Shape chimney = RoundRect(84, 20, 15, 30, 3);
    // One rim for the joined silhouette, painted first, leaves no navy lines between the parts.
    // The roof is filled after the chimney and walls because it overlaps the chimney's foot and
    // the top of the walls.
    img.Fill(Grow(Union(Union(roof, walls), chimney), 6), kNavy);
    img.Fill(chimney, Hex(0xC0504A));
    img.Fill(walls, Linear({0, 54}, {0, 114}, Hex(0xFFEA9A), Hex(0xFFC94A)));
    img.Fill(roof, Linear({0, 16}, {0, 66}, Hex(0xFF7A5E), Hex(0xE0362E)));
    // The door ends at 78 + 36 = 114, level with the bottom of the walls.
    FillOutlined(img, RoundRect(54, 78, 22, 36, 6), 3, kNavy, Solid(Hex(0xB5652B)));
    img.Fill(Circle({71, 97}, 2.5f), Hex(0xFFD23F));
    FillOutlined(img, RoundRect(34, 70, 14, 14, 3), 3, kNavy, Solid(Hex(0x9FDCFF)));
    FillOutlined(img, RoundRect(82, 70, 14, 14, 3), 3, kNavy, Solid(Hex(0x9FDCFF)));
    img.Fill(Capsule({40, 48}, {62, 28}, 3), WithAlpha(kWhite, 0.45f));
    return img;
}

// A yellow pencil leaning to the right, its point down at the lower left.
Image PencilIcon() {
    Image img(128, 128);
    const Vec2 c{64, 64};
    // Every part is laid out upright and turned about the same pivot, which keeps them aligned.
    // The tip at (64, 114) ends up near (32, 102).
    const float turn = 40;
    Shape body = Rotate(RoundRect(52, 10, 24, 74, 4), c, turn);
    Shape eraser = Rotate(RoundRect(52, 6, 24, 16, 7), c, turn);
    Shape band = Rotate(RoundRect(52, 20, 24, 7, 0), c, turn);
    Shape wood = Rotate(Polygon({{52, 84}, {76, 84}, {64, 114}}), c, turn);
    Shape lead = Rotate(Polygon({{59.5f, 103}, {68.5f, 103}, {64, 114}}), c, turn);
    // The band is not in the union because it lies within the body and adds nothing to the
    // silhouette.
    img.Fill(Grow(Union(Union(body, eraser), wood), 5), kNavy);
    // Only the shape was turned, not the paint: this gradient still runs left to right across the
    // canvas, from x = 40 to 90.
    img.Fill(body, Linear({40, 0}, {90, 0}, Hex(0xFFE27A), Hex(0xFFB31F)));
    img.Fill(eraser, Hex(0xFF8FB1));
    img.Fill(band, Hex(0xB8C2CF));
    img.Fill(wood, Hex(0xF2C894));
    img.Fill(lead, Hex(0x3A3A48));
    img.Fill(Rotate(Capsule({58, 28}, {58, 78}, 2.5f), c, turn), WithAlpha(kWhite, 0.55f));
    return img;
}

Image Padlock() {
    Image img(96, 96);
    // The cut-out reaches y = 76, below the outer shape's end at 70, so what is left is an arch
    // with two open legs, each 10 px wide. The body, painted later from y = 40, hides their ends.
    Shape shackle = Subtract(RoundRect(25, 6, 46, 64, 23), RoundRect(35, 16, 26, 60, 13));
    FillOutlined(img, shackle, 3.5f, Hex(0x4A5566), Linear({25, 0}, {71, 0}, Hex(0xE8EDF3), Hex(0x98A4B4)));
    Shape body = RoundRect(12, 40, 72, 50, 12);
    FillOutlined(img, body, 3.5f, Hex(0x7A4E08), Linear({0, 40}, {0, 90}, Hex(0xFFDF6E), Hex(0xE39A16)));
    img.Fill(Union(Circle({48, 60}, 7), Polygon({{44.5f, 62}, {51.5f, 62}, {54, 78}, {42, 78}})),
             Hex(0x5A3A08));
    img.Fill(Capsule({22, 50}, {40, 50}, 3), WithAlpha(kWhite, 0.55f));
    return img;
}

}  // namespace

// The outline is a full, enlarged copy of the shape under the paint, not a ring, so a translucent
// paint would let its colour through. It lies wholly outside s, and callers must leave width
// pixels of room around the shape.
void FillOutlined(Image& img, const Shape& s, float width, Color outline, const Paint& paint) {
    img.Fill(Grow(s, width), outline);
    img.Fill(s, paint);
}

// All measures scale with r, so one routine serves the large reward star and the small tile
// ornaments. The outline has a floor of 1.5 px: r = 18 would give 1.44 and gets 1.5, while r = 57
// gives 4.56.
void PaintGoldStar(Image& img, Vec2 c, float r, float turnDeg) {
    Shape star = StarShape(c, r, r * 0.5f, 5, turnDeg, r * 0.12f);
    FillOutlined(img, star, std::max(1.5f, r * 0.08f), Hex(0xD9741A),
                 Radial({c.x - r * 0.2f, c.y - r * 0.25f}, r * 1.1f, Hex(0xFFF7B0), Hex(0xFFB300)));
    // The gloss turns about its own centre, so it tilts with the star but stays at the upper left.
    img.Fill(Rotate(Ellipse({c.x - r * 0.22f, c.y - r * 0.28f}, r * 0.22f, r * 0.11f),
                    {c.x - r * 0.22f, c.y - r * 0.28f}, -35 + turnDeg),
             WithAlpha(kWhite, 0.7f));
}

// The outline is at least 1.2 px wide, a floor that takes effect below r = 15: r = 10 would
// otherwise give 0.8.
void PaintSparkle(Image& img, Vec2 c, float r) {
    Shape s = StarShape(c, r, r * 0.3f, 4, 0, r * 0.06f);
    FillOutlined(img, s, std::max(1.2f, r * 0.08f), Hex(0xF0A000), Radial(c, r * 0.9f, kWhite, Hex(0xFFD23F)));
}

PictureList DrawUi() {
    PictureList out;
    const std::pair<const char*, uint32_t> buttons[] = {
        {"green", 0x43C85A}, {"orange", 0xFF9A2E}, {"blue", 0x3D9BF0},
        {"pink", 0xFF6FAE},  {"yellow", 0xFFD23F}};
    for (auto [name, rgb] : buttons) out.push_back({std::string("ui/button/") + name, Button(Hex(rgb))});
    out.push_back({"ui/button/round", RoundButton()});
    out.push_back({"ui/panel/light", Panel(false)});
    out.push_back({"ui/panel/dark", Panel(true)});
    out.push_back({"ui/star", StarPicture()});
    out.push_back({"ui/learnTip", LearnTip()});
    // The count must match the tables in LineTile, which hold six levels; the level also becomes
    // the last part of the picture's name.
    for (int i = 0; i < 6; ++i) out.push_back({"ui/lineBg/" + std::to_string(i), LineTile(i)});
    out.push_back({"ui/back", BackIcon()});
    out.push_back({"ui/home", HomeIcon()});
    out.push_back({"ui/lock", Padlock()});
    out.push_back({"ui/pencil", PencilIcon()});
    return out;
}

}  // namespace art
