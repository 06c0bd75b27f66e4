// The letter tile: one pinyin letter drawn from pooled glyph pictures, with its tone mark,
// played in its tone when touched.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "game/content/Letter.h"
#include "game/content/OrderedMap.h"

// The component of the template "alphabet". Root child 0 is the picture container; the tile
// appends the letter's pictures to it in sprite order, so container child k is the picture at
// sprite position k. The root's own image is the tile's background and touch area.
class Alphabet : public engine::Component {
  public:
    // The letter and the tone it was played in.
    using LetterCallback = std::function<void(const LetterPtr&, int)>;

    // Units per offset step, and how far a tone mark over picture 6 is raised.
    static constexpr float kOffsetStep = 65.0f;
    static constexpr float kRaiseOverUmlaut = 10.0f;

    void Start() override;
    void OnDestroy() override;

    // Shows the letter (kept by reference, not copied): its pictures, its tone, the default
    // colour and its offset. canClick says whether touches are accepted.
    void SetLetter(LetterPtr letter, bool canClick);
    // Shows tone 0 to 4 on the letter; initials keep no mark and their tone.
    void SetPitch(int pitch);
    // Moves the letter's offset glyph (called by SetLetter), and keeps the tone mark with it.
    void SetOffset();
    void SetOffsetPitch();

    // Every image of the tile but its background: red, green and blue of c, own alpha kept.
    void SetColor(engine::Color c);
    // The letter body at sprite position pos (and the inner mark of 4 and 6) to c.
    void SetPosColor(engine::Color c, int pos);
    void SetPitchColor(engine::Color c);
    // Only the alpha of the body at pos (and of the inner mark of 4 and 6).
    void ShowPos(int pos, float a);
    void ShowPitch(float a);

    void SetCall(LetterCallback call) { _letterCall = std::move(call); }
    void SetBeginClickCall(LetterCallback call) { _letterBeginCall = std::move(call); }
    void CanClick(bool b) { _bClick = b; }

    // The button's handler: a touch, ignored unless clickable and silent.
    void Click();
    // Plays the letter in the tile's tone, whatever the touch state.
    void PlaySound();

    // The picture of that number, or null when the letter does not use it.
    engine::GameObject* GetLetterImg(int number) const;
    const LetterPtr& GetLetter() const { return _letter; }
    // Gives every picture back to the pool (altered ones are discarded).
    void Close();

    // State as screens and tests read it.
    bool canClick() const { return _bClick; }
    bool playing() const { return _playing; }
    int pitch() const { return _pitch; }
    engine::GameObject* pitchObj() const { return _pitchObj.get(); }
    engine::GameObject* offsetObj() const { return _offsetObj.get(); }
    int pictureCount() const { return static_cast<int>(imgDic.size()); }
    // The picture container (root child 0), or null.
    engine::GameObject* container() const;

  private:
    // The picture number at a sprite position; 0 when there is none.
    int NumberAt(int pos) const;
    engine::GameObject* PictureAt(int pos) const;
    void ReleaseMark();
    void FitBackground();
    void EndOfSound();

    LetterPtr _letter;
    bool _bClick = false;
    bool _playing = false;
    OrderedMap<int, engine::Ref<engine::GameObject>> imgDic;
    engine::Ref<engine::GameObject> _pitchObj;
    engine::Ref<engine::GameObject> _offsetObj;
    bool _destroyPitchObj = false;
    int _pitch = 1;
    engine::Color _defaultColor{0.24705882f, 0.24705882f, 0.24705882f, 1.0f};
    LetterCallback _letterCall;
    LetterCallback _letterBeginCall;
    // The background's template width, widened for letters that need more room.
    float _baseWidth = -1;
    bool _bound = false;
};
