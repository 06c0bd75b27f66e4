// Small builders for scene layouts: canvas, panels, buttons, labels and pictures in the app's
// style (big rounded touch targets, Kai labels, calm colours).
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace layout {

// The canvas's half sizes, the margin that nothing to touch comes nearer the edge than, and the
// size of the round back and home buttons.
inline constexpr float kHalfW = engine::Screen::kReferenceWidth / 2;
inline constexpr float kHalfH = engine::Screen::kReferenceHeight / 2;
inline constexpr float kEdge = 40;
inline constexpr float kBackSize = 180;

// App palette.
inline constexpr engine::Color kCream = engine::Color(0.98f, 0.96f, 0.89f, 1);
inline constexpr engine::Color kInk = engine::Color(0.20f, 0.20f, 0.22f, 1);
inline constexpr engine::Color kGreen = engine::Color(0.36f, 0.72f, 0.42f, 1);
inline constexpr engine::Color kOrange = engine::Color(0.98f, 0.62f, 0.25f, 1);
inline constexpr engine::Color kBlue = engine::Color(0.33f, 0.60f, 0.90f, 1);
inline constexpr engine::Color kPink = engine::Color(0.93f, 0.47f, 0.62f, 1);
inline constexpr engine::Color kYellow = engine::Color(1.0f, 0.84f, 0.30f, 1);

// A root object with a Canvas (1920 x 1080 reference size).
engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0);

// A rectangle at pos (relative to the parent's centre) of the given size.
engine::GameObject* MakeNode(engine::GameObject* parent, const std::string& name,
                             engine::Vector2 pos, engine::Vector2 size);

// A full-size background or a rounded panel; catchTouches makes it block what is behind.
engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name,
                              engine::Vector2 pos, engine::Vector2 size, engine::Color color,
                              float cornerRadius = 32, bool catchTouches = false);
engine::GameObject* MakeFullPanel(engine::GameObject* parent, const std::string& name,
                                  engine::Color color, bool catchTouches = false);

// A text label (Kai unless told otherwise), not catching touches.
engine::Text* MakeText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vector2 pos, engine::Vector2 size, int fontSize,
                       engine::Color color = kInk, engine::FontFace font = engine::FontFace::Kai);

// A button: rounded coloured panel (or the sprite at spritePath when it exists) with an
// optional label and an optional icon sprite. The object carries the Button component.
engine::GameObject* MakeButton(engine::GameObject* parent, const std::string& name,
                               const std::string& label, engine::Vector2 pos, engine::Vector2 size,
                               engine::Color color, const std::string& spritePath = "",
                               int fontSize = 56);

// An image of a sprite at its natural size (or the given size when not zero).
engine::Image* MakePicture(engine::GameObject* parent, const std::string& name,
                           const std::string& spritePath, engine::Vector2 pos,
                           engine::Vector2 size = {0, 0});

// A picture of a sprite in size (aspect kept) that catches no touches, or, when the sprite is
// missing, a plain panel of the fallback colour with rounded corners in its place.
engine::Image* MakePictureOrPanel(engine::GameObject* parent, const std::string& name,
                                  const std::string& spritePath, engine::Vector2 pos,
                                  engine::Vector2 size, engine::Color fallback, float cornerRadius);

engine::Button* ButtonOf(engine::GameObject* go);

// A white triangle pointing right, "go on" (tinted by its image's colour).
engine::SpritePtr PlaySign();

}  // namespace layout
