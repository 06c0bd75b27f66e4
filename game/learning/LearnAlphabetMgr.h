// The letter chart's controller: six grids of letter tiles coloured by the child's progress,
// the open letter leading to its lesson, and the spoken hint to take an exam first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "game/content/Letter.h"

class LearnAlphabetMgr : public engine::Component {
  public:
    // Background music numbers, one drawn at random when the chart opens.
    static constexpr int kFirstMusic = 7;
    static constexpr int kLastMusic = 9;
    static constexpr float kTileScale = 0.5f;
    // Where the open letter's marker sits in its cell.
    static constexpr engine::Vector2 kMarkerPos{32, 24};
    static constexpr const char* kMarkerTemplate = "prefab/learnTip";
    static constexpr const char* kTileTemplate = "alphabet";
    // The exam hint: "2/0<28 + type>" for the type finished last, then these two.
    static constexpr int kFirstHintNumber = 28;
    static constexpr const char* kHintTakeExam = "2/034";
    static constexpr const char* kHintThenLearn = "2/035";
    static constexpr const char* kToExamLine = "==========  to exam =============";
    // The refusal click of a touch on a locked letter.
    static constexpr const char* kRefuseSound = "game/click_error";
    // Learn counts per step of the cell background, and the last background.
    static constexpr int kTimesPerBackground = 5;
    static constexpr int kLastBackground = 5;

    // Set by the layout. Grid i (i the LetterType value) has the type's label as child 0 and
    // its cells, one per letter in id order, as child 1; each cell carries the background
    // image.
    std::vector<engine::Ref<engine::GameObject>> AlphabetGrid;
    engine::Ref<engine::GameObject> BackBtn;
    // The cover that takes every touch while the exam hint plays.
    engine::Ref<engine::GameObject> MaskObj;
    // The big way to the exam, offered once the exam hint has been heard (hidden till then).
    engine::Ref<engine::GameObject> ExamBtn;
    // Cell backgrounds: 0 for the open letter and learn counts below 5, k for 5k to 5k + 4,
    // the last one from 25 on.
    std::vector<engine::SpritePtr> lineBg;

    // Binds the back button, starts the music and fills the grids.
    void Start() override;
    // Stops the exam hint's current sound; the rest of the hint is not played.
    void OnDestroy() override;

    // End of an open tile's sound: the lesson of that letter. pitch is not used.
    void ClickAlphabe(const LetterPtr& letter, int pitch);
    // Start of a touch on the letter that waits for an exam: the cover goes up.
    void BeginClickLetter(const LetterPtr& letter, int pitch);
    void SetMaskClick(bool mask);
    // End of the waiting letter's sound: the exam hint for the type finished last, then the
    // cover comes down.
    void TipToExam(const LetterPtr& letter, int pitch);
    // Back to the hall.
    void ClickBack();
    // To the exam, from the button the hint leaves behind.
    void ClickExam();
    // A touch on a locked letter: the refusal click and a small shake of its tile, one at a
    // time per tile.
    void RefuseLocked(engine::GameObject* tile);

    // The cell background index for a learn count of one or more.
    static int LineBgIndex(int times);
    // The player of the exam hint's sound while the hint plays; null otherwise.
    engine::AudioSource* audioTipExam() const { return _audioTipExam.get(); }

    engine::Color lockBgColorValue() const { return lockBgColor; }
    engine::Color lockLetterColorValue() const { return lockLetterColor; }
    engine::Color openLetterColorValue() const { return openLetterColor; }
    engine::Color LetterColorValue() const { return LetterColor; }

  private:
    // Shows the tiles of one grid.
    void FillGrid(int index);
    // Colours one tile by its letter's progress and sets what a touch on it does.
    void SetLetterColor(engine::GameObject* tile, const LetterPtr& letter);
    // The cell background sprite at index, clamped to the sprites the layout gave.
    engine::SpritePtr Background(int index);
    // Plays hint sound i and, when it has ended, the next; the cover comes down after the
    // last. Each sound goes through the list player on its own, so that the player kept is
    // always the one of the sound heard, and nothing more is played once the chart is gone.
    void PlayHint(std::shared_ptr<const std::vector<std::string>> names, size_t i);
    // Shakes the tile from side to side about where it rests, easing off, and puts it back.
    engine::Routine Shake(engine::Ref<engine::GameObject> tile);

    engine::Color lockBgColor = engine::Color::Bytes(140, 140, 140);
    engine::Color lockLetterColor = engine::Color::Bytes(170, 170, 170);
    engine::Color LetterColor = engine::Color::Bytes(255, 226, 105);
    // The open letter stands apart from the learned ones: dark ink on a white card.
    engine::Color openLetterColor = engine::Color::Bytes(36, 52, 84);
    engine::Ref<engine::AudioSource> _audioTipExam;
    std::string _audioTipClip;  // the hint sound started on _audioTipExam
    bool _reportedBackgrounds = false;
    std::vector<engine::Ref<engine::GameObject>> _shaking;  // tiles shaking their "not yet"
};
