// Tests of the lesson, driven headless the way a child meets it: what is shown and heard and
// when, in both layouts, for a final and an initial, and what the lesson leaves in the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/learning/LearnScene.h"
#include "game/learning/LessonLayout.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
namespace lp = letter_picture;

constexpr float kFrame = 1.0f / 60.0f;
// Sound lengths, so that every step of the lesson has a known time.
constexpr float kSpeech = 0.8f;
constexpr float kLetterSound = 0.5f;
constexpr float kWordSound = 1.2f;
constexpr float kGold = 1.5f;
constexpr double kSlack = 3 * kFrame;  // each end of a sound is seen on a frame check

constexpr int kA = 31;   // a, one glyph
constexpr int kAi = 41;  // ai, two glyphs: pictures 1 and 4
constexpr int kB = 1;    // b, an initial

struct Heard {
    std::string name;
    double time;
};

// Whether an object of that name hangs anywhere under root, inactive ones included.
bool AnyNamed(const GameObject* root, const std::string& name) {
    if (!root) return false;
    if (root->name() == name) return true;
    for (const auto& child : root->children()) {
        if (AnyNamed(child.get(), name)) return true;
    }
    return false;
}

class LessonTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("lesson");
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        UseAssets();
        RegisterClips();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        RegisterLearnScene();
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        ASSERT_NE(AlphabetManeger::Instance.get(), nullptr);
        ASSERT_NE(LetterWrite::Instance.get(), nullptr);
        catalogue_ = AlphabetManeger::Instance.get();
        RegisterContentClips();
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.push_back({std::string(text), engine::Time::time()});
        });
    }

    static void RegisterClips() {
        using engine::Resources;
        Resources::RegisterClip("game/bg1", 30);
        for (int t = 0; t < 6; ++t) Resources::RegisterClip("1/" + std::to_string(t), kSpeech);
        for (const char* name : {"2/dusanbian", "2/xiefa", "2/sishen", "2/016", "2/shen1",
                                 "2/shen2", "2/shen3", "2/shen4"}) {
            Resources::RegisterClip(name, kSpeech);
        }
        Resources::RegisterClip("game/write1", 0.4f);
        Resources::RegisterClip("game/Gold", kGold);
        for (int n = 0; n < SoundManager::kClickCount; ++n) {
            Resources::RegisterClip("game/click" + std::to_string(n), 0.1f);
        }
    }
    // Every letter in every tone, and every word, at a fixed length.
    void RegisterContentClips() {
        for (auto type : {GameDefine::LetterType::声母, GameDefine::LetterType::单韵母,
                          GameDefine::LetterType::复韵母, GameDefine::LetterType::前鼻韵母,
                          GameDefine::LetterType::后鼻韵母, GameDefine::LetterType::整体认读音节}) {
            for (const auto& [id, letter] : *catalogue_->GetLetterDic(type)) {
                for (int t = 0; t <= 4; ++t) {
                    engine::Resources::RegisterClip(std::to_string(id) + "-" + std::to_string(t),
                                                    kLetterSound);
                }
                if (type == GameDefine::LetterType::声母)
                    engine::Resources::RegisterClip("spell/" + std::to_string(id), kLetterSound);
            }
        }
        for (const auto& [first, words] : catalogue_->allWord) {
            for (const WordPtr& w : words) engine::Resources::RegisterClip(w->audio, kWordSound);
        }
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    static double Now() { return engine::Time::time(); }
    // Runs frames until the condition holds (false after limit seconds).
    static bool Until(const std::function<bool()>& done, double limit = 60) {
        double end = Now() + limit;
        while (!done()) {
            if (Now() > end) return false;
            Frames(1);
        }
        return true;
    }

    AllGameData& Data() { return DataManager::Instance->MainData; }
    int Learned(int id) {
        int32_t times = 0;
        Data().AlphabetLearn.GetIntListByName(std::to_string(id), times);
        return times;
    }

    // The chart's part: the letter stored, then the lesson opened; Start runs on the next frame.
    void OpenLesson(int id, const std::string& pet = "") {
        if (!pet.empty()) Data().PetName.ChangeValue(pet);
        LetterPtr letter = catalogue_->GetLetter(id);
        ASSERT_NE(letter, nullptr);
        LetterWrite::Instance->SetLearnLetter(letter);
        SceneManager::LoadScene("learn");
        Frames(2);
        scene_ = GameObject::Find("Canvas")->GetComponent<LearnScene>();
        ASSERT_NE(scene_, nullptr);
    }
    // Runs until the sound has been heard (its nth time), and returns its start.
    double WaitFor(const std::string& name, int nth = 1) {
        double t = -1;
        EXPECT_TRUE(Until([&] { return (t = TimeOf(name, nth)) >= 0; })) << name;
        return t;
    }
    double TimeOf(const std::string& name, int nth = 1) const {
        for (const Heard& h : heard_) {
            if (h.name == name && --nth == 0) return h.time;
        }
        return -1;
    }
    // The names heard from the time t on (the music left out).
    std::vector<std::string> HeardFrom(double t, double until = 1e9) const {
        std::vector<std::string> out;
        for (const Heard& h : heard_) {
            if (h.time >= t - 1e-9 && h.time <= until && h.name != "game/bg1") {
                out.push_back(h.name);
            }
        }
        return out;
    }
    GameObject* Named(const std::string& name) const { return GameObject::Find(name); }
    GameObject* Panel(const char* name) const { return scene_->gameObject()->FindChild(name); }
    static engine::Color Body(Alphabet* tile, int k) {
        return lp::Body(tile->container()->child(k))->color;
    }

    std::vector<Heard> heard_;
    AlphabetManeger* catalogue_ = nullptr;
    LearnScene* scene_ = nullptr;
};

// ---- without a pet ------------------------------------------------------------------------

TEST_F(LessonTest, FinalWithoutPetIsReadWrittenOnTheTileAndGivenItsFourTones) {
    OpenLesson(kAi);
    Alphabet* tile = scene_->tile();
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(scene_->petShown());
    EXPECT_EQ(scene_->txt->text, "复韵母");
    EXPECT_EQ(tile->transform()->localScale().x, 2.0f);
    EXPECT_EQ(tile->pitchObj(), nullptr);
    EXPECT_FALSE(tile->canClick());

    double write1 = WaitFor("game/write1");
    EXPECT_EQ(HeardFrom(0, write1),
              (std::vector<std::string>{"1/2", "41-0", "2/dusanbian", "41-0", "41-0", "41-0",
                                        "2/xiefa", "game/write1"}));
    // After each of the three readings a pause as long as the reading, to read along.
    const double readings[] = {TimeOf("41-0", 2), TimeOf("41-0", 3), TimeOf("41-0", 4),
                               TimeOf("2/xiefa")};
    EXPECT_NEAR(readings[0] - TimeOf("2/dusanbian"), kSpeech, kSlack);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(readings[k + 1] - readings[k], 2 * kLetterSound, kSlack) << k;
    }

    // Half way through the first glyph: the image writes on the a's body, now orange.
    Seconds(1.5);
    engine::Image* img = scene_->writeImage();
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->gameObject()->activeInHierarchy());
    EXPECT_EQ(img->gameObject()->parent(), lp::Body(tile->container()->child(0))->gameObject());
    EXPECT_EQ(img->transform()->sizeDelta(), engine::Vector2(77, 195));
    EXPECT_NEAR(img->material->GetFloat("_Alpha"), 112.5f, 3.0f);
    EXPECT_EQ(Body(tile, 0), scene_->writeColor());
    EXPECT_EQ(Body(tile, 1), lp::kDefaultColor);

    double write2 = WaitFor("game/write1", 2);
    EXPECT_NEAR(write2 - write1, 3.0, kSlack);
    Seconds(1.5);
    EXPECT_EQ(img->gameObject()->parent(), lp::Body(tile->container()->child(1))->gameObject());
    EXPECT_EQ(Body(tile, 1), scene_->writeColor());
    EXPECT_NEAR(img->material->GetFloat("_Alpha"), 0.75f * 101, 3.0f);

    double sishen = WaitFor("2/sishen");
    EXPECT_NEAR(sishen - write2, 3.0, kSlack);
    EXPECT_EQ(img->transform()->sizeDelta(), engine::Vector2(0, 0));
    EXPECT_TRUE(scene_->linePos->activeInHierarchy());
    EXPECT_TRUE(tile->gameObject()->activeInHierarchy());

    // Each tone is named, then read, with its red mark on the tile.
    double shen1 = WaitFor("2/shen1");
    EXPECT_NEAR(shen1 - sishen, kSpeech, kSlack);
    EXPECT_EQ(tile->pitch(), 1);
    ASSERT_NE(tile->pitchObj(), nullptr);
    EXPECT_EQ(lp::MarkImage(tile->pitchObj())->color, LearnScene::kToneMarkColor);
    EXPECT_NEAR(WaitFor("41-1") - shen1, kSpeech, kSlack);

    double gold = WaitFor("game/Gold");
    EXPECT_EQ(HeardFrom(sishen, gold),
              (std::vector<std::string>{"2/sishen", "2/shen1", "41-1", "2/shen2", "41-2", "2/shen3",
                                        "41-3", "2/shen4", "41-4", "game/Gold"}));
    EXPECT_EQ(tile->pitch(), 4);
    EXPECT_EQ(Learned(kAi), 1);
    // The star is the child's as soon as it shows, and stored by the end of that frame; the
    // counter counts it in when it lands.
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    Frames(1);
    EXPECT_EQ(StoredStars(), 1);
    EXPECT_EQ(Named("Num")->GetComponent<engine::Text>()->text, "0");

    Seconds(LearnScene::kStarFlight - 0.1);
    EXPECT_FALSE(scene_->NextBtn->gameObject()->activeSelf());
    EXPECT_EQ(Named("Num")->GetComponent<engine::Text>()->text, "0");
    Seconds(0.1 + kSlack);
    EXPECT_TRUE(scene_->NextBtn->gameObject()->activeSelf());
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    // The star sits on the counter's star, and the counter shows the new total.
    ASSERT_NE(scene_->starTip(), nullptr);
    engine::Vector3 at = scene_->starTip()->transform()->position();
    engine::Vector3 target = scene_->starPos->transform()->position();
    EXPECT_NEAR(at.x, target.x, 0.5);
    EXPECT_NEAR(at.y, target.y, 0.5);
    EXPECT_EQ(Named("Num")->GetComponent<engine::Text>()->text, "1");

    // The letter tile now reads its letter when touched, and nothing more follows.
    EXPECT_TRUE(tile->canClick());
    double touch = Now();
    Tap(tile->gameObject());
    Seconds(kLetterSound + kSlack);
    std::vector<std::string> touched = HeardFrom(touch);
    ASSERT_EQ(touched.size(), 2u);
    EXPECT_EQ(touched[0].rfind("game/click", 0), 0u);
    EXPECT_EQ(touched[1], "41-4");

    // Nothing else is paid however long the child waits; next leads to the drag game.
    Seconds(5);
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_EQ(Learned(kAi), 1);
    double tap = Now();
    Tap(scene_->NextBtn->gameObject());
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "dragGame");
    std::vector<std::string> after = HeardFrom(tap);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].rfind("game/click", 0), 0u) << after[0];
    // The writing image went with the scene: no pooled picture carries it away.
    EXPECT_FALSE(AnyNamed(GameObject::Find(shell::kManagers), "writeImg"));
}

TEST_F(LessonTest, InitialWithoutPetHidesTheLetterThenSpellsAWordAndPaysAfterIt) {
    OpenLesson(kB);
    Alphabet* tile = scene_->tile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(scene_->txt->text, "声母");
    double write1 = WaitFor("game/write1");
    EXPECT_EQ(HeardFrom(0, write1).front(), "1/0");

    double plain = WaitFor("1-0", 5);  // the reading has it four times
    EXPECT_NEAR(plain - write1, 3.0, kSlack);
    EXPECT_FALSE(tile->gameObject()->activeSelf());
    EXPECT_FALSE(scene_->linePos->activeSelf());
    EXPECT_EQ(scene_->wordCell(), nullptr);
    double done = WaitFor("2/016");
    EXPECT_EQ(Learned(kB), 0);

    // When "2/016" ends the lesson is recorded and the word appears, still silent.
    ASSERT_TRUE(Until([&] { return scene_->wordCell() != nullptr; }));
    double shown = Now();
    EXPECT_NEAR(shown - done, kSpeech, kSlack);
    EXPECT_EQ(Learned(kB), 1);
    WordCell* cell = scene_->wordCell();
    EXPECT_EQ(cell->gameObject()->parent(), scene_->wordPos.get());
    EXPECT_EQ(cell->transform()->localScale().x, 4.0f);
    EXPECT_TRUE(cell->canClick());
    const WordPtr& word = catalogue_->GetLearnWord();
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(cell->GetWord(), word);
    EXPECT_EQ(word->letter.front(), std::to_string(kB));

    // One second later it is spelled: b by its spelling sound, the rest in the word's tone,
    // the word.
    std::vector<std::string> spelled;
    for (const LetterPtr& l : cell->letters()) {
        spelled.push_back(l->letterType == GameDefine::LetterType::声母
                              ? "spell/" + std::to_string(l->id)
                              : std::to_string(l->id) + "-" + std::to_string(word->pitch));
    }
    spelled.push_back(word->audio);
    double first = WaitFor(spelled.front());
    EXPECT_NEAR(first - shown, LearnScene::kWordDelay, kSlack);
    double gold = WaitFor("game/Gold");
    std::vector<std::string> expected = spelled;
    expected.push_back("game/Gold");
    EXPECT_EQ(HeardFrom(first, gold), expected);
    EXPECT_NEAR(gold - TimeOf(word->audio), kWordSound, kSlack);

    Seconds(LearnScene::kStarFlight + kSlack);
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_TRUE(scene_->NextBtn->gameObject()->activeSelf());
}

TEST_F(LessonTest, TouchingTheWordAfterTheStarSpellsItAgainButPaysNothing) {
    OpenLesson(kB);
    WaitFor("game/Gold");
    Seconds(LearnScene::kStarFlight + kSlack);
    ASSERT_EQ(Data().StarNum.DataInt(), 1);
    WordCell* cell = scene_->wordCell();
    ASSERT_NE(cell, nullptr);
    const WordPtr word = cell->GetWord();

    double tap = Now();
    Tap(cell->gameObject());
    ASSERT_TRUE(Until([&] { return TimeOf(word->audio, 2) >= 0; }));
    Seconds(kWordSound + 2);
    std::vector<std::string> again = HeardFrom(tap);
    EXPECT_EQ(again.front(), "spell/" + std::to_string(kB));
    EXPECT_EQ(again.back(), word->audio);
    EXPECT_EQ(TimeOf("game/Gold", 2), -1);
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_EQ(Learned(kB), 1);
}

// ---- with a pet ---------------------------------------------------------------------------

TEST_F(LessonTest, FinalWithPetWritesEachGlyphOnACopyInThePanelThenFillsTheTonePanel) {
    OpenLesson(kAi, "puppy");
    ASSERT_TRUE(scene_->petShown());
    EXPECT_EQ(scene_->showPos->transform()->localPosition().x,
              lesson::kShowPos.x - LearnScene::kPetShift);
    ASSERT_EQ(scene_->petPos->childCount(), 1);
    GameObject* pet = scene_->petPos->child(0);
    EXPECT_EQ(pet->transform()->localPosition(), engine::Vector3(0, 0, 0));

    // Touching the pet starts one of its motions afresh.
    Seconds(1);
    auto* animator = pet->child(0)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_GT(animator->stateTime(), 0.5f);
    Tap(pet->FindChild("model/touch"));
    EXPECT_LT(animator->stateTime(), 0.1f);

    Alphabet* tile = scene_->tile();
    GameObject* panel = Panel(lesson::kWritePanel);
    EXPECT_FALSE(panel->activeSelf());
    const int pictures[] = {1, 4};
    double writes[2];
    for (int k = 0; k < 2; ++k) {
        writes[k] = WaitFor("game/write1", k + 1);
        Seconds(1.5);
        EXPECT_TRUE(panel->activeSelf()) << k;
        GameObject* copy = scene_->cloneImg();
        ASSERT_NE(copy, nullptr) << k;
        EXPECT_EQ(copy->parent(), scene_->writePos.get());
        EXPECT_EQ(copy->name(), "letter" + std::to_string(pictures[k]));
        EXPECT_NE(copy, tile->container()->child(k));
        EXPECT_EQ(lp::Body(copy)->color, scene_->writeColor()) << k;
        EXPECT_EQ(Body(tile, k), scene_->writeColor()) << k;
        EXPECT_EQ(scene_->writeImage()->gameObject()->parent(), lp::Body(copy)->gameObject());
        EXPECT_EQ(tile->container()->child(k)->childCount(), 1) << "the tile's glyph is untouched";
        EXPECT_EQ(scene_->writePos->childCount(), 1) << "one copy at a time";
    }
    EXPECT_NEAR(writes[1] - writes[0], 3.0, kSlack);

    // A second to look at the last glyph, then the panel closes and the tones are announced.
    Seconds(3.0 - 1.5 + 1.0 - 0.15);
    EXPECT_TRUE(panel->activeSelf());
    double sishen = WaitFor("2/sishen");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_NEAR(sishen - writes[1], 3.0 + LearnScene::kPanelClose, kSlack);
    EXPECT_EQ(scene_->cloneImg(), nullptr);
    EXPECT_EQ(scene_->writeImage()->transform()->sizeDelta(), engine::Vector2(0, 0));
    EXPECT_TRUE(tile->gameObject()->activeSelf());

    // One tone at a time, each tile appearing as its name starts, named and then read as in
    // the lesson without a pet.
    GameObject* cells = scene_->pitchPos.get();
    for (int p = 0; p < 4; ++p) {
        double name = WaitFor("2/shen" + std::to_string(p + 1));
        ASSERT_EQ(cells->child(p)->childCount(), 1) << p;
        double start = WaitFor("41-" + std::to_string(p + 1));
        EXPECT_NEAR(start - name, kSpeech, kSlack);
        if (p == 0) {
            EXPECT_NEAR(name - sishen, kSpeech, kSlack);
            EXPECT_FALSE(tile->gameObject()->activeSelf());
            EXPECT_FALSE(scene_->linePos->activeSelf());
            EXPECT_TRUE(Panel(lesson::kTonePanel)->activeSelf());
        }
        ASSERT_EQ(cells->child(p)->childCount(), 1) << p;
        auto* toneTile = cells->child(p)->child(0)->GetComponent<Alphabet>();
        EXPECT_EQ(toneTile->pitch(), p + 1);
        EXPECT_EQ(lp::MarkImage(toneTile->pitchObj())->color, LearnScene::kToneMarkColor);
        EXPECT_FALSE(toneTile->canClick());
        if (p < 3) {
            EXPECT_EQ(cells->child(p + 1)->childCount(), 0) << p;
        }
    }
    double gold = WaitFor("game/Gold");
    EXPECT_EQ(HeardFrom(sishen, gold),
              (std::vector<std::string>{"2/sishen", "2/shen1", "41-1", "2/shen2", "41-2", "2/shen3",
                                        "41-3", "2/shen4", "41-4", "game/Gold"}));
    EXPECT_EQ(Learned(kAi), 1);
    Seconds(LearnScene::kStarFlight + kSlack);
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_TRUE(scene_->NextBtn->gameObject()->activeSelf());

    // The tones stay: each one replays when touched, and pays nothing.
    for (int p : {2, 0}) {
        auto* toneTile = cells->child(p)->child(0)->GetComponent<Alphabet>();
        EXPECT_TRUE(toneTile->canClick());
        double tap = Now();
        Tap(toneTile->gameObject());
        std::vector<std::string> after = HeardFrom(tap);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].rfind("game/click", 0), 0u);
        EXPECT_EQ(after[1], "41-" + std::to_string(p + 1));
        Seconds(kLetterSound + kSlack);
    }
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_EQ(Learned(kAi), 1);
    EXPECT_EQ(TimeOf("game/Gold", 2), -1);
}

TEST_F(LessonTest, InitialWithPetGoesFromTheWritingToTheWordInSilence) {
    OpenLesson(kB, "puppy");
    ASSERT_TRUE(scene_->petShown());
    double write1 = WaitFor("game/write1");
    ASSERT_TRUE(Until([&] { return scene_->wordCell() != nullptr; }));
    EXPECT_NEAR(Now() - write1, 3.0 + LearnScene::kPanelClose, kSlack);
    EXPECT_FALSE(Panel(lesson::kWritePanel)->activeSelf());
    EXPECT_FALSE(Panel(lesson::kTonePanel)->activeSelf());
    EXPECT_FALSE(scene_->tile()->gameObject()->activeSelf());
    EXPECT_EQ(Learned(kB), 1);

    double first = WaitFor("spell/1");
    EXPECT_NEAR(first - write1, 3.0 + LearnScene::kPanelClose + LearnScene::kWordDelay, kSlack);
    EXPECT_EQ(HeardFrom(write1, first), (std::vector<std::string>{"game/write1", "spell/1"}));
    WaitFor("game/Gold");
    Seconds(LearnScene::kStarFlight + kSlack);
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
}

// A chosen pet shows and moves the letter aside; a stored name that is no pet kind is
// reported once and the lesson runs as without a pet.
TEST_F(LessonTest, PetLayoutFollowsTheStoredPetName) {
    struct Case {
        const char* name;
        bool pet;
        int logLines;
    };
    const Case cases[] = {{"", false, 0}, {"puppy", true, 0}, {"dragon", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().PetName.ChangeValue(std::string(c.name));
        engine::Log::ClearLines();
        OpenLesson(kA);
        EXPECT_EQ(scene_->petShown(), c.pet);
        EXPECT_EQ(scene_->petPos->childCount(), c.pet ? 1 : 0);
        EXPECT_EQ(scene_->showPos->transform()->localPosition().x,
                  lesson::kShowPos.x - (c.pet ? LearnScene::kPetShift : 0));
        int mentions = 0;
        for (const std::string& line : engine::Log::Lines()) {
            if (!std::string(c.name).empty() && line.find(c.name) != std::string::npos) ++mentions;
        }
        EXPECT_EQ(mentions, c.logLines);
        // The lesson goes on either way: written on the tile or in the panel.
        heard_.clear();
        WaitFor("game/write1");
        Seconds(1);
        GameObject* holder = scene_->writeImage()->gameObject()->parent();
        EXPECT_EQ(holder->parent()->parent() == scene_->writePos.get(), c.pet);
        SceneManager::LoadScene("Alphabet");
        Frames(2);
    }
}

// ---- leaving early ------------------------------------------------------------------------

// Back at any step: the chart opens, and the pictures the lesson borrowed go back to the pool
// as they came. The lesson is recorded at its end, before the word of an initial and before
// the star's flight: leaving then keeps the record; the star is paid when it shows, so leaving
// while it flies keeps the star too.
TEST_F(LessonTest, BackBeforeTheEndRecordsNothingAndPaysNothing) {
    struct Case {
        const char* when;
        int letter;
        const char* pet;
        std::string after;  // back is touched just after this sound starts
        int nth;
        int recorded;
        int paid = 0;
    };
    const Case cases[] = {
        {"introduction", kAi, "", "1/2", 1, 0},
        {"reading", kAi, "", "2/dusanbian", 1, 0},
        {"writing on the tile", kAi, "", "game/write1", 2, 0},
        {"writing in the panel", kAi, "puppy", "game/write1", 1, 0},
        {"tones on the tile", kAi, "", "2/shen3", 1, 0},
        {"tones in the panel", kAi, "puppy", "41-2", 1, 0},
        {"word", kB, "", "spell/1", 1, 1},
        {"star flight", kAi, "", "game/Gold", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        heard_.clear();
        OpenLesson(c.letter, c.pet);
        WaitFor(c.after, c.nth);
        Seconds(0.2);
        double back = Now();
        Tap(Named(lesson::kBackBtn));
        Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "Alphabet");
        Seconds(15);
        std::vector<std::string> after = HeardFrom(back);
        EXPECT_EQ(std::count(after.begin(), after.end(), "game/Gold"), 0);
        // Nothing more of the lesson is said over the chart: only the chart's own sounds.
        for (const std::string& name : after) EXPECT_EQ(name.rfind("game/", 0), 0u) << name;
        EXPECT_EQ(Learned(c.letter), c.recorded);
        EXPECT_EQ(Data().StarNum.DataInt(), c.paid);
        EXPECT_EQ(std::max(StoredStars(), 0), c.paid);  // nothing stored is no star
        EXPECT_EQ(SceneManager::activeSceneName(), "Alphabet");
        EXPECT_FALSE(AnyNamed(GameObject::Find(shell::kManagers), "writeImg"));
        // The pooled pictures carry nothing of the lesson: a body, and the inner mark of 4
        // and 6 under it.
        for (const auto& [number, queue] : catalogue_->letterImgDic) {
            for (const auto& ref : queue) {
                GameObject* picture = ref.get();
                if (!picture) continue;
                EXPECT_EQ(picture->childCount(), 1) << number;
                EXPECT_EQ(picture->child(0)->childCount(), lp::HasInnerMark(number) ? 1 : 0)
                    << number;
            }
        }
        Data().PetName.ChangeValue(std::string());
    }
}

}  // namespace

// ---- tracing at the end -------------------------------------------------------------------

TEST_F(LessonTest, PencilAtTheEndTracesTheLetterAndComesBackToTheEndAsItWas) {
    // Two practice stars are left today (a fixed day, whatever the test's end).
    struct FixedDay {
        FixedDay() {
            practice::Now = [] { return std::time_t{1772712000}; };
        }  // 2026-03-05
        ~FixedDay() {
            practice::Now = [] { return std::time(nullptr); };
        }
    } fixedDay;
    const int64_t today = practice::Today();
    practice::PracticeBook book;
    for (int i = 0; i < practice::kDailyStars - 2; ++i) book.TakeStar(today);
    practice::SaveBook(book);

    OpenLesson(kA);
    ASSERT_NE(scene_->TraceBtn.get(), nullptr);
    GameObject* pencil = scene_->TraceBtn->gameObject();
    EXPECT_EQ(pencil->name(), lesson::kTraceBtn);
    WaitFor("game/Gold");
    EXPECT_FALSE(pencil->activeSelf());  // only with the next button
    Seconds(LearnScene::kStarFlight + kSlack);
    ASSERT_TRUE(scene_->NextBtn->gameObject()->activeSelf());
    ASSERT_TRUE(pencil->activeSelf());

    // Left with back in the middle of the first stroke: the end as it was, nothing filed.
    Tap(pencil);
    Frames(1);
    TraceRound* round = scene_->traceRound();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->letter()->id, kA);
    Seconds(kLetterSound + kSlack);
    engine::Input::Push({engine::InputEvent::Type::PointerDown,
                         round->FrameToScreen(round->CurrentStroke()->At(0))});
    Frames(1);
    Tap(Named("TraceBackBtn"));
    Frames(1);
    EXPECT_EQ(scene_->traceRound(), nullptr);
    EXPECT_EQ(Named("TraceRound"), nullptr);
    EXPECT_TRUE(scene_->NextBtn->gameObject()->activeSelf());
    EXPECT_TRUE(pencil->activeSelf());
    EXPECT_EQ(SceneManager::activeSceneName(), "learn");
    EXPECT_EQ(Data().StarNum.DataInt(), 1);
    EXPECT_EQ(Learned(kA), 1);
    EXPECT_EQ(practice::LoadBook().Find({kA, 0}), nullptr);

    // A whole round: three passes of a's two strokes, the first stroke missed twice beside it
    // and once more in the second pass; the round closes itself.
    Tap(pencil);
    Frames(1);
    round = scene_->traceRound();
    ASSERT_NE(round, nullptr);
    auto trace = [&](float beside) {
        ASSERT_TRUE(Until([&] {
            round = scene_->traceRound();
            return round && round->phase() == TraceRound::Phase::Waiting;
        }));
        const std::vector<engine::Vector2> path = round->StrokeOnScreen(beside);
        ASSERT_FALSE(path.empty());
        engine::Input::Push({engine::InputEvent::Type::PointerDown, path.front()});
        for (size_t i = 1; i < path.size(); ++i) {
            engine::Input::Push({engine::InputEvent::Type::PointerMove, path[i]});
            Frames(1);
        }
        engine::Input::Push({engine::InputEvent::Type::PointerUp, path.back()});
        Frames(1);
    };
    for (float beside : {0.6f, -0.6f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f}) {
        ASSERT_NO_FATAL_FAILURE(trace(beside));
    }
    EXPECT_TRUE(Until([&] { return scene_->traceRound() == nullptr; }, 10));
    EXPECT_EQ(TraceRound::LastCounts().misses, 3);
    // A star for each of two passes, then the day's practice stars are all paid.
    EXPECT_EQ(Data().StarNum.DataInt(), 3);
    EXPECT_EQ(TraceRound::LastCounts().stars, 2);
    // Filed once with its three misses: due again today, where a clean round waits a day.
    const practice::PracticeBook after = practice::LoadBook();
    EXPECT_EQ(after.starsToday(today), practice::kDailyStars);
    const practice::ReviewEntry* a = after.Find({kA, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tries, 1);
    EXPECT_EQ(a->box, 1);
    EXPECT_EQ(a->due, today);
    EXPECT_TRUE(scene_->NextBtn->gameObject()->activeSelf());
    Tap(scene_->NextBtn->gameObject());
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "dragGame");
}
