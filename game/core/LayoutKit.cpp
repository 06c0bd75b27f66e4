// Builders for scene layouts in the app's style.
#include "game/core/LayoutKit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Resources.h"

namespace layout {

using namespace engine;

// Assembles screen layouts as trees of objects, each builder creating one object and dressing it
// with components. Builders that take a place and size start from MakeNode, so both are set in one
// spot; MakeFullPanel stretches its object instead. MakeButton nests a MakeText label inside
// itself. Sprites are looked up by path, and a missing one leads to a coloured panel or an image
// without a sprite. PlaySign alone draws its picture pixel by pixel and needs no image file.
GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return root;
}

GameObject* MakeNode(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetSizeDelta(size);
    go->transform()->SetLocalPosition({pos.x, pos.y, 0});
    return go;
}

GameObject* MakePanel(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                      Color color, float cornerRadius, bool catchTouches) {
    GameObject* go = MakeNode(parent, name, pos, size);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    img->raycastTarget = catchTouches;
    return go;
}

GameObject* MakeFullPanel(GameObject* parent, const std::string& name, Color color,
                          bool catchTouches) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->Stretch();
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = catchTouches;
    return go;
}

Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, Vector2 pos,
               Vector2 size, int fontSize, Color color, FontFace font) {
    GameObject* go = MakeNode(parent, name, pos, size);
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->font = font;
    return t;
}

GameObject* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                       Vector2 pos, Vector2 size, Color color, const std::string& spritePath,
                       int fontSize) {
    GameObject* go = MakeNode(parent, name, pos, size);
    auto* img = go->AddComponent<Image>();
    // A quarter of the shorter side, so the corners scale with the button: 400 x 160 gives a
    // radius of 40.
    img->cornerRadius = std::min(size.x, size.y) * 0.25f;
    img->color = color;
    if (!spritePath.empty()) {
        if (auto sp = Resources::LoadSprite(spritePath)) {
            img->sprite = sp;
            // The image colour tints the sprite, so white shows it in its own colours. When the
            // sprite cannot be loaded, the panel keeps the colour set above.
            img->color = Color::White();
        }
    }
    go->AddComponent<Button>();
    if (!label.empty()) {
        // The label is a child centred on the button and given its full size.
        MakeText(go, "Label", label, {0, 0}, size, fontSize, Color::White());
    }
    return go;
}

Image* MakePicture(GameObject* parent, const std::string& name, const std::string& spritePath,
                   Vector2 pos, Vector2 size) {
    GameObject* go = MakeNode(parent, name, pos, size);
    auto* img = go->AddComponent<Image>();
    img->raycastTarget = false;
    img->fillWithoutSprite = false;
    img->sprite = Resources::LoadSprite(spritePath);
    // Only a size of zero in both directions means natural size; {300, 0} is kept as given. The
    // sprite must be assigned first, since the natural size comes from it.
    if (size.x == 0 && size.y == 0) img->SetNativeSize();
    img->preserveAspect = true;
    return img;
}

Image* MakePictureOrPanel(GameObject* parent, const std::string& name,
                          const std::string& spritePath, Vector2 pos, Vector2 size, Color fallback,
                          float cornerRadius) {
    GameObject* go = MakeNode(parent, name, pos, size);
    auto* img = go->AddComponent<Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->sprite = Resources::LoadSprite(spritePath);
    // Colour and corner radius are set only without a sprite, so a picture that loads is neither
    // tinted nor rounded by the fallback's values.
    if (!img->sprite) {
        img->color = fallback;
        img->cornerRadius = cornerRadius;
    }
    return img;
}

Button* ButtonOf(GameObject* go) {
    // A null object gives a null button, so callers can pass on a failed lookup and check once.
    return go ? go->GetComponent<Button>() : nullptr;
}

engine::SpritePtr PlaySign() {
    const std::string path = "layout/playSign";
    const int size = 96;
    const float px = 1.0f / size;
    // Every byte starts at 255, opaque white; the loops then write only the alpha byte of each
    // pixel, which leaves the colour white for tinting.
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Inside the triangle (0.22, 0.15) (0.22, 0.85) (0.85, 0.5), softly edged.
            const float fx = (x + 0.5f) / size, fy = (y + 0.5f) / size;
            // Positive inside the triangle, negative outside: the smaller of the distance from the
            // left edge and the vertical distance to the slanted edges. The half height shrinks
            // from 0.35 at x = 0.22 to 0 at the tip, x = 0.85.
            const float inside =
                std::min(fx - 0.22f, (0.85f - fx) * 0.35f / 0.63f - std::fabs(fy - 0.5f));
            // Turns the distance into coverage over one pixel's width: on the edge it is 0.5,
            // stored as 127; half a pixel inside gives 255 and half a pixel outside gives 0.
            rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<unsigned char>(std::clamp(inside / px + 0.5f, 0.0f, 1.0f) * 255);
        }
    }
    auto sign = std::make_shared<engine::Sprite>();
    sign->path = path;
    sign->texture = engine::Resources::MakeTexture(path, size, size, std::move(rgba));
    return sign;
}

}  // namespace layout
