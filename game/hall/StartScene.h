// The hall's controller: binds the area buttons, shows the collected letter pictures and
// walks the chosen pet about.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

class StartScene : public engine::Component {
  public:
    // The walk: targets are drawn in [-kWalkHalfX, kWalkHalfX) x [-kWalkHalfY, kWalkHalfY)
    // around petpos, walked at kWalkSpeed units per second after a pause of kPauseMin to
    // kPauseMax seconds.
    static constexpr int kWalkHalfX = 320;
    static constexpr int kWalkHalfY = 170;
    static constexpr float kWalkSpeed = 50.0f;
    static constexpr float kPauseMin = 0.5f;
    static constexpr float kPauseMax = 2.0f;
    static constexpr float kPetScale = 0.4f;
    static constexpr float kPictureScale = 0.4f;
    // Pet motions by the catalogue's index: standing and walking.
    static constexpr int kIdleState = 0;
    static constexpr int kWalkState = 19;
    // Played when the runner game is tapped while there is no pet to run with, and said after.
    static constexpr const char* kRefuseSound = "game/click_error";
    static constexpr int kMusic = 0;  // the background music
    // Said when the practice button is touched before any letter is learned: "先去学拼音吧".
    static constexpr const char* kPracticeLockedSound = "practice/locked";
    static constexpr const char* kPickPetClip = "guide/pick-pet";
    // A touch on the pet: a happy motion for kHappySeconds and its name.
    static constexpr int kHappyState = 8;
    static constexpr float kHappySeconds = 1.5f;

    // The pictures the hall draws for the stored progress (the pet, the collected letter
    // pictures), appended to out; none while the progress is still being read.
    static void ProgressPictures(std::vector<engine::TexturePtr>& out);

    // Set by the layout.
    engine::Ref<engine::GameObject> SchoolBtn;
    engine::Ref<engine::GameObject> ZooBtn;
    engine::Ref<engine::GameObject> ExamBtn;
    engine::Ref<engine::GameObject> InfoBtn;
    engine::Ref<engine::GameObject> TestWordBtn;
    // The practice screen; locked (practiceLock shown) until a letter is learned.
    engine::Ref<engine::GameObject> PracticeBtn;
    engine::Ref<engine::GameObject> practiceLock;
    engine::Ref<engine::GameObject> TipObj;
    engine::Ref<engine::GameObject> tipCloseBtn;
    // On the information panel: opens the parents' corner through its gate.
    engine::Ref<engine::GameObject> ParentsBtn;
    // Its children are the slots of the collected pictures, in order.
    engine::Ref<engine::GameObject> letterSpriteGrid;
    engine::Ref<engine::GameObject> petpos;
    // Shown on TestWordBtn while there is no pet (optional).
    engine::Ref<engine::GameObject> petLock;

    // The pet walking about, or null.
    engine::Ref<engine::GameObject> _pet;

    // Binds the buttons, starts the music, shows the pictures and the pet, asks for the banner.
    void Start() override;

    // Button handlers.
    void ToSchool();
    void ToZoo();
    void ToExam();
    // The practice screen once a letter is learned; before that only the spoken "先去学拼音吧".
    void ToPractice();
    bool PracticeLocked() const;
    // Only while the Android side allows the information panel.
    void OpenInfo();
    void CloseInfo();
    void OpenParents();
    // The runner game, without a click sound. With no pet to run with it only plays the
    // refusal sound.
    void ToTestwrod();
    // A click, then the runner game (no button of the hall is bound to it).
    void ToPetGame();

    // Adds call as a click listener of btn's Button; a missing object or button is logged.
    static void SetBtnCall(engine::GameObject* btn, std::function<void()> call);

    // Puts the picture of each saved LetterSprite entry into its slot of letterSpriteGrid,
    // white, at 0.4 scale. Entries that are not picture numbers, or that have no picture,
    // leave their slot empty (one log line each); entries beyond the last slot are left out
    // (one log line for all of them).
    void InitLetterSprite();
    // Shows the chosen pet under petpos and starts its walk; nothing without one.
    void InitPet();

    // A touch on the pet: it stops, jumps for joy and says its name, then walks on.
    void TouchPet();
    // A touch on a collected picture on the blackboard: the letter it shows reads itself.
    void ReadPicture(const std::string& entry);

    // Walk cycle: stand for a random pause, then walk to a random point and start again.
    void PetRandomTime();
    engine::Routine PetRandomMove(float pause);
    // One walk of the cycle: turns the pet toward target (petpos's local space), plays the
    // walk and moves it there at kWalkSpeed; on arrival the next pause begins.
    void PetWalkTo(engine::Vector2 target);

    // The direction from origin to target in degrees, in [0, 360).
    static float TwoPointAngle(engine::Vector2 origin, engine::Vector2 target);

    // The walk under way (null while standing) and where the last walk went; for tests and
    // benchmarks.
    const engine::TweenPtr& walkTween() const { return _walk; }
    engine::Vector2 walkTarget() const { return _target; }

  private:
    engine::Routine Happy();

    bool _happy = false;
    engine::TweenPtr _walk;
    engine::Vector2 _target;
};
