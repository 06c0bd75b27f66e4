// The zoo's pictures: the slot cards of the pet grid (plain and chosen), the turntable, and
// the icons of the upgrade and choose buttons.
#include <cmath>

#include "tools/art/Art.h"

namespace art {
namespace {

const Color kWhite = Hex(0xFFFFFF);

// A slot card: a rounded card with a rim, a soft lawn at the foot where the pet stands, and
// for the chosen pet a gold rim with a heart badge in the corner.
Image SlotCard(bool chosen) {
    const float w = 200, h = 370, m = 4, r = 40;
    Image img(static_cast<int>(w), static_cast<int>(h));
    Shape outer = RoundRect(m, m, w - 2 * m, h - 2 * m, r);
    Shape body = Grow(outer, chosen ? -10 : -6);
    if (chosen) {
        img.Fill(outer, Linear({0, 0}, {0, h}, Hex(0xFFD23F), Hex(0xF0A000)));
        img.Fill(body, Linear({0, 0}, {0, h}, Hex(0xFFF6C8), Hex(0xFFE48A)));
    } else {
        img.Fill(outer, Linear({0, 0}, {0, h}, Hex(0xD9C7A4), Hex(0xB89D72)));
        img.Fill(body, Linear({0, 0}, {0, h}, Hex(0xFFFBF0), Hex(0xF6EEDB)));
    }
    // The lawn: an oval under the pet's feet.
    img.Fill(Ellipse({w / 2, 226}, 80, 20), WithAlpha(Hex(0x7CC46A), chosen ? 0.75f : 0.55f));
    if (chosen) {
        // A heart badge in the upper right corner.
        Vec2 c{w - 36, 38};
        Shape heart = Union(Union(Circle({c.x - 9, c.y - 4}, 11), Circle({c.x + 9, c.y - 4}, 11)),
                            Polygon({{c.x - 19, c.y}, {c.x + 19, c.y}, {c.x, c.y + 20}}));
        img.Fill(Circle(c, 27), kWhite);
        img.Fill(heart, Hex(0xE2365B));
    }
    return img;
}

// The turntable: a round wooden platform seen from the front, with a rim and a shine.
Image Turntable() {
    const float w = 560, h = 180;
    Image img(static_cast<int>(w), static_cast<int>(h));
    const Vec2 c{w / 2, 70};
    img.Fill(Ellipse({c.x, c.y + 40}, 270, 62), Hex(0x8A5A32));
    img.Fill(RoundRect(10, c.y, w - 20, 40, 0), Hex(0x8A5A32));
    img.Fill(Ellipse(c, 270, 62),
             Linear({0, c.y - 62}, {0, c.y + 62}, Hex(0xF2C98E), Hex(0xD9A464)));
    img.Fill(Ring(Ellipse(c, 230, 50), 4), WithAlpha(Hex(0xB07A44), 0.6f));
    img.Fill(Ring(Ellipse(c, 150, 32), 4), WithAlpha(Hex(0xB07A44), 0.45f));
    img.Fill(Ellipse({c.x - 90, c.y - 28}, 80, 12), WithAlpha(kWhite, 0.45f));
    return img;
}

// An up arrow for upgrading: white with a gold rim, so it reads on the green button.
Image UpIcon() {
    Image img(120, 120);
    Shape arrow = Polygon({{60, 8}, {112, 62}, {80, 62}, {80, 112}, {40, 112}, {40, 62}, {8, 62}});
    FillOutlined(img, arrow, 5, Hex(0x8A5A00),
                 Linear({0, 8}, {0, 112}, Hex(0xFFF3A0), Hex(0xFFB300)));
    return img;
}

// A heart for choosing the pet.
Image HeartIcon() {
    Image img(120, 120);
    Shape heart = Union(Union(Circle({38, 44}, 30), Circle({82, 44}, 30)),
                        Polygon({{11, 58}, {109, 58}, {60, 112}}));
    FillOutlined(img, heart, 5, Hex(0x8E1230), Radial({44, 36}, 80, Hex(0xFF8FA8), Hex(0xE2365B)));
    img.Fill(Rotate(Ellipse({38, 34}, 12, 7), {38, 34}, -30), WithAlpha(kWhite, 0.7f));
    return img;
}

}  // namespace

PictureList DrawZoo() {
    PictureList out;
    out.push_back({"ui/zoo/slot", SlotCard(false)});
    out.push_back({"ui/zoo/slotChosen", SlotCard(true)});
    out.push_back({"ui/zoo/turntable", Turntable()});
    out.push_back({"ui/zoo/up", UpIcon()});
    out.push_back({"ui/zoo/heart", HeartIcon()});
    return out;
}

}  // namespace art
