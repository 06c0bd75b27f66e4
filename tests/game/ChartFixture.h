// A world for letter chart tests: the app's services on the generated assets, the shell's
// scenes and the chart, a scratch save, short clips for the sounds the chart plays, and helpers
// to prepare progress, open the chart, touch a tile and listen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/learning/ChartLayout.h"
#include "game/learning/LearnAlphabetMgr.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace chart_test {

using engine::GameObject;
using GameDefine::LetterType;
namespace fs = std::filesystem;

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kLetterSound = 0.5f;
inline constexpr float kHintSound = 1.0f;
inline constexpr float kClick = 0.1f;

// The types in the order they are learned.
inline constexpr LetterType kLearningOrder[] = {LetterType::单韵母,   LetterType::声母,
                                                LetterType::复韵母,   LetterType::前鼻韵母,
                                                LetterType::后鼻韵母, LetterType::整体认读音节};

class ChartWorld : public game_test::GameWorld {
  protected:
    // Installs the backend (headless when null) and the services; the chart is not open yet.
    void Boot(std::unique_ptr<engine::Backend> backend) {
        OpenScratchSave("chart");
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(backend), "chart"));
        UseAssets();
        RegisterWidgetTemplates();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        RegisterChart();
        for (int n = 0; n < SoundManager::kClickCount; ++n) {
            engine::Resources::RegisterClip("game/click" + std::to_string(n), kClick);
        }
        for (int n = 28; n <= 35; ++n) {
            engine::Resources::RegisterClip("2/0" + std::to_string(n), kHintSound);
        }
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") sounds_.emplace_back(text);
            if (kind == "log") lines_.emplace_back(text);
        });
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        ASSERT_NE(AlphabetManeger::Instance.get(), nullptr);
        catalogue_ = AlphabetManeger::Instance.get();
        for (LetterType type : kLearningOrder) {
            for (const auto& [id, letter] : *catalogue_->GetLetterDic(type)) {
                engine::Resources::RegisterClip(std::to_string(id) + "-1", kLetterSound);
            }
        }
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    static AllGameData& Progress() { return DataManager::Instance->MainData; }

    // Back to a save in which nothing is learned.
    static void ResetProgress() {
        for (BaseData* slot :
             {&Progress().AlphabetLearn, &Progress().AlphabetLearnType, &Progress().LetterSprite}) {
            slot->StringListClear();
            slot->IntListClear();
        }
        Progress().LastLearnLetter.SetIntValue(0);
    }

    // Learns every letter of the first `types` types in learning order, letter k of a type
    // (k from 0) times[k % times.size()] times; every finished type but the last gets the
    // exam grade `grade`, the last one keeps its open exam (0) unless lastGrade is given.
    void LearnTypes(int types, const std::vector<int>& times = {1}, int grade = 80,
                    int lastGrade = 0) {
        for (int t = 0; t < types; ++t) {
            int k = 0;
            for (const auto& [id, letter] : *catalogue_->GetLetterDic(kLearningOrder[t])) {
                int n = times[static_cast<size_t>(k++) % times.size()];
                for (int i = 0; i < n; ++i) catalogue_->LearnLetter(*letter);
            }
            std::string name(GameDefine::ToName(kLearningOrder[t]));
            Progress().AlphabetLearnType.SetKeyValue(name, t + 1 < types ? grade : lastGrade);
        }
    }

    // Opens the chart through the router and lets it start.
    LearnAlphabetMgr* OpenChart() {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::Alphabet);
        Frames(2);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet");
        LearnAlphabetMgr* chart = nullptr;
        for (engine::Scene* s : engine::SceneManager::scenes()) {
            for (const auto& root : s->roots()) {
                if (!chart) chart = root->GetComponent<LearnAlphabetMgr>();
            }
        }
        EXPECT_NE(chart, nullptr);
        chart_ = chart;
        return chart;
    }

    GameObject* Cell(LetterType type, int k) const {
        return chart_->AlphabetGrid[static_cast<size_t>(type)]->child(1)->child(k);
    }
    static Alphabet* TileIn(GameObject* cell) {
        for (int i = 0; i < cell->childCount(); ++i) {
            if (auto* tile = cell->child(i)->GetComponent<Alphabet>()) return tile;
        }
        return nullptr;
    }
    Alphabet* Tile(LetterType type, int k) const { return TileIn(Cell(type, k)); }
    // The cell of the letter with that id.
    GameObject* CellOf(int id) const {
        for (LetterType type : kLearningOrder) {
            int k = 0;
            for (const auto& [lid, letter] : *catalogue_->GetLetterDic(type)) {
                if (lid == id) return Cell(type, k);
                ++k;
            }
        }
        ADD_FAILURE() << "no letter " << id;
        return nullptr;
    }
    Alphabet* TileOf(int id) const { return TileIn(CellOf(id)); }

    // The sounds heard since the last call, clicks and music left out.
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const std::string& s : sounds_) {
            if (s.rfind("game/", 0) != 0) out.push_back(s);
        }
        sounds_.clear();
        return out;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : lines_) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    AlphabetManeger* catalogue_ = nullptr;
    LearnAlphabetMgr* chart_ = nullptr;
    std::vector<std::string> sounds_;
    std::vector<std::string> lines_;
};

}  // namespace chart_test
