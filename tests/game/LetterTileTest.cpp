// Tests of the letter tile over the generated glyph pictures and the real catalogue: pictures
// and the pool, tone marks on pictures 4 and 6, offsets, colours, touches and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/WidgetWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using GameDefine::LetterType;
namespace lp = letter_picture;

constexpr float kLetterSound = 0.5f;
const Color kGrey = lp::kDefaultColor;

LetterPtr MakeLetter(LetterType type, int id, std::vector<std::string> sprite, int pitchPos = 0,
                     int pitch = 0) {
    auto l = std::make_shared<Letter>();
    l->letterType = type;
    l->id = id;
    l->sprite = std::move(sprite);
    l->pitchPos = pitchPos;
    l->pitch = pitch;
    return l;
}

class LetterTileTest : public game_test::WidgetWorld {
  protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        for (int n = 0; n < SoundManager::kClickCount; ++n) {
            engine::Resources::RegisterClip("game/click" + std::to_string(n), 0.1f);
        }
        RegisterClips({"31-1", "31-2", "34-1", "34-3", "1-1", "12-3"}, kLetterSound);
        HearSounds();
        AddServices();
        MakeCanvas();
        Step();
        ASSERT_EQ(AlphabetManeger::Instance.get(), catalogue_);
    }

    static void Wait(float seconds) { engine::Engine::RunFor(seconds); }

    Alphabet* NewTile(const LetterPtr& letter, bool canClick = false) {
        GameObject* go = engine::Resources::Instantiate("alphabet", canvas_);
        auto* tile = go->GetComponent<Alphabet>();
        tile->SetLetter(letter, canClick);
        return tile;
    }
};

TEST_F(LetterTileTest, PicturesFollowTheSpriteOrderInGreyAndTheTileFitsThem) {
    auto ying = MakeLetter(LetterType::整体认读音节, 86, {"25", "4", "13", "15"}, 1, 2);
    Alphabet* tile = NewTile(ying);
    GameObject* box = tile->container();
    ASSERT_EQ(box->childCount(), 4);
    const int order[] = {25, 4, 13, 15};
    float width = 0;
    for (int k = 0; k < 4; ++k) {
        GameObject* picture = box->child(k);
        EXPECT_EQ(picture, tile->GetLetterImg(order[k])) << k;
        EXPECT_EQ(lp::Body(picture)->color, kGrey) << k;
        width += picture->transform()->sizeDelta().x;
    }
    EXPECT_EQ(tile->GetLetterImg(1), nullptr);
    // The tone sits on the i, whose dot gives way.
    ASSERT_NE(tile->pitchObj(), nullptr);
    EXPECT_EQ(tile->pitchObj()->parent(), tile->GetLetterImg(4));
    EXPECT_EQ(lp::InnerMark(tile->GetLetterImg(4))->color.a, 0.0f);
    // The background keeps its colour and is wide enough for four glyphs.
    EXPECT_EQ(tile->GetComponent<engine::Image>()->color, widgets::kPanelColor);
    EXPECT_GE(tile->transform()->sizeDelta().x, width);

    // A narrow letter gives the tile its template width back.
    tile->SetLetter(MakeLetter(LetterType::单韵母, 31, {"1"}), false);
    EXPECT_EQ(tile->transform()->sizeDelta().x, widgets::kTileSize.x);
}

TEST_F(LetterTileTest, TheDotOfIGivesWayToAToneMarkAndComesBackAtToneZero) {
    auto i = MakeLetter(LetterType::单韵母, 34, {"4"});
    Alphabet* tile = NewTile(i);
    GameObject* body = tile->GetLetterImg(4);
    EXPECT_EQ(tile->pitchObj(), nullptr);
    EXPECT_EQ(lp::InnerMark(body)->color.a, 1.0f);

    tile->SetPitch(3);
    GameObject* mark = tile->pitchObj();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parent(), body);  // the picture root, not its letter body
    EXPECT_EQ(lp::InnerMark(body)->color.a, 0.0f);
    EXPECT_EQ(lp::InnerMark(body)->color.r, kGrey.r);  // hidden, colour kept
    // Recolouring keeps the hidden dot hidden.
    tile->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(lp::InnerMark(body)->color, Color(1, 0, 0, 0));

    tile->SetPitch(0);
    EXPECT_EQ(tile->pitchObj(), nullptr);
    EXPECT_EQ(tile->pitch(), 1);
    EXPECT_EQ(lp::InnerMark(body)->color.a, 1.0f);
    EXPECT_TRUE(Pooled(29, mark));
}

TEST_F(LetterTileTest, AMarkOverUmlautIsRaisedAndDiscardedInsteadOfPooled) {
    auto u = MakeLetter(LetterType::单韵母, 36, {"6"}, 0, 3);
    Alphabet* tile = NewTile(u);
    engine::Ref<GameObject> first = tile->pitchObj();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(lp::MarkImage(first.get())->transform()->localPosition().y, 10.0f);
    EXPECT_EQ(lp::InnerMark(tile->GetLetterImg(6))->color.a, 1.0f);  // the dots stay

    tile->SetPitch(1);
    engine::Ref<GameObject> second = tile->pitchObj();
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(lp::MarkImage(second.get())->transform()->localPosition().y, 10.0f);
    EXPECT_FALSE(Pooled(29, first.get()));

    GameObject* glyph = tile->GetLetterImg(6);
    tile->Close();
    EXPECT_FALSE(Pooled(27, second.get()));
    EXPECT_TRUE(Pooled(6, glyph));
    Step();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // A fresh mark from the pool is level again.
    tile->SetLetter(MakeLetter(LetterType::单韵母, 31, {"1"}, 0, 1), false);
    EXPECT_FLOAT_EQ(lp::MarkImage(tile->pitchObj())->transform()->localPosition().y, 0.0f);
}

TEST_F(LetterTileTest, ChangingTheToneGivesTheOldMarkBackUnderItsOwnNumber) {
    auto a = MakeLetter(LetterType::单韵母, 31, {"1"}, 0, 2);
    Alphabet* tile = NewTile(a);
    GameObject* mark28 = tile->pitchObj();
    ASSERT_NE(mark28, nullptr);
    tile->SetPitchColor(Color(1, 0, 0, 1));
    tile->SetPitch(3);
    EXPECT_TRUE(Pooled(28, mark28));
    EXPECT_FALSE(Pooled(29, mark28));
    EXPECT_EQ(lp::MarkImage(mark28)->color, kGrey);
    EXPECT_EQ(tile->pitch(), 3);
    EXPECT_EQ(tile->pitchObj()->name(), "letter29");

    // Another tile showing tone 2 reuses the returned mark.
    Alphabet* other = NewTile(MakeLetter(LetterType::单韵母, 33, {"3"}, 0, 2));
    EXPECT_EQ(other->pitchObj(), mark28);
}

TEST_F(LetterTileTest, SetColorReachesTheMarkButNeverTheBackgroundAndKeepsAlpha) {
    Alphabet* tile = NewTile(MakeLetter(LetterType::复韵母, 41, {"1", "4"}, 0, 4));
    tile->SetPitchColor(Color(1, 0, 0, 1));
    tile->ShowPos(1, 0.5f);
    tile->SetColor(Color::White());
    EXPECT_EQ(lp::MarkImage(tile->pitchObj())->color, Color::White());
    EXPECT_EQ(lp::Body(tile->GetLetterImg(4))->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(lp::InnerMark(tile->GetLetterImg(4))->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(tile->GetComponent<engine::Image>()->color, widgets::kPanelColor);

    tile->SetPosColor(Color(0, 0, 1, 1), 1);
    EXPECT_EQ(lp::Body(tile->GetLetterImg(4))->color, Color(0, 0, 1, 1));
    EXPECT_EQ(lp::InnerMark(tile->GetLetterImg(4))->color, Color(0, 0, 1, 1));
    EXPECT_EQ(lp::Body(tile->GetLetterImg(1))->color, Color::White());
    // Positions past the last picture change nothing.
    tile->SetPosColor(Color(0, 1, 0, 1), 2);
    tile->ShowPos(2, 0);
    tile->ShowPos(-1, 0);
    EXPECT_EQ(lp::Body(tile->GetLetterImg(1))->color, Color::White());
    EXPECT_EQ(lp::Body(tile->GetLetterImg(4))->color, Color(0, 0, 1, 1));
    // Without a mark the mark setters do nothing.
    tile->SetPitch(0);
    tile->SetPitchColor(Color(0, 1, 0, 1));
    tile->ShowPitch(0);
}

// An offset of -1 on the glyph of an: the body moves down one step, and a mark on it moves
// with it exactly once, whatever the order of tone and offset.
struct OffsetCase {
    const char* name;
    int offsetIndex;      // 1: the a (carrier), 2: the n
    int toneAtSetLetter;  // 0: the tone comes afterwards
    float markY;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterTileOffsetTest : public LetterTileTest,
                             public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(LetterTileOffsetTest, MovesTheGlyphAndItsMarkOnce) {
    const OffsetCase& c = GetParam();
    auto an = MakeLetter(LetterType::前鼻韵母, 51, {"1", "13"}, 0, c.toneAtSetLetter);
    an->offsetIndex = c.offsetIndex;
    an->offsetPos = -1;
    Alphabet* tile = NewTile(an);
    if (c.toneAtSetLetter == 0) tile->SetPitch(2);
    int moved = c.offsetIndex == 1 ? 1 : 13;
    int still = c.offsetIndex == 1 ? 13 : 1;
    auto bodyY = [&](int n) {
        return lp::Body(tile->GetLetterImg(n))->transform()->localPosition().y;
    };
    EXPECT_FLOAT_EQ(bodyY(moved), -65.0f);
    EXPECT_FLOAT_EQ(bodyY(still), 0.0f);
    EXPECT_FLOAT_EQ(tile->pitchObj()->transform()->localPosition().y, c.markY);
    // Applying the offset again, or another tone, moves nothing further.
    tile->SetOffset();
    tile->SetPitch(3);
    tile->SetOffsetPitch();
    EXPECT_FLOAT_EQ(bodyY(moved), -65.0f);
    EXPECT_FLOAT_EQ(tile->pitchObj()->transform()->localPosition().y, c.markY);
    // Layout of the container does not undo the move.
    Step();
    EXPECT_FLOAT_EQ(bodyY(moved), -65.0f);

    // Showing another letter discards the moved glyph and pools the rest.
    GameObject* movedPicture = tile->GetLetterImg(moved);
    GameObject* stillPicture = tile->GetLetterImg(still);
    engine::Ref<GameObject> mark = tile->pitchObj();
    engine::Ref<GameObject> movedRef(movedPicture);
    tile->SetLetter(MakeLetter(LetterType::单韵母, 33, {"3"}), false);
    EXPECT_FALSE(Pooled(moved, movedPicture));
    EXPECT_TRUE(Pooled(still, stillPicture));
    EXPECT_TRUE(Pooled(29, mark.get()));  // pooled even when its glyph is discarded
    Step();
    EXPECT_FALSE(movedRef);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->parent(), catalogue_->gameObject());
}

INSTANTIATE_TEST_SUITE_P(Cases, LetterTileOffsetTest,
                         ::testing::Values(OffsetCase{"CarrierToneFirst", 1, 2, -65},
                                           OffsetCase{"CarrierToneAfter", 1, 0, -65},
                                           OffsetCase{"OtherGlyph", 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LetterTileTest, ATouchPlaysTheClickAndTheLetterThenCallsBack) {
    Alphabet* tile = NewTile(MakeLetter(LetterType::单韵母, 31, {"1"}), true);
    std::vector<std::pair<int, int>> begun, ended;
    tile->SetBeginClickCall([&](const LetterPtr& l, int t) { begun.emplace_back(l->id, t); });
    tile->SetCall([&](const LetterPtr& l, int t) { ended.emplace_back(l->id, t); });
    Step();  // Start binds the button

    // A real touch on the tile's background, in the middle of the screen.
    engine::Input::Push({engine::InputEvent::Type::PointerDown, {960, 540}});
    engine::Input::Push({engine::InputEvent::Type::PointerUp, {960, 540}});
    Step();
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[0].rfind("game/click", 0), 0u);
    EXPECT_EQ(heard_[1], "31-1");  // no tone shown: heard in tone 1
    EXPECT_EQ(begun, (std::vector<std::pair<int, int>>{{31, 1}}));
    EXPECT_TRUE(tile->playing());

    // Touches while the sound plays are ignored.
    tile->Click();
    Step();
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_EQ(begun.size(), 1u);
    EXPECT_TRUE(ended.empty());

    Wait(kLetterSound + 0.1f);
    EXPECT_FALSE(tile->playing());
    EXPECT_EQ(ended, (std::vector<std::pair<int, int>>{{31, 1}}));

    // Not clickable: nothing at all.
    tile->CanClick(false);
    tile->Click();
    Step(3);
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_EQ(begun.size(), 1u);
    // PlaySound ignores the touch state and plays the tile's tone.
    tile->SetPitch(2);
    tile->PlaySound();
    EXPECT_EQ(heard_.back(), "31-2");
}

TEST_F(LetterTileTest, AnInitialIgnoresTonesAndIsHeardInToneOne) {
    Alphabet* tile = NewTile(MakeLetter(LetterType::声母, 1, {"7"}, 0, 3));
    EXPECT_EQ(tile->pitchObj(), nullptr);
    for (int t : {0, 2, 4}) {
        tile->SetPitch(t);
        EXPECT_EQ(tile->pitchObj(), nullptr) << t;
        EXPECT_EQ(tile->pitch(), 1) << t;
    }
    tile->PlaySound();
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.back(), "1-1");
}

TEST_F(LetterTileTest, DestroyingTheTileGivesItsPicturesBackAlive) {
    Alphabet* tile = NewTile(MakeLetter(LetterType::复韵母, 41, {"1", "4"}, 0, 2));
    engine::Ref<GameObject> a = tile->GetLetterImg(1);
    engine::Ref<GameObject> i = tile->GetLetterImg(4);
    engine::Ref<GameObject> mark = tile->pitchObj();
    tile->ShowPos(0, 0.2f);
    GameObject::Destroy(tile->gameObject());
    Step();
    ASSERT_TRUE(a && i && mark);
    EXPECT_TRUE(Pooled(1, a.get()));
    EXPECT_TRUE(Pooled(4, i.get()));
    EXPECT_TRUE(Pooled(28, mark.get()));
    EXPECT_EQ(a->parent(), catalogue_->gameObject());
    // The pool restored what the tile changed.
    EXPECT_EQ(lp::Body(a.get())->color, kGrey);
    EXPECT_EQ(lp::InnerMark(i.get())->color.a, 1.0f);

    // A new tile takes the same pictures back: nothing is built twice.
    Alphabet* again = NewTile(MakeLetter(LetterType::复韵母, 41, {"1", "4"}, 0, 2));
    EXPECT_EQ(again->GetLetterImg(1), a.get());
    EXPECT_EQ(again->GetLetterImg(4), i.get());
    EXPECT_EQ(again->pitchObj(), mark.get());
}

TEST_F(LetterTileTest, BadContentIsReportedAndSkipped) {
    auto odd = MakeLetter(LetterType::单韵母, 99, {"1", "x", "1", "99"}, 7, 2);
    odd->offsetIndex = 9;
    odd->offsetPos = 1;
    Alphabet* tile = NewTile(odd);
    EXPECT_EQ(tile->pictureCount(), 1);
    EXPECT_EQ(tile->pitchObj(), nullptr);
    EXPECT_EQ(tile->offsetObj(), nullptr);
    tile->SetPitch(7);
    EXPECT_EQ(tile->pitchObj(), nullptr);
    tile->SetLetter(nullptr, true);
    EXPECT_EQ(tile->pictureCount(), 0);
    tile->PlaySound();
    EXPECT_FALSE(tile->playing());
}

}  // namespace
