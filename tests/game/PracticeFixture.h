// A world for practice tests: the app's services on the generated assets, the shell's scenes,
// the practice screen, a scratch save, short clips for every sound a round plays, and helpers
// to learn letters, open a round, answer it and listen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/practice/BuiltInKinds.h"
#include "game/practice/ChoiceQuestion.h"
#include "game/practice/Confusables.h"
#include "game/practice/PracticeLayout.h"
#include "game/practice/PracticeRound.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace practice_test {

using engine::GameObject;

// Time advances in fixed steps of this size, so a wait is a count of frames: 60 of them are one
// second.
inline constexpr float kFrame = 1.0f / 60.0f;
// At kFrame this lasts six frames, which keeps a round that waits for its sounds short.
inline constexpr float kClip = 0.1f;

// Tests learn letters first, then either build questions straight from Context() or call
// OpenPractice and drive the running round with Answer. The listener set in SetUp fills sounds_
// and lines_ while frames are stepped; round_ stays null until OpenPractice has run.
class PracticeWorld : public game_test::GameWorld {
  protected:
    void SetUp() override {
        // A fixed seed makes the picks drawn from engine::Random the same on each run.
        engine::Random::Seed(3);
        OpenScratchSave("practice");
        ASSERT_NO_FATAL_FAILURE(StartEngine(nullptr, "practice"));
        UseAssets();
        RegisterWidgetTemplates();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        practice::RegisterPractice();
        // Listening starts before LoadServices, so lines logged while the services load are
        // collected too.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") sounds_.emplace_back(text);
            if (kind == "log") lines_.emplace_back(text);
        });
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        catalogue_ = AlphabetManeger::Instance.get();
        ASSERT_NE(catalogue_, nullptr);
        // Every sound a round plays, short.
        for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
            // all_ gathers the letters of each type here; Confusables::Load below checks the
            // look-alike file against it, so this loop has to run first.
            for (const auto& [id, letter] :
                 *catalogue_->GetLetterDic(static_cast<GameDefine::LetterType>(t))) {
                all_.push_back(letter);
                // Five clips for each letter, from tone 0, the plain reading, to tone 4: letter 31
                // gets 31-0 to 31-4.
                for (int tone = 0; tone <= 4; ++tone) {
                    engine::Resources::RegisterClip(std::to_string(id) + "-" + std::to_string(tone),
                                                    kClip);
                }
                engine::Resources::RegisterClip("spell/" + std::to_string(id), kClip);
            }
        }
        // Word clips are registered under the name GetWordAudio gives.
        for (const auto& [filing, words] : catalogue_->allWord) {
            for (const WordPtr& w : words) {
                engine::Resources::RegisterClip(AlphabetManeger::GetWordAudio(*w), kClip);
            }
        }
        for (const char* name :
             {"practice/tone", "practice/letter", "practice/blend", "practice/again",
              "practice/done", "practice/locked", "2/038", "2/039", "game/Gold"}) {
            engine::Resources::RegisterClip(name, kClip);
        }
        for (int n = 0; n < SoundManager::kClickCount; ++n) {
            engine::Resources::RegisterClip("game/click" + std::to_string(n), 0.05f);
        }
        // Load answers with a fault if there is one, so an empty result means the file was read.
        ASSERT_FALSE(practice::Confusables::Load(all_, confusables_).has_value());
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame. Without it a quotient that falls just under 6, as
    // 0.1 s may give, would be cut to 5.
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    static AllGameData& Progress() { return DataManager::Instance->MainData; }

    // Adds to what is already learned; a second call in the same test keeps the letters of the
    // first.
    static void Learn(std::initializer_list<int> ids) {
        for (int id : ids) Progress().AlphabetLearn.AddKeyValue(std::to_string(id), 1);
    }
    // The letters of the catalogue and the learned ones, as a round sees them.
    practice::PracticeContext Context() const { return practice::MakeContext(&confusables_); }

    // The two frames let the scene change take effect before the scene's name and its round are
    // looked at. The checks here do not stop the test, so the result may be null after a failure.
    practice::PracticeRound* OpenPractice() {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::practice);
        Frames(2);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "practice");
        round_ = practice::OpenRound();
        EXPECT_NE(round_, nullptr);
        return round_;
    }
    // Waits (up to 20 s) until the question takes an answer.
    bool AwaitQuestion() {
        // 1200 frames of 1/60 s make the 20 s. The check comes before the step, so a question that
        // is ready costs no frame.
        for (int i = 0; i < 1200; ++i) {
            if (round_ && round_->question() && round_->question()->Answerable()) return true;
            Frames(1);
        }
        return false;
    }
    // Waits for the question and taps a right or a wrong option.
    void Answer(bool right) {
        ASSERT_TRUE(AwaitQuestion()) << "no question after " << round_->asked();
        GameObject* target = round_->question()->ScriptTarget(right);
        ASSERT_NE(target, nullptr) << "no " << (right ? "right" : "wrong") << " option";
        Tap(target);
    }
    // Sounds heard since the last call, clicks left out.
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const std::string& s : sounds_) {
            // rfind with position 0 matches at the start only, so this drops names that begin with
            // the click prefix.
            if (s.rfind("game/click", 0) != 0) out.push_back(s);
        }
        // Clears the clicks as well, so the next call reports only what is played from here on.
        sounds_.clear();
        return out;
    }

    AlphabetManeger* catalogue_ = nullptr;
    // Set by OpenPractice. AwaitQuestion takes null as not ready yet.
    practice::PracticeRound* round_ = nullptr;
    practice::Confusables confusables_;
    std::vector<LetterPtr> all_;
    std::vector<std::string> sounds_;
    std::vector<std::string> lines_;
};

}  // namespace practice_test
