// The writing animation service: reveals a glyph stroke by stroke through a reveal material,
// and keeps the letter the child chose on the chart for the lesson and the drag game.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/content/Letter.h"

// Colours of a writing material: the written part and the part still to write.
inline constexpr engine::Color kWrittenColor{0.85f, 0.22f, 0.16f, 1.0f};
inline constexpr engine::Color kUnwrittenColor{0.86f, 0.86f, 0.86f, 1.0f};

// A new writing material: shader "reveal" with "_MainTex" (the reveal field, none yet),
// "_Alpha" 0, "_Color" and "_ColorBg".
engine::MaterialPtr MakeWritingMaterial(engine::Color written = kWrittenColor,
                                        engine::Color unwritten = kUnwrittenColor);

class LetterWrite : public engine::Component {
  public:
    // Glyph pictures with a reveal field, and how many pictures the timing tables cover.
    static constexpr int kFieldCount = 26;
    static constexpr int kAlphaCount = 34;
    static constexpr int kDurationCount = 32;

    // The service: the first one enabled.
    static engine::Ref<LetterWrite> Instance;

    // The reveal field of picture n at index n - 1 ("write/<n>"); loaded on Awake.
    std::vector<engine::TexturePtr> letterTexture;
    // Called when StartWrite has written the whole letter.
    std::function<void()> endCall;

    void Awake() override;
    void OnEnable() override;

    // Writes picture imgIndex on img: size and field from the reveal field, "_Alpha" from 0 to
    // the picture's end value over its duration (OutQuad), with the writing sound; end runs
    // when the value is reached. A picture without timing ends at once, unwritten.
    void Write(engine::Image* img, int imgIndex, std::function<void()> end);
    // Writes every glyph of the letter in turn on img, without the sound.
    void StartWrite(engine::Image* img, const LetterPtr& letter, engine::Color colorBg,
                    engine::Color colorWrite, std::function<void()> end);

    void SetLearnLetter(LetterPtr letter) { _learnLetter = std::move(letter); }
    const LetterPtr& GetLearnLetter() const { return _learnLetter; }

    // The tables, by picture number; 0 for a number they do not cover.
    static float EndValue(int picture);
    static float Duration(int picture);
    engine::TexturePtr Field(int picture) const;

  private:
    // Reveals one glyph on img through mat; then runs done.
    bool Reveal(engine::Image* img, const engine::MaterialPtr& mat, int picture,
                std::function<void()> done);
    void WriteNext(size_t position);

    static const std::array<float, kAlphaCount> letterAlpha;
    static const std::array<float, kDurationCount> writeDuration;

    engine::MaterialPtr _mat;
    engine::Ref<engine::Image> _img;
    LetterPtr _learnLetter;
    LetterPtr _letter;
    // The reveal under way on each material, so that a new one on the same material replaces it.
    std::vector<std::pair<std::weak_ptr<engine::Material>, engine::TweenPtr>> _running;
};
