// Tests of the letter chart, driven headless as a child drives it: colours and backgrounds by
// progress, the open letter and its lesson, locked letters, the exam hint and its cover, leaving
// during the hint, and the layout's sizes and places.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/LetterWrite.h"
#include "tests/game/ChartFixture.h"

namespace chart_test {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;
namespace lp = letter_picture;

class ChartTest : public ChartWorld {
  protected:
    void SetUp() override { Boot(nullptr); }

    // Red, green and blue of the tile's first letter body.
    static Color LetterRgb(Alphabet* tile) {
        Color c = lp::Body(tile->container()->child(0))->color;
        c.a = 1;
        return c;
    }
    static engine::Image* Background(GameObject* cell) {
        return cell->GetComponent<engine::Image>();
    }
    static std::string BackgroundPath(GameObject* cell) {
        auto* img = Background(cell);
        return img->sprite ? img->sprite->path : "";
    }
    static GameObject* Marker(GameObject* cell) {
        GameObject* first = cell->childCount() > 0 ? cell->child(0) : nullptr;
        return first && first->name() == "learnTip" ? first : nullptr;
    }
    static bool MaskShown() {
        GameObject* mask = GameObject::Find(chart::kMaskObj);
        return mask != nullptr;
    }
};

// The canvas rectangle an object covers.
Rect WorldRect(GameObject* go) {
    engine::Transform* t = go->transform();
    Rect r = t->rect();
    engine::Affine m = t->LocalToWorld();
    Vector2 a = m.Apply({r.x, r.y});
    Vector2 b = m.Apply({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The distance between two rectangles that do not overlap; negative when they do.
float Gap(const Rect& a, const Rect& b) {
    float dx = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
    float dy = std::max(b.y - (a.y + a.height), a.y - (b.y + b.height));
    return std::max(dx, dy);
}

bool Inside(const Rect& inner, const Rect& outer, float margin = 0.01f) {
    return inner.x >= outer.x - margin && inner.y >= outer.y - margin &&
           inner.x + inner.width <= outer.x + outer.width + margin &&
           inner.y + inner.height <= outer.y + outer.height + margin;
}

TEST_F(ChartTest, AFreshSaveOpensOnlyTheFirstSimpleFinalAndLocksEveryOtherLetter) {
    LearnAlphabetMgr* chart = OpenChart();
    ASSERT_NE(chart, nullptr);
    int open = 0;
    for (LetterType type : kLearningOrder) {
        int k = 0;
        for (const auto& [id, letter] : *catalogue_->GetLetterDic(type)) {
            GameObject* cell = Cell(type, k++);
            Alphabet* tile = TileIn(cell);
            ASSERT_NE(tile, nullptr) << id;
            EXPECT_EQ(tile->GetLetter(), letter) << "the catalogue's own record is shown";
            if (id == 31) {
                ++open;
                EXPECT_TRUE(tile->canClick());
                // Unlike the learned letters' pictures: dark ink on a plain white card.
                EXPECT_EQ(LetterRgb(tile), chart->openLetterColorValue());
                EXPECT_EQ(Background(cell)->color, Color::White());
                EXPECT_EQ(BackgroundPath(cell), "");
                GameObject* marker = Marker(cell);
                ASSERT_NE(marker, nullptr) << "the marker is the cell's first child";
                EXPECT_EQ(marker->transform()->localPosition().xy(), Vector2(32, 24));
                for (auto* img : marker->GetComponentsInChildren<engine::Image>()) {
                    EXPECT_FALSE(img->raycastTarget) << "the marker never takes a touch";
                }
            } else {
                EXPECT_EQ(LetterRgb(tile), chart->lockLetterColorValue()) << id;
                EXPECT_FALSE(tile->canClick()) << id;
                EXPECT_EQ(Background(cell)->color, chart->lockBgColorValue()) << id;
                EXPECT_EQ(Marker(cell), nullptr) << id;
            }
        }
    }
    EXPECT_EQ(open, 1);

    // A locked letter says "not yet": the refusal click and a small shake, no letter sound,
    // no scene change.
    Heard();
    auto refusals = [this] {
        auto n = std::count(sounds_.begin(), sounds_.end(), LearnAlphabetMgr::kRefuseSound);
        return static_cast<int>(n);
    };
    for (int id : {32, 1, 41, 86}) {
        SCOPED_TRACE(id);
        GameObject* tile = TileOf(id)->gameObject();
        Tap(tile);
        EXPECT_EQ(refusals(), 1);
        EXPECT_TRUE(Heard().empty()) << "no letter is read";
        float widest = 0;
        for (int f = 0; f < 30; ++f) {
            widest = std::max(widest, std::abs(tile->transform()->localPosition().x));
            Frames(1);
        }
        EXPECT_GT(widest, 4.0f);
        EXPECT_LE(widest, chart::kShakeWidth);
        EXPECT_EQ(tile->transform()->localPosition(), engine::Vector3(0, 0, 0));
    }
    // Touches while it shakes give no second click.
    GameObject* tile = TileOf(32)->gameObject();
    Tap(tile);
    Tap(tile);
    Tap(tile);
    Seconds(1);
    EXPECT_EQ(refusals(), 1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet");
}

// The open letter's marker lies only around its cell, never on it or beside the letter, so
// nothing of it reads as a letter or a mark; locked cells are plain cards.
TEST_F(ChartTest, TheOpenLettersMarkerOnlyFramesItsCell) {
    LearnAlphabetMgr* chart = OpenChart();
    ASSERT_NE(chart, nullptr);
    Frames(10);
    GameObject* open = CellOf(31);
    EXPECT_EQ(BackgroundPath(CellOf(32)), "");
    GameObject* marker = Marker(open);
    ASSERT_NE(marker, nullptr);
    const Rect cell = WorldRect(open);
    for (auto* img : marker->GetComponentsInChildren<engine::Image>()) {
        SCOPED_TRACE(img->gameObject()->name());
        ASSERT_NE(img->sprite, nullptr) << "every part is a frame picture, none a spot";
        // Every part is a frame around the whole cell: it reaches beyond each edge, and its
        // picture is see-through in the middle, where the letter is.
        Rect r = WorldRect(img->gameObject());
        EXPECT_TRUE(Inside(cell, r));
        const auto& tex = *img->sprite->texture;
        ASSERT_NE(tex.pixels, nullptr);
        size_t middle = (static_cast<size_t>(tex.height / 2) * tex.width + tex.width / 2) * 4;
        EXPECT_EQ((*tex.pixels)[middle + 3], 0);
    }
}

TEST_F(ChartTest, LearnedLettersAreYellowOnTheBackgroundOfTheirLearnCount) {
    // Learn counts of the first initials (any learned letter is coloured by its own count).
    struct Case {
        int id;
        int times;
        int background;
    };
    const Case cases[] = {{1, 1, 0},  {2, 4, 0},  {3, 5, 1},  {4, 9, 1},
                          {5, 10, 2}, {6, 24, 4}, {7, 25, 5}, {8, 60, 5}};
    for (const Case& c : cases) Progress().AlphabetLearn.AddKeyValue(std::to_string(c.id), c.times);
    LearnAlphabetMgr* chart = OpenChart();
    ASSERT_NE(chart, nullptr);
    for (const Case& c : cases) {
        GameObject* cell = CellOf(c.id);
        Alphabet* tile = TileIn(cell);
        EXPECT_EQ(LetterRgb(tile), chart->LetterColorValue()) << c.id;
        EXPECT_EQ(Background(cell)->color, Color::White()) << c.id;
        EXPECT_EQ(BackgroundPath(cell), "ui/lineBg/" + std::to_string(c.background))
            << "learned " << c.times << " times";
        EXPECT_TRUE(tile->canClick()) << c.id;
        EXPECT_EQ(Marker(cell), nullptr) << c.id;
    }
}

TEST_F(ChartTest, TouchingTheOpenLetterReadsItThenOpensItsLesson) {
    LearnTypes(1, {1}, 80, 75);  // the simple finals, their exam passed: b is open
    OpenChart();
    Alphabet* b = TileOf(1);
    ASSERT_TRUE(b->canClick());
    ASSERT_NE(Marker(CellOf(1)), nullptr);
    Heard();
    sounds_.clear();
    Tap(b->gameObject());
    EXPECT_EQ(sounds_.size(), 2u);
    ASSERT_FALSE(sounds_.empty());
    EXPECT_EQ(sounds_[0].rfind("game/click", 0), 0u) << "a click first";
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1-1"}));
    EXPECT_FALSE(MaskShown());
    Seconds(kLetterSound - 0.1f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet") << "the letter is still read";
    Seconds(0.3f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "learn");
    ASSERT_NE(LetterWrite::Instance.get(), nullptr);
    ASSERT_NE(LetterWrite::Instance->GetLearnLetter(), nullptr);
    EXPECT_EQ(LetterWrite::Instance->GetLearnLetter()->id, 1);

    // A learned letter leads to its lesson too.
    OpenChart();
    Tap(TileOf(33)->gameObject());
    Seconds(kLetterSound + 0.2f);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "learn");
    EXPECT_EQ(LetterWrite::Instance->GetLearnLetter()->id, 33);
}

TEST_F(ChartTest, TheLetterAfterAFinishedTypeReadsItselfThenTheExamHintUnderTheCover) {
    // Each finished type with its exam still open names itself in the first hint sound.
    struct Case {
        int types;    // finished, in learning order
        int waiting;  // the first letter of the next type
        const char* hint;
    };
    const Case cases[] = {
        {1, 1, "2/029"}, {2, 41, "2/028"}, {3, 51, "2/030"}, {4, 61, "2/031"}, {5, 71, "2/032"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        ResetProgress();
        LearnTypes(c.types, {1, 3, 7});
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
        Frames(2);
        OpenChart();
        Alphabet* tile = TileOf(c.waiting);
        ASSERT_TRUE(tile->canClick());
        ASSERT_NE(Marker(CellOf(c.waiting)), nullptr);
        EXPECT_FALSE(MaskShown());
        Heard();
        lines_.clear();

        Tap(tile->gameObject());
        EXPECT_TRUE(MaskShown()) << "the cover goes up as the touch begins";
        EXPECT_EQ(Heard(), (std::vector<std::string>{std::to_string(c.waiting) + "-1"}));
        // The cover takes every touch: the back button and the letter do nothing.
        Tap(GameObject::Find(chart::kBackBtn));
        Tap(tile->gameObject());
        EXPECT_TRUE(Heard().empty());

        Seconds(kLetterSound);
        EXPECT_EQ(Heard(), (std::vector<std::string>{c.hint}));
        EXPECT_TRUE(Logged(LearnAlphabetMgr::kToExamLine));
        Seconds(kHintSound);
        EXPECT_EQ(Heard(), (std::vector<std::string>{"2/034"}));
        Seconds(kHintSound);
        EXPECT_EQ(Heard(), (std::vector<std::string>{"2/035"}));
        EXPECT_TRUE(MaskShown()) << "up until the last hint ends";
        EXPECT_EQ(GameObject::Find(chart::kExamBtn), nullptr);
        Seconds(kHintSound);
        EXPECT_FALSE(MaskShown());
        // Then the way to the exam is offered.
        EXPECT_NE(GameObject::Find(chart::kExamBtn), nullptr);
        EXPECT_EQ(chart_->audioTipExam(), nullptr);
        Seconds(2);
        EXPECT_TRUE(Heard().empty());
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet");
        EXPECT_EQ(catalogue_->JudgeLetterTime(*tile->GetLetter()), 0) << "nothing is recorded";
    }
}

TEST_F(ChartTest, TheButtonTheHintLeavesGoesToTheExam) {
    LearnTypes(1);
    OpenChart();
    EXPECT_EQ(GameObject::Find(chart::kExamBtn), nullptr);
    Tap(TileOf(1)->gameObject());
    Seconds(kLetterSound + 3 * kHintSound + 0.2f);
    Tap(chart::kExamBtn);
    Frames(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "exam");
}

TEST_F(ChartTest, LeavingTheChartStopsOnlyTheHintsOwnSound) {
    LearnTypes(2);
    OpenChart();
    Tap(TileOf(41)->gameObject());
    Seconds(kLetterSound + 0.1f);
    engine::AudioSource* player = chart_->audioTipExam();
    ASSERT_NE(player, nullptr);
    // The pooled player is taken over by another sound (as when the hint's sound has ended
    // and the service hands the player on): leaving must not cut that sound.
    player->clip = engine::Resources::LoadClip("audio/2/035");
    player->Play();
    GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    Frames(1);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(ChartTest, LeavingTheChartDuringTheHintStopsItsSoundAndTheRestOfTheHint) {
    LearnTypes(2);
    OpenChart();
    Tap(TileOf(41)->gameObject());
    Seconds(kLetterSound + kHintSound + 0.2f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"41-1", "2/028", "2/034"}));
    engine::AudioSource* player = chart_->audioTipExam();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip->name, "2/034") << "the player kept is the one heard";

    GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
    EXPECT_FALSE(player->isPlaying());
    Seconds(3);
    EXPECT_TRUE(Heard().empty()) << "no hint sound after the chart has gone";
}

TEST_F(ChartTest, AStoredTypeNameThatNamesNoTypeIsReadPastByTheHint) {
    // The save says the simple finals are finished, then a key no type has: the progress
    // rules read past it, and so does the hint.
    LearnTypes(1);
    Progress().AlphabetLearnType.AddKeyValue("拼音?", 0);
    OpenChart();
    Tap(TileOf(1)->gameObject());
    Seconds(kLetterSound + 0.1f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"1-1", "2/029"}));
    EXPECT_TRUE(Logged("letter chart: finished type \"拼音?\" is not a letter type"));

    // With no key that names a type there is nothing to say, and the cover comes down.
    Seconds(3 * kHintSound + 0.5f);
    ResetProgress();
    Progress().AlphabetLearnType.AddKeyValue("nothing", 0);
    chart_->SetMaskClick(true);
    Heard();
    chart_->TipToExam(TileOf(1)->GetLetter(), 1);
    Frames(2);
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(Heard().empty());
}

TEST_F(ChartTest, BackButtonClicksAndReturnsToTheHall) {
    OpenChart();
    sounds_.clear();
    Tap(GameObject::Find(chart::kBackBtn));
    ASSERT_FALSE(sounds_.empty());
    EXPECT_EQ(sounds_[0].rfind("game/click", 0), 0u);
    Frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
}

TEST_F(ChartTest, OpeningPlaysOneOfTheChartTunesAndNamesEveryGrid) {
    OpenChart();
    bool tune = std::any_of(sounds_.begin(), sounds_.end(), [](const std::string& s) {
        return s == "game/bg7" || s == "game/bg8" || s == "game/bg9";
    });
    EXPECT_TRUE(tune);
    for (LetterType type : kLearningOrder) {
        GameObject* grid = chart_->AlphabetGrid[static_cast<size_t>(type)].get();
        auto* label = grid->child(0)->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, GameDefine::ToName(type));
        EXPECT_EQ(label->font, engine::FontFace::Kai);
    }
}

TEST_F(ChartTest, EveryTileFitsItsCellAndTheLayoutLeavesRoomForSmallFingers) {
    OpenChart();
    Frames(1);  // layout
    const Rect canvas{-960, -540, 1920, 1080};
    const Rect safe{-920, -500, 1840, 1000};
    std::vector<Rect> targets;
    for (LetterType type : kLearningOrder) {
        const chart::GridPlace& place = chart::Grids()[static_cast<size_t>(type)];
        GameObject* cells = chart_->AlphabetGrid[static_cast<size_t>(type)]->child(1);
        int letters = static_cast<int>(catalogue_->GetLetterDic(type)->size());
        EXPECT_EQ(cells->childCount(), letters) << GameDefine::ToName(type);
        EXPECT_EQ(place.cells, letters);
        EXPECT_LE(letters, place.columns * place.rows);
        EXPECT_TRUE(Inside(WorldRect(chart_->AlphabetGrid[static_cast<size_t>(type)].get()), safe));
        for (int k = 0; k < cells->childCount(); ++k) {
            Rect cell = WorldRect(cells->child(k));
            Rect tile = WorldRect(TileIn(cells->child(k))->gameObject());
            EXPECT_TRUE(Inside(tile, cell)) << GameDefine::ToName(type) << " " << k;
            EXPECT_GE(std::min(tile.width, tile.height), 110 - 0.01f);
            targets.push_back(cell);
        }
    }
    Rect back = WorldRect(GameObject::Find(chart::kBackBtn));
    EXPECT_GE(std::min(back.width, back.height), 160);
    targets.push_back(back);
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_TRUE(Inside(targets[i], safe)) << i;
        for (size_t j = i + 1; j < targets.size(); ++j) {
            EXPECT_GE(Gap(targets[i], targets[j]), 16 - 0.01f) << i << " and " << j;
        }
    }
    Rect star = WorldRect(GameObject::Find(chart::kStarCounter));
    EXPECT_TRUE(Inside(star, safe));
    EXPECT_GE(Gap(star, back), 16);

    GameObject* mask = chart_->MaskObj.get();
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->activeSelf());
    mask->SetActive(true);
    EXPECT_TRUE(Inside(canvas, WorldRect(mask)));
    EXPECT_EQ(engine::ui::HitTest({0, 0}), mask);
    EXPECT_EQ(engine::ui::HitTest(back.center()), mask);
}

}  // namespace
}  // namespace chart_test
