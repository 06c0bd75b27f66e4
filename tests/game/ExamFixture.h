// A world for exam screen tests: the app's services on the generated assets, the shell's scenes
// and the exam screen, a scratch save, short clips for every sound the exam plays, an Android
// activity that answers a rewarded ad at once, and helpers to prepare progress, open the
// screen, answer questions and listen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/AndroidSDK.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/exam/ExamAlphabetMgr.h"
#include "game/exam/ExamLayout.h"
#include "game/exam/ExamScene.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace exam_test {

using engine::GameObject;
using GameDefine::ExamType;
using GameDefine::LetterType;

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kClip = 0.2f;

// An activity that counts its requests and, while `rewards` is set, answers a rewarded-ad
// request with the reward at once.
struct FakeActivity : ActivityBridge {
    static inline int adRequests = 0;
    static inline bool rewards = true;
    void JavaGetForKesto(int index) override {
        if (index != 1) return;
        ++adRequests;
        if (rewards && AndroidSDK::Instance) AndroidSDK::Instance->KestoGetForjava("2");
    }
};

class ExamWorld : public game_test::GameWorld {
  protected:
    void Boot(std::unique_ptr<engine::Backend> backend) {
        FakeActivity::adRequests = 0;
        FakeActivity::rewards = true;
        AndroidSDK::SetActivityFactory([] { return std::make_unique<FakeActivity>(); });
        OpenScratchSave("exam");
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(backend), "exam"));
        UseAssets();
        RegisterWidgetTemplates();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        RegisterExamScene();
        for (int n = 0; n < SoundManager::kClickCount; ++n) {
            engine::Resources::RegisterClip("game/click" + std::to_string(n), 0.05f);
        }
        for (int n = 10; n <= 51; ++n) {
            engine::Resources::RegisterClip("2/0" + std::to_string(n), kClip);
        }
        for (const char* name : {"2/b03", "game/readyTip", "game/Win01", ExamScene::kNotReadyClip,
                                 ExamScene::kStarsShortClip, ExamScene::kLeaveClip}) {
            engine::Resources::RegisterClip(name, kClip);
        }
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") sounds_.emplace_back(text);
            if (kind == "log") lines_.emplace_back(text);
        });
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        catalogue_ = AlphabetManeger::Instance.get();
        ASSERT_NE(catalogue_, nullptr);
        for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
            for (const auto& [id, letter] : *catalogue_->GetLetterDic(static_cast<LetterType>(t))) {
                for (int tone = 0; tone <= 4; ++tone) {
                    engine::Resources::RegisterClip(std::to_string(id) + "-" + std::to_string(tone),
                                                    kClip);
                }
            }
        }
    }
    void TearDown() override {
        AndroidSDK::SetActivityFactory(nullptr);
        GameWorld::TearDown();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    static AllGameData& Progress() { return DataManager::Instance->MainData; }

    // The finished types, in order, each with its exam value.
    static void Finish(std::initializer_list<std::pair<std::string, int>> types) {
        for (const auto& [name, value] : types)
            Progress().AlphabetLearnType.AddKeyValue(name, value);
    }

    ExamScene* OpenExam() {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::exam);
        Frames(2);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "exam");
        scene_ = nullptr;
        for (engine::Scene* s : engine::SceneManager::scenes()) {
            for (const auto& root : s->roots()) {
                if (!scene_) scene_ = root->GetComponent<ExamScene>();
            }
        }
        EXPECT_NE(scene_, nullptr);
        return scene_;
    }

    // The option tiles of the current question that take touches (right or wrong ones).
    std::vector<Alphabet*> Options(bool right) const {
        std::vector<Alphabet*> out;
        for (Alphabet* tile : scene_->answerPos->GetComponentsInChildren<Alphabet>()) {
            const LetterPtr& l = tile->GetLetter();
            if (tile->canClick() && l && (l->isAnswer == 1) == right) out.push_back(tile);
        }
        return out;
    }
    // Waits (up to 20 s) until the question's options take touches.
    bool AwaitOptions() {
        for (int i = 0; i < 1200; ++i) {
            if (!Options(true).empty() || !Options(false).empty()) return true;
            Frames(1);
        }
        return false;
    }
    // Waits for the options and taps a right or a wrong one; then lets its sound end.
    void Answer(bool right) {
        ASSERT_TRUE(AwaitOptions()) << "no options after question " << scene_->examDatalist.size();
        std::vector<Alphabet*> tiles = Options(right);
        ASSERT_FALSE(tiles.empty()) << "no " << (right ? "right" : "wrong") << " option";
        Tap(tiles.front()->gameObject());
        Seconds(kClip + 0.1f);
    }
    // Starts the exam from the front page and answers `right` of ten right, the rest wrong.
    void RunExam(int right) {
        Tap(exam::kExamBtn);
        for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(Answer(i < right));
    }
    // After the last answer: the wait before the result and the verdict.
    void AwaitResult() { Seconds(ExamScene::kNextQuestionDelay + ExamScene::kResultDelay + 0.2f); }

    // Sounds heard since the last call, clicks left out.
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const std::string& s : sounds_) {
            if (s.rfind("game/click", 0) != 0) out.push_back(s);
        }
        sounds_.clear();
        return out;
    }
    int LoggedCount(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines_) n += l.find(part) != std::string::npos;
        return n;
    }

    AlphabetManeger* catalogue_ = nullptr;
    ExamScene* scene_ = nullptr;
    std::vector<std::string> sounds_;
    std::vector<std::string> lines_;
};

}  // namespace exam_test
