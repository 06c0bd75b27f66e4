// LearnScene: the lesson of one letter. It reads the letter, writes it glyph by glyph, shows
// its four tones (finals) or spells an example word (initials), records the lesson and pays
// one star. With a chosen pet the pet stands beside the letter and writing and tones get
// panels of their own; without one everything happens on the big letter tile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/content/Letter.h"
#include "game/core/ToneJudge.h"
#include "game/widgets/TraceRound.h"

class Alphabet;
class WordCell;

class LearnScene : public engine::Component {
  public:
    // How far the letter moves left to make room for the pet.
    static constexpr float kPetShift = 380.0f;
    // Scale of the big letter tile.
    static constexpr float kTileScale = 2.0f;
    // Pause between the last glyph written in the panel and the panel closing.
    static constexpr float kPanelClose = 1.0f;
    // Pause between the word cell appearing and its spelling.
    static constexpr float kWordDelay = 1.0f;
    // The star's flight to the counter.
    static constexpr float kStarFlight = 1.0f;
    // Colour of the tone mark while the tones are shown.
    static constexpr engine::Color kToneMarkColor{1, 0, 0, 1};

    // Set in the scene.
    engine::Ref<engine::GameObject> showPos;   // where the letter tile is shown
    engine::Ref<engine::GameObject> writePos;  // anchor of the writing panel (its parent)
    engine::Ref<engine::Text> txt;             // the letter type's name
    engine::Ref<engine::GameObject> pitchPos;  // tone panel anchor; cells are children 0 to 3
    engine::Ref<engine::GameObject> starPos;   // where the star flies
    engine::Ref<engine::GameObject> wordPos;   // where the example word is shown
    engine::Ref<engine::GameObject> petPos;    // where the pet stands
    engine::Ref<engine::GameObject> linePos;   // the writing lines behind the letter
    engine::Ref<engine::Button> NextBtn;       // hidden until the star is added
    engine::Ref<engine::Button> TraceBtn;      // shown with NextBtn: the letter traced by hand

    // Set-up and the start of the reading.
    void Start() override;
    // Takes the writing image off the tile before the tile gives its pictures back.
    void OnDestroy() override;

    // Back to the chart, at any step; nothing of the lesson is recorded.
    void ClickBack();
    // The next button's handler: the click sound, then the drag game.
    void ClicToGame();
    void ToGame();
    // The pencil button's handler: a tracing round of the letter over the lesson's end; when it
    // ends or is left, the lesson's end is shown again as it was.
    void ClickTrace();
    void CloseTrace();
    // The pet's touch callback: a random motion.
    void ClickPet(engine::GameObject* pet);
    // Waits t seconds, then runs call.
    engine::Routine DelayTime(float t, std::function<void()> call);

    // The steps of the lesson, each started by the end of the one before.
    // The type, the letter and its three repetitions, then the writing prompt.
    void ReadThreedTime();
    // Repetition k of the letter and a pause as long as it to read along (or, when the app
    // listens, the child's attempt); after the third, the writing prompt.
    void ReadAlong(int32_t k);
    // Listening after repetition k: a matching shape is praised and the reading goes on; a
    // first miss gets "再试一次" and the model again; the second try moves on. Silence is read
    // to once more, then the reading goes on.
    void ListenAfter(int32_t k, int32_t tries, bool readAgain);
    // After the prompt: writing on the tile, or in the panel when the pet is shown.
    void ReadWriteLetter();
    // One glyph on the tile, then the next; after the last, the way to the tones.
    void WriteLetter();
    // One glyph on a copy in the writing panel, then the next; after the last, the panel
    // closes and the tone panel starts.
    void WriteCloneLetter();
    // Tone p + 1 on the tile, named and read; p = 4 ends the lesson.
    void LearnPitch(const LetterPtr& letter, int32_t p);
    // Tone p + 1 on a new tile in the tone panel; p = 4 makes the tiles touchable and ends.
    void LearnSinglePitch(const LetterPtr& letter, int32_t p);
    // Records the lesson and lets the letter tile be touched; then the star (finals) or the
    // example word (initials).
    void LearnEnd();
    // An example word of the initial, spelled after a moment; the star follows its sound.
    engine::Routine ShowRandomWord();
    // The star is added and flies to the counter; when it lands the counter counts it in
    // and the next button shows.
    void GetStarTip();

    // State as tests and play scripts read it.
    const LetterPtr& learnLetter() const { return _learnLetter; }
    Alphabet* tile() const;
    bool petShown() const { return _pet; }
    int32_t index() const { return _index; }
    engine::Image* writeImage() const { return _img.get(); }
    engine::GameObject* cloneImg() const { return _cloneImg.get(); }
    engine::GameObject* starTip() const { return starTipObj.get(); }
    WordCell* wordCell() const;
    engine::Color writeColor() const { return _color; }
    // The curves shown after the child's last attempt (empty before any).
    const std::vector<float>& childCurve() const { return _childCurve; }
    TraceRound* traceRound() const;

  private:
    // The next and pencil buttons, once the star is added.
    void ShowEndButtons();
    // The tone's name in the pet layout; when it ends, the tone tile reads the letter.
    void TonePrompt(int32_t tone, Alphabet* toneTile);
    // The panels that are the parents of writePos and pitchPos (null without them).
    engine::GameObject* WritePanel() const;
    engine::GameObject* TonePanel() const;
    // The picture number at position k of the letter's sprite list; 0 when it is none.
    int32_t PictureAt(int32_t k) const;
    // The model's and the child's curves over the letter.
    void ShowCurves(const ToneVerdict& verdict);
    // A point of the world in the local space of the lesson's root object.
    engine::Vector2 RootLocal(engine::GameObject* go) const;

    LetterPtr _learnLetter;
    engine::Ref<engine::GameObject> _alphabetObj;
    int32_t _index = 0;
    engine::Ref<engine::Image> _img;
    engine::Ref<engine::GameObject> _cloneImg;
    bool _pet = false;
    engine::Color _color{226 / 255.0f, 144 / 255.0f, 40 / 255.0f, 1.0f};
    engine::Ref<engine::GameObject> starTipObj;
    engine::Ref<engine::GameObject> _wordObj;
    bool _starPaid = false;
    std::vector<float> _modelCurve;
    std::vector<float> _childCurve;
    engine::Ref<engine::GameObject> _traceObj;
};
