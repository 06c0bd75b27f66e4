// Tests of the widget templates (letter pictures, tile, word cells) built on the generated
// glyphs, their sizes for small fingers, and the tap-letter play-script verb.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayScript.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/game/WidgetWorld.h"

namespace {

using engine::GameObject;
using engine::Vector2;
namespace lp = letter_picture;

// Builds the widget templates on a canvas and checks their structure, measured sizes and response
// to scripted taps. The base fixture registers the templates and this one adds the canvas, while
// the catalogue and sound services are started only by the tests that need them. Layout checks
// turn objects into canvas rectangles first, so that parts with different parents and scales can
// be compared. A derived fixture adds tiles with made-up letters and runs short play scripts
// against them.
class WidgetTemplatesTest : public game_test::WidgetWorld {
  protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        MakeCanvas();
    }
    // Starts the catalogue (on the real content) and the sound service.
    AlphabetManeger* StartServices() {
        AddServices();
        // The services start on the next frame, so the catalogue must not be read before this
        // step.
        Step();
        return catalogue_;
    }
    // The rectangle of an object on the canvas.
    static engine::Rect CanvasRect(GameObject* go) {
        engine::Affine m = go->transform()->LocalToWorld();
        engine::Rect r = go->transform()->rect();
        // Two opposite corners are transformed, then sorted by min and fabs, so a mirrored object
        // still gets a positive size. At scale 3 around the origin, a rect from -50 to 50 becomes
        // -150 to 150. This holds for objects that are not rotated.
        Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    // Touching edges count as inside, and the small tolerance absorbs float rounding: against an
    // outer left edge of -150, -150.005 passes and -150.02 does not.
    static bool Inside(const engine::Rect& in, const engine::Rect& out) {
        const float e = 0.01f;
        return in.x >= out.x - e && in.y >= out.y - e && in.x + in.width <= out.x + out.width + e &&
               in.y + in.height <= out.y + out.height + e;
    }
};

TEST_F(WidgetTemplatesTest, EveryPictureIsARootSizedToItsGlyphWithTheBodyFirst) {
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        GameObject* picture =
            engine::Resources::Instantiate("letter/" + std::to_string(n), canvas_);
        ASSERT_NE(picture, nullptr);
        engine::Image* body = lp::Body(picture);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->sprite, nullptr);
        EXPECT_EQ(body->sprite->path, "glyph/" + std::to_string(n));
        EXPECT_EQ(picture->transform()->sizeDelta(), body->sprite->size());
        EXPECT_EQ(body->transform()->sizeDelta(), body->sprite->size());
        EXPECT_FLOAT_EQ(body->sprite->size().y, lp::kFrameHeight);  // one shared grid
        EXPECT_FALSE(body->raycastTarget);
        EXPECT_EQ(body->color, lp::kDefaultColor);
        engine::Image* inner = lp::InnerMark(picture);
        // Pictures 4 and 6 are i and ü. Their dots are an image of their own, so that a tone mark
        // can take their place without touching the body.
        if (n == 4 || n == 6) {
            ASSERT_NE(inner, nullptr);
            ASSERT_NE(inner->sprite, nullptr);
            EXPECT_EQ(inner->sprite->path, "glyph/" + std::to_string(n) + "_mark");
            EXPECT_EQ(inner->sprite->size(), body->sprite->size());  // same frame
        } else {
            EXPECT_EQ(inner, nullptr);
        }
        // Pictures 27 to 30 are the marks of tones 1 to 4 (tone 3 is picture 29). The whole glyph
        // is the mark, so colouring the mark must reach the body image.
        if (n >= 27) {
            EXPECT_EQ(lp::MarkImage(picture), body);
        }
    }
}

TEST_F(WidgetTemplatesTest, AMissingGlyphGivesAnEmptyPictureThatDrawsNothing) {
    // The root moves only after SetUp has registered the templates, so letter/5 can still be built
    // while its glyph can't be found.
    engine::Resources::SetRoot(MakeScratch("pp_widgets_no_glyphs"));  // templates stay
    GameObject* picture = engine::Resources::Instantiate("letter/5", canvas_);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->transform()->sizeDelta(), Vector2());
    EXPECT_EQ(lp::Body(picture)->sprite, nullptr);
    // The canvas holds nothing but this picture, so an empty draw list shows that an image without
    // a sprite adds no drawing.
    EXPECT_TRUE(engine::Engine::BuildDrawList().empty());
}

TEST_F(WidgetTemplatesTest, TheTileAndCellsAreTouchableAndBigEnoughForAChild) {
    GameObject* tile = engine::Resources::Instantiate("alphabet", canvas_);
    ASSERT_NE(tile->GetComponent<Alphabet>(), nullptr);
    ASSERT_NE(tile->GetComponent<engine::Button>(), nullptr);
    auto* bg = tile->GetComponent<engine::Image>();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->raycastTarget);
    ASSERT_GE(tile->childCount(), 1);
    auto* row = tile->child(0)->GetComponent<engine::HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacing, 0.0f);
    // Tiles are scaled down to half size at most on the chart: still 110 units.
    Vector2 size = tile->transform()->sizeDelta();
    // Half of the shorter side must reach 110, so the unscaled tile needs at least 220 both ways.
    EXPECT_GE(std::min(size.x, size.y) * 0.5f, 110.0f);
    EXPECT_GE(size.y, lp::kFrameHeight);

    struct CellCase {
        const char* path;
        float factoryScale;
    };
    // The size that counts is the one after the factory's scale. At scale 3 a shorter side of
    // about 37 units is enough for wordcell, while wordcell2 at scale 1 needs the full 110.
    for (CellCase c : {CellCase{"wordcell", 3}, CellCase{"wordcell2", 1}}) {
        SCOPED_TRACE(c.path);
        GameObject* go = engine::Resources::Instantiate(c.path, canvas_);
        auto* cell = go->GetComponent<WordCell>();
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(go->GetComponent<engine::Button>(), nullptr);
        ASSERT_NE(go->GetComponent<engine::Image>(), nullptr);
        ASSERT_TRUE(cell->txt);
        EXPECT_EQ(cell->txt->font, engine::FontFace::Kai);
        ASSERT_TRUE(cell->letterTransform);
        EXPECT_NE(cell->letterTransform->GetComponent<engine::HorizontalLayoutGroup>(), nullptr);
        Vector2 s = go->transform()->sizeDelta() * c.factoryScale;
        EXPECT_GE(std::min(s.x, s.y), 110.0f);
    }
}

// Every example word of the content, laid out in both cells, keeps its pinyin inside the cell
// and above the characters, and its picture (when it has one) inside the cell, left of both.
TEST_F(WidgetTemplatesTest, EveryWordFitsInsideBothCells) {
    AlphabetManeger* catalogue = StartServices();
    ASSERT_FALSE(catalogue->allWord.empty());
    for (const char* path : {"wordcell", "wordcell2"}) {
        GameObject* go = engine::Resources::Instantiate(path, canvas_);
        go->transform()->SetLocalScale({3, 3, 3});
        // One cell takes all the words in turn, so anything a word left behind, such as the shift
        // made for a picture, would spoil the checks of the next.
        auto* cell = go->GetComponent<WordCell>();
        int words = 0, pictured = 0;
        for (const auto& [first, list] : catalogue->allWord) {
            for (const WordPtr& word : list) {
                cell->SetWord(word, false);
                // No frame runs between words, so the layout is forced here; otherwise the
                // rectangles below could be those of the previous word.
                engine::ui::LayoutAll();
                engine::Rect box = CanvasRect(go);
                engine::Rect text = CanvasRect(cell->txt->gameObject());
                // The bounds start inside out, so the first glyph picture sets them. In a box from
                // -150 to 150, left starts at 150 and right at -150; a picture from -40 to 20
                // makes them -40 and 20.
                float left = box.x + box.width, right = box.x, top = box.y,
                      bottom = box.y + box.height;
                for (const auto& ref : cell->pictures()) {
                    engine::Rect r = CanvasRect(ref.get());
                    left = std::min(left, r.x);
                    right = std::max(right, r.x + r.width);
                    bottom = std::min(bottom, r.y);
                    top = std::max(top, r.y + r.height);
                }
                engine::Rect pinyin{left, bottom, right - left, top - bottom};
                EXPECT_TRUE(Inside(pinyin, box)) << path << " " << word->word;
                EXPECT_TRUE(Inside(text, box)) << path << " " << word->word;
                // The y axis points up: the lower edge of the pinyin may touch the upper edge of
                // the characters but not drop below it.
                EXPECT_GE(pinyin.y, text.y + text.height - 0.01f) << path << " " << word->word;
                if (cell->showsPicture()) {
                    engine::Rect pic = CanvasRect(cell->picture->gameObject());
                    EXPECT_TRUE(Inside(pic, box)) << path << " " << word->word;
                    // The picture must end before whichever starts further left, the characters or
                    // the pinyin.
                    EXPECT_LE(pic.x + pic.width, std::min(text.x, pinyin.x) + 0.01f)
                        << path << " " << word->word;
                    ++pictured;
                }
                ++words;
            }
        }
        // The counts keep the loop from passing on a nearly empty catalogue. The division rounds
        // down: with 101 words, 41 to 49 pictured ones would pass.
        EXPECT_GT(words, 100) << path;
        // Animals, food, the body and things have pictures; most other words none.
        EXPECT_GT(pictured, 40) << path;
        EXPECT_LT(pictured, words / 2) << path;
    }
}

class TapLetterTest : public WidgetTemplatesTest {
  protected:
    Alphabet* Tile(int id, bool canClick, float x) {
        GameObject* go = engine::Resources::Instantiate("alphabet", canvas_);
        go->transform()->SetLocalPosition({x, 0, 0});
        auto* tile = go->GetComponent<Alphabet>();
        auto letter = std::make_shared<Letter>();
        letter->letterType = GameDefine::LetterType::单韵母;
        letter->id = id;
        // The finals' ids start at 31 and their pictures at 1, so letter 31 shows picture 1 and
        // letter 32 picture 2. An id of 30 or less would give no valid picture number.
        letter->sprite = {std::to_string(id - 30)};
        tile->SetLetter(letter, canClick);
        return tile;
    }
    // Runs a script to its end; the error, empty when it passed.
    std::string Run(const std::string& text) {
        engine::PlayScript script;
        std::string error;
        // A script that doesn't parse never starts; its parse error comes back the same way as a
        // failure while running.
        if (!script.Parse(text, error)) return error;
        script.Start();
        // The limit of 600 frames, ten seconds of engine time, keeps a script that never ends from
        // hanging the test.
        for (int i = 0; i < 600 && !script.finished() && !script.failed(); ++i) {
            engine::Engine::Step(kFrame);
        }
        script.Stop();
        return script.error();
    }
};

TEST_F(TapLetterTest, TapsTheFirstTouchableTileShowingTheLetter) {
    StartServices();
    // The clips get known short lengths; the letter's 0.2 seconds are over within the script's
    // wait of 0.5.
    engine::Resources::RegisterClip("31-1", 0.2f);
    for (int n = 0; n < 5; ++n)
        engine::Resources::RegisterClip("game/click" + std::to_string(n), 0.1f);
    // The locked tile is created first and the second open one last. Taking the first match
    // regardless of touch, or the last match, would therefore show up in the wrong counter.
    Alphabet* locked = Tile(31, false, -600);
    Alphabet* open = Tile(31, true, 0);
    Alphabet* later = Tile(31, true, 600);
    // Letter 32 exists only on a locked tile, which sets its error apart from that of letter 33,
    // shown by no tile at all.
    Tile(32, false, 300);
    int lockedCalls = 0, openCalls = 0, laterCalls = 0;
    locked->SetBeginClickCall([&](const LetterPtr&, int) { ++lockedCalls; });
    open->SetBeginClickCall([&](const LetterPtr&, int) { ++openCalls; });
    later->SetBeginClickCall([&](const LetterPtr&, int) { ++laterCalls; });
    engine::Engine::Step(kFrame);

    EXPECT_EQ(Run("tap-letter 31\nwait 0.5\nexpect-sound 31-1\n"), "");
    EXPECT_EQ(lockedCalls, 0);
    EXPECT_EQ(openCalls, 1);
    EXPECT_EQ(laterCalls, 0);

    std::string none = Run("tap-letter 33\n");
    EXPECT_NE(none.find("no letter tile shows letter 33"), std::string::npos) << none;
    std::string locked32 = Run("tap-letter 32\n");
    EXPECT_NE(locked32.find("none of them touchable"), std::string::npos) << locked32;
    // An argument that is not a number must be reported with its script line and what was expected
    // there.
    std::string bad = Run("tap-letter a\n");
    EXPECT_NE(bad.find("line 1"), std::string::npos) << bad;
    EXPECT_NE(bad.find("letter id"), std::string::npos) << bad;
}

}  // namespace
