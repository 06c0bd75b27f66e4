// What a canvas draws: the canvas root, images (sprite, colour, material, rounded panels)
// and texts (font, size, alignment).
#pragma once

#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Resources.h"

namespace engine {

// A canvas root: its object gets the reference size; higher sorting orders draw on top.
class Canvas : public Component {
  public:
    int sortingOrder = 0;
    void Awake() override;
};

class Graphic : public Component {
  public:
    Graphic() { kinds_ |= kGraphicKind; }
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image : public Graphic {
  public:
    Image() { kinds_ |= kImageKind; }
    SpritePtr sprite;
    // A "default" material draws its main texture ("_MainTex") when there is no sprite,
    // tinted by the colour; other shaders draw through the backend.
    MaterialPtr material;
    bool preserveAspect = false;
    // A plain filled rectangle when there is no sprite (false: nothing drawn without one).
    bool fillWithoutSprite = true;
    // Rounded corners for sprite-less panels, in canvas units.
    float cornerRadius = 0;

    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    // Sets the rectangle's size to the sprite's size in pixels.
    void SetNativeSize();
    Vector2 naturalSize() const { return sprite ? sprite->size() : Vector2(); }
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter, LowerCenter };
enum class FontFace { Kai, Andika, Sans };

class Text : public Graphic {
  public:
    Text() {
        raycastTarget = false;
        kinds_ |= kTextKind;
    }
    std::string text;
    int fontSize = 48;
    FontFace font = FontFace::Kai;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
};

}  // namespace engine
