// Tests of the word cell over the generated glyph pictures and the real catalogue: the tone
// mark's place, the dots of i and ü, reading, spelling with its colours, and the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/game/WidgetWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
namespace lp = letter_picture;

constexpr float kSound = 0.5f;
const Color kGrey = lp::kDefaultColor;
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

WordPtr MakeWord(std::vector<std::string> letters, int pitch, const std::string& audio = "word/t") {
    auto w = std::make_shared<Word>();
    w->id = 900;
    w->word = "字";
    w->letter = std::move(letters);
    w->pitch = pitch;
    w->audio = audio;
    return w;
}

Color RGB(const Color& c) {
    return {c.r, c.g, c.b, 1};
}

class WordCellTest : public game_test::WidgetWorld {
  protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        RegisterClips({"spell/1", "31-3", "word/t"}, kSound);
        HearSounds();
        AddServices();
        MakeCanvas();
        Step();
        ASSERT_EQ(AlphabetManeger::Instance.get(), catalogue_);
    }

    WordCell* NewCell(const WordPtr& word, bool clickable) {
        GameObject* go = engine::Resources::Instantiate("wordcell", canvas_);
        auto* cell = go->GetComponent<WordCell>();
        cell->SetWord(word, clickable);
        return cell;
    }
    GameObject* Picture(WordCell* cell, size_t k) { return cell->pictures().at(k).get(); }
    Color BodyRGB(WordCell* cell, size_t k) { return RGB(lp::Body(Picture(cell, k))->color); }
    Color MarkRGB(WordCell* cell) { return RGB(lp::MarkImage(cell->pitchObj())->color); }
    // Runs frames until the next sound starts; false when none starts within two seconds.
    bool UntilNextSound() {
        size_t before = heard_.size();
        for (int i = 0; i < 120 && heard_.size() == before; ++i) Step();
        return heard_.size() > before;
    }
};

TEST_F(WordCellTest, ShowsTheWordWithTheMarkOnTheFinalsCarrier) {
    WordCell* cell = NewCell(MakeWord({"1", "31"}, 3), false);  // b + a, tone 3
    EXPECT_EQ(cell->txt->text, "字");
    EXPECT_EQ(cell->pictureNumbers(), (std::vector<int>{7, 1}));
    ASSERT_EQ(cell->letters().size(), 2u);
    EXPECT_EQ(cell->letters()[0]->id, 1);
    EXPECT_EQ(cell->pitchPos(), 1);
    ASSERT_NE(cell->pitchObj(), nullptr);
    EXPECT_EQ(cell->pitchObj()->name(), "letter29");
    EXPECT_EQ(cell->pitchObj()->parent(), Picture(cell, 1));
    // The pictures sit in the cell's letter container, in order.
    EXPECT_EQ(Picture(cell, 0)->parent(), cell->letterTransform.get());
    EXPECT_EQ(cell->letterTransform->child(1), Picture(cell, 1));
    EXPECT_EQ(BodyRGB(cell, 0), RGB(kGrey));
    EXPECT_EQ(cell->GetComponent<engine::Image>()->color, widgets::kPanelColor);
}

// A word whose thing can be seen (鱼, word 256) shows its picture left of the word, which moves
// right to make room; a word without one (爸, word 101) shows none, and the same cell given it
// afterwards hides the picture and puts the word back. Colouring the cell, as spelling and the
// drag game do, leaves the picture's own colours.
TEST_F(WordCellTest, APicturableWordShowsItsPictureAndOthersNone) {
    auto word = [](int id, const char* text, std::vector<std::string> letters, int pitch) {
        WordPtr w = MakeWord(std::move(letters), pitch);
        w->id = id;
        w->word = text;
        return w;
    };
    WordCell* cell = NewCell(word(101, "爸", {"1", "31"}, 4), false);
    const engine::Vector2 txtHome = cell->txt->transform()->anchoredPosition();
    const engine::Vector2 lettersHome = cell->letterTransform->transform()->anchoredPosition();
    EXPECT_FALSE(cell->showsPicture());
    EXPECT_FALSE(cell->picture->gameObject()->activeSelf());

    cell->SetWord(word(256, "鱼", {"80"}, 2), false);
    ASSERT_TRUE(cell->showsPicture());
    EXPECT_EQ(cell->picture->sprite->path, "ui/word/256");
    EXPECT_GT(cell->pictureShift, 0.0f);
    EXPECT_EQ(cell->txt->transform()->anchoredPosition().x, txtHome.x + cell->pictureShift);
    EXPECT_EQ(cell->letterTransform->transform()->anchoredPosition().x,
              lettersHome.x + cell->pictureShift);
    cell->SetColor(kRed);
    EXPECT_EQ(cell->picture->color, Color::White());
    EXPECT_EQ(BodyRGB(cell, 0), RGB(kRed));

    cell->SetWord(word(101, "爸", {"1", "31"}, 4), false);
    EXPECT_FALSE(cell->showsPicture());
    EXPECT_EQ(cell->txt->transform()->anchoredPosition().x, txtHome.x);
    EXPECT_EQ(cell->letterTransform->transform()->anchoredPosition().x, lettersHome.x);
}

TEST_F(WordCellTest, SpellingLightsRedThenBlueReadsEachLetterThenTheWordAndTurnsGrey) {
    WordPtr word = MakeWord({"1", "31"}, 3);
    WordCell* cell = NewCell(word, true);
    std::vector<WordPtr> called;
    cell->SetCall([&](const WordPtr& w) { called.push_back(w); });
    cell->ClickPinyinType(true);
    cell->SetColor(Color::White());  // the end of the spelling brings grey back regardless
    Step();

    cell->Click();
    // An initial is read by its short spelling sound, not its name in tone 1.
    ASSERT_EQ(heard_, (std::vector<std::string>{"spell/1"}));
    EXPECT_EQ(BodyRGB(cell, 0), RGB(kRed));
    EXPECT_EQ(BodyRGB(cell, 1), RGB(Color::White()));
    EXPECT_TRUE(cell->playing());
    cell->Click();  // ignored while spelling
    Step();
    EXPECT_EQ(heard_.size(), 1u);

    ASSERT_TRUE(UntilNextSound());
    EXPECT_EQ(heard_.back(), "31-3");  // the final in the word's tone
    EXPECT_EQ(BodyRGB(cell, 0), RGB(kRed));
    EXPECT_EQ(BodyRGB(cell, 1), RGB(kBlue));
    EXPECT_EQ(MarkRGB(cell), RGB(kBlue));  // the mark hangs on the lit glyph

    ASSERT_TRUE(UntilNextSound());
    EXPECT_EQ(heard_.back(), "word/t");
    EXPECT_TRUE(called.empty());
    EXPECT_FALSE(UntilNextSound());
    EXPECT_EQ(heard_.size(), 3u);
    EXPECT_FALSE(cell->playing());
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], word);
    EXPECT_EQ(BodyRGB(cell, 0), RGB(kGrey));
    EXPECT_EQ(BodyRGB(cell, 1), RGB(kGrey));
    EXPECT_EQ(MarkRGB(cell), RGB(kGrey));
}

TEST_F(WordCellTest, WordModeReadsOnlyTheWordAndLeavesTheColours) {
    WordPtr word = MakeWord({"1", "31"}, 3);
    WordCell* cell = NewCell(word, true);
    std::vector<WordPtr> called;
    cell->SetCall([&](const WordPtr& w) { called.push_back(w); });
    cell->SetColor(Color::White());
    Step();
    cell->Click();
    EXPECT_EQ(heard_, (std::vector<std::string>{"word/t"}));
    EXPECT_FALSE(UntilNextSound());
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], word);
    EXPECT_EQ(BodyRGB(cell, 0), RGB(Color::White()));
    EXPECT_EQ(MarkRGB(cell), RGB(Color::White()));

    // Not clickable: nothing; PlayPinyin spells all the same.
    cell->CanClick(false);
    cell->Click();
    Step();
    EXPECT_EQ(heard_.size(), 1u);
    cell->PlayPinyin();
    EXPECT_EQ(heard_.back(), "spell/1");
}

TEST_F(WordCellTest, TheDotOfIGivesWayForTheTone) {
    // b + i in tone 1: the mark replaces the dot of i.
    WordCell* bi = NewCell(MakeWord({"1", "34"}, 1), false);
    EXPECT_EQ(bi->pictureNumbers(), (std::vector<int>{7, 4}));
    EXPECT_EQ(bi->pitchObj()->parent(), Picture(bi, 1));
    EXPECT_EQ(lp::InnerMark(Picture(bi, 1))->color.a, 0.0f);
}

TEST_F(WordCellTest, TheDotsOfUDropAfterJQXYAndStayAfterNAndL) {
    struct Case {
        const char* word;
        std::vector<std::string> letters;
        int tone;
        std::vector<int> pictures;
        size_t umlaut;   // the picture of ü
        size_t carrier;  // the picture the mark hangs on
        bool dots;
    };
    const Case cases[] = {
        {"去 qù", {"13", "36"}, 4, {19, 6}, 1, 1, false},
        {"军 jūn", {"12", "55"}, 1, {18, 6, 13}, 1, 1, false},
        {"学 xué", {"14", "48"}, 2, {20, 6, 3}, 1, 2, false},
        {"女 nǚ", {"7", "36"}, 3, {13, 6}, 1, 1, true},
        {"略 lüè", {"8", "48"}, 4, {14, 6, 3}, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        WordCell* cell = NewCell(MakeWord(c.letters, c.tone), false);
        ASSERT_EQ(cell->pictureNumbers(), c.pictures);
        EXPECT_EQ(lp::InnerMark(Picture(cell, c.umlaut))->color.a, c.dots ? 1.0f : 0.0f);
        GameObject* mark = cell->pitchObj();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->parent(), Picture(cell, c.carrier));
        // Over ü the mark is lifted clear of the dots; over a dotless ü it sits as on u.
        bool lifted = c.carrier == c.umlaut && c.dots;
        EXPECT_FLOAT_EQ(mark->transform()->localPosition().y, lifted ? 10.0f : 0.0f);
        // Recolouring keeps the dots hidden.
        cell->SetColor(kRed);
        EXPECT_EQ(lp::InnerMark(Picture(cell, c.umlaut))->color.a, c.dots ? 1.0f : 0.0f);
    }
    // ü alone (a final shown by itself) keeps its dots.
    WordCell* alone = NewCell(MakeWord({"36"}, 0), false);
    EXPECT_EQ(lp::InnerMark(Picture(alone, 0))->color.a, 1.0f);

    // The lift is undone by the pool, so the mark is pooled and comes back level.
    WordCell* nu = NewCell(MakeWord({"7", "36"}, 3), false);
    GameObject* mark = nu->pitchObj();
    nu->SetWord(MakeWord({"1", "31"}, 3), false);
    EXPECT_EQ(nu->pitchObj(), mark);
    EXPECT_FLOAT_EQ(mark->transform()->localPosition().y, 0.0f);
}

TEST_F(WordCellTest, ShowingAnotherWordGivesEverythingBackAndPlacesTheToneAfresh) {
    WordCell* cell = NewCell(MakeWord({"14", "48"}, 2), false);
    std::vector<engine::Ref<GameObject>> old(cell->pictures().begin(), cell->pictures().end());
    engine::Ref<GameObject> oldMark = cell->pitchObj();
    cell->SetWord(MakeWord({"31"}, 4), true);
    EXPECT_TRUE(Pooled(20, old[0].get()));
    EXPECT_TRUE(Pooled(6, old[1].get()));
    EXPECT_TRUE(Pooled(3, old[2].get()));
    EXPECT_TRUE(Pooled(28, oldMark.get()));
    // The pool undid the hidden dots.
    EXPECT_EQ(lp::InnerMark(old[1].get())->color.a, 1.0f);
    EXPECT_EQ(cell->pitchPos(), 0);
    EXPECT_EQ(cell->pictureNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(cell->pitchObj()->parent(), Picture(cell, 0));
    EXPECT_EQ(cell->letters().size(), 1u);
    EXPECT_TRUE(cell->canClick());

    // Destroyed, the cell gives its pictures back alive.
    engine::Ref<GameObject> a = Picture(cell, 0);
    engine::Ref<GameObject> mark = cell->pitchObj();
    GameObject::Destroy(cell->gameObject());
    Step();
    ASSERT_TRUE(a && mark);
    EXPECT_TRUE(Pooled(1, a.get()));
    EXPECT_TRUE(Pooled(30, mark.get()));
}

TEST_F(WordCellTest, AWordWithoutToneShowsNoMark) {
    // Picture 26 is the glyph w, not a tone mark, so tone 0 takes nothing from the pool.
    WordCell* cell = NewCell(MakeWord({"1", "31"}, 0), false);
    EXPECT_EQ(cell->pitchObj(), nullptr);
    EXPECT_EQ(catalogue_->letterImgDic.Find(26), nullptr);
    EXPECT_EQ(cell->pictures().size(), 2u);
    // Mark setters without a mark do nothing; positions past the end are ignored.
    cell->SetPitchColor(kRed);
    cell->ShowPitch(0);
    cell->SetPosColor(kRed, 2);
    cell->ShowPos(5, 0);
    EXPECT_EQ(BodyRGB(cell, 1), RGB(kGrey));
    cell->SetPosColor(kRed, 1);
    EXPECT_EQ(lp::Body(Picture(cell, 1))->color, kRed);
    cell->ShowTxt(0.25f);
    EXPECT_FLOAT_EQ(cell->txt->color.a, 0.25f);
    cell->SetAlphabetSize({0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(cell->letterTransform->transform()->localScale().x, 0.5f);
}

TEST_F(WordCellTest, UnknownLettersAreReportedAndLeftOut) {
    WordCell* cell = NewCell(MakeWord({"1", "999", "x"}, 2), false);
    EXPECT_EQ(cell->pictureNumbers(), (std::vector<int>{7}));
    EXPECT_EQ(cell->pitchObj(), nullptr);  // the tone index points past the pictures
    bool reported =
        std::any_of(engine::Log::Lines().begin(), engine::Log::Lines().end(),
                    [](const std::string& l) { return l.find("999") != std::string::npos; });
    EXPECT_TRUE(reported);
}

}  // namespace
