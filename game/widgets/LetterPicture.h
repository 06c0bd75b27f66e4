// The parts of a letter picture ("letter/<n>") and the way widgets borrow and return them.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

namespace letter_picture {

// Layout of the glyph art: every picture shares one frame height of three 65-unit bands.
inline constexpr float kBand = 65.0f;
inline constexpr float kFrameHeight = 3 * kBand;
// Pictures whose letter body carries an inner mark of its own (the dot of i, the dots of ü).
inline constexpr int kDotted = 4;
inline constexpr int kUmlaut = 6;
// Tone t is shown by picture kToneBase + t.
inline constexpr int kToneBase = 26;
// The grey every glyph is drawn in until a screen recolours it.
inline constexpr engine::Color kDefaultColor{0.24705882f, 0.24705882f, 0.24705882f, 1.0f};

inline bool HasInnerMark(int number) {
    return number == kDotted || number == kUmlaut;
}

// The letter body image: the image of the picture's first child.
engine::Image* Body(engine::GameObject* picture);
// The inner mark image of pictures 4 and 6: the image of the body's first child.
engine::Image* InnerMark(engine::GameObject* picture);
// The mark image of a tone mark picture: the image of its first child.
engine::Image* MarkImage(engine::GameObject* markPicture);

// A picture for a picture number from the catalogue's pool (a new instance of the template
// when no catalogue runs); null when there is no such template.
engine::GameObject* Take(int number);
// Hands a picture back to the pool under the number it was taken with. Without a catalogue
// (or while it shuts down) nothing can keep the picture, so it is discarded.
void GiveBack(int number, engine::GameObject* picture);
// Removes an altered picture for good: hidden at once, destroyed at the end of the frame.
void Discard(engine::GameObject* picture);
// Makes the picture a child of parent at local position (0, 0), scale 1.
void Attach(engine::GameObject* picture, engine::GameObject* parent);

// Parses a picture number written as decimal text; false for anything else.
bool ParseNumber(const std::string& text, int& number);

}  // namespace letter_picture
