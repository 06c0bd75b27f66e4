// The drag board's items as a child sees them: at every pair of cells the board can place
// items in, no item's drawn rectangle covers the letter or tone mark of another, and every
// letter and mark reads against its badge whatever the board's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using GameDefine::LetterType;

// Measures the drag board from its layout instead of from a picture of it. Open loads the scene
// for one lesson letter, PartsOf turns each item into rectangles relative to the item's own
// position, and the first test shifts those rectangles to cell positions, so it tries pairs of
// cells without moving an object. The second test checks that letters stay inside their badge,
// then uses the colour helpers to work out the contrast of white on the badge blended over each
// board colour. SetUp has to run first, because Open relies on the singletons and templates it
// puts in place.
constexpr float kFrame = 1.0f / 60.0f;

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0 to
// 10 and one starting at 10 fail the test 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
// The 0.01 of slack absorbs float rounding from mapping corners through the world and back to the
// board.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
           inner.x + inner.width <= outer.x + outer.width + 0.01f &&
           inner.y + inner.height <= outer.y + outer.height + 0.01f;
}
// The walk starts at the parent, so an object is not under itself, and a null object is under
// nothing.
bool Under(GameObject* go, GameObject* ancestor) {
    for (GameObject* p = go ? go->parent() : nullptr; p; p = p->parent()) {
        if (p == ancestor) return true;
    }
    return false;
}
std::string Show(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x << ", " << r.y << " " << r.width << " x " << r.height << "]";
    return out.str();
}

// Relative luminance: each sRGB channel is made linear and then weighted, giving 0 for black and 1
// for white. Alpha is ignored, so the colour passed in should be opaque.
float Luminance(engine::Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
// Dividing the lighter by the darker makes the argument order irrelevant. Black against white
// gives 1.05 / 0.05 = 21, and equal colours give 1.
float Contrast(engine::Color a, engine::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// A see-through colour laid over an opaque one.
engine::Color Over(engine::Color top, engine::Color under) {
    // Half see-through black over white gives 0.5 * 0 + 0.5 * 1 = 0.5 per channel. The result has
    // alpha 1, which is what Luminance needs.
    auto mix = [&](float t, float u) { return top.a * t + (1 - top.a) * u; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 1};
}

class DragBoardGeometryTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        OpenScratchSave("pp_board");
        UseAssets();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        drag_game::RegisterDragGame();
        AddGameServices(true);
        engine::Engine::Step(kFrame);
        ASSERT_TRUE(AlphabetManeger::Instance);
    }

    // The board for the letter, laid out.
    DragAlphabetGame* Open(const LetterPtr& letter) {
        // Seeding with the letter's id gives each letter a repeatable board, so a failure comes
        // back on the next run.
        engine::Random::Seed(static_cast<uint64_t>(letter->id));
        LetterWrite::Instance->SetLearnLetter(letter);
        // An initial's board also shows a lesson word, so one is chosen before the scene loads and
        // the board is built.
        if (letter->letterType == LetterType::声母) {
            AlphabetManeger::Instance->SetLearnWord(
                AlphabetManeger::Instance->GetRandomWord(letter->id));
        }
        engine::SceneManager::LoadSceneImmediate("dragGame");
        engine::Engine::Step(kFrame);
        engine::Engine::Step(kFrame);
        GameObject* board = GameObject::Find(drag_game::kBoard);
        return board ? board->GetComponent<DragAlphabetGame>() : nullptr;
    }

    // A rectangle of an object in the board's space, less the item's own position.
    static Rect OnItem(DragAlphabetGame* game, GameObject* item, GameObject* go) {
        engine::Transform* t = go->transform();
        Rect r = t->rect();
        engine::Affine m = t->LocalToWorld();
        // Two opposite corners go to world space and then to board space; min and abs rebuild the
        // rectangle whichever way round they land. This holds for objects that are not rotated.
        // With the item at (100, 50), corners at (90, 40) and (130, 80) give [-10, -10 40 x 40].
        Vector2 wa = m.Apply({r.x, r.y}), wb = m.Apply({r.x + r.width, r.y + r.height});
        Vector2 a = game->WorldToBoard({wa.x, wa.y, 0});
        Vector2 b = game->WorldToBoard({wb.x, wb.y, 0});
        Vector2 at = item->transform()->anchoredPosition();
        return {std::min(a.x, b.x) - at.x, std::min(a.y, b.y) - at.y, std::abs(b.x - a.x),
                std::abs(b.y - a.y)};
    }

    // The rectangles are relative to the item's position, so adding a cell's position gives where
    // they would lie with the item in that cell.
    struct Parts {
        std::vector<Rect> drawn;    // everything of the item that is drawn
        std::vector<Rect> letters;  // its letters and marks
        Rect badge;                 // the badge under them
        std::string what;
    };
    static bool Drawn(const engine::Graphic* g) {
        return g->gameObject()->activeInHierarchy() && g->enabled() && g->color.a > 0.001f;
    }
    static Parts PartsOf(DragAlphabetGame* game, GameObject* item) {
        Parts p;
        GameObject* label = nullptr;
        // Only direct children are looked at, and the one holding an Alphabet or a WordCell is the
        // label that carries the badge.
        for (int i = 0; i < item->childCount(); ++i) {
            GameObject* c = item->child(i);
            if (c->GetComponent<Alphabet>() || c->GetComponent<WordCell>()) label = c;
        }
        for (auto* g : item->GetComponentsInChildren<engine::Graphic>()) {
            if (!Drawn(g)) continue;
            Rect r = OnItem(game, item, g->gameObject());
            p.drawn.push_back(r);
            if (!label) continue;
            // The label's own graphic is the badge and whatever is drawn beneath it in the tree
            // counts as a letter or mark. Other graphics, such as the fruit, can cover a neighbour
            // but are not protected themselves.
            if (g->gameObject() == label) {
                p.badge = r;
            } else if (Under(g->gameObject(), label)) {
                p.letters.push_back(r);
            }
        }
        if (auto* tile = label ? label->GetComponent<Alphabet>() : nullptr) {
            p.what = tile->GetLetter()->letter + " tone " + std::to_string(tile->pitch());
        } else if (label) {
            p.what = "a word";
        }
        return p;
    }
};

// Tries ordered pairs of items in ordered pairs of cells, so both "a covers b" and "b covers a"
// are tested. Draw order plays no part: an overlap fails even if the letter would be drawn on top.
TEST_F(DragBoardGeometryTest, NoItemCoversTheLetterOrMarkOfAnotherAtAnyTwoCells) {
    std::vector<LetterPtr> letters;
    for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
        for (const auto& [id, letter] :
             *AlphabetManeger::Instance->GetLetterDic(static_cast<LetterType>(t))) {
            letters.push_back(letter);
        }
    }
    int boards = 0;
    for (const LetterPtr& letter : letters) {
        SCOPED_TRACE(letter->letter);
        DragAlphabetGame* game = Open(letter);
        ASSERT_NE(game, nullptr);
        ++boards;
        std::vector<Parts> parts;
        for (auto& ref : game->itemObj) parts.push_back(PartsOf(game, ref.get()));
        const int cells = game->_row * game->_col;
        // At most three faults are reported for a letter, and the test then ends at that letter,
        // which keeps one layout mistake from printing thousands of lines.
        int faults = 0;
        for (size_t a = 0; a < parts.size(); ++a) {
            for (size_t b = 0; b < parts.size(); ++b) {
                if (a == b) continue;
                for (int ca = 0; ca < cells && faults < 3; ++ca) {
                    for (int cb = 0; cb < cells && faults < 3; ++cb) {
                        // Two items do not share a cell, so that combination is skipped.
                        if (ca == cb) continue;
                        Vector2 pa = game->CellPosition(ca), pb = game->CellPosition(cb);
                        for (const Rect& d : parts[a].drawn) {
                            Rect da{d.x + pa.x, d.y + pa.y, d.width, d.height};
                            for (const Rect& l : parts[b].letters) {
                                Rect lb{l.x + pb.x, l.y + pb.y, l.width, l.height};
                                if (!Overlap(da, lb)) continue;
                                // The message prints the rectangles relative to their items; add
                                // the position of the named cell to get the place on the board.
                                ADD_FAILURE() << "item " << a << " at cell " << ca << " " << Show(d)
                                              << " covers " << parts[b].what << " of item " << b
                                              << " at cell " << cb << " " << Show(l);
                                ++faults;
                                break;
                            }
                            if (faults >= 3) break;
                        }
                    }
                }
            }
        }
        if (faults > 0) return;
    }
    EXPECT_EQ(boards, static_cast<int>(letters.size()));
}

TEST_F(DragBoardGeometryTest, LettersAndMarksLieOnTheirBadgeAndReadOnEveryBoardColour) {
    for (int id : {31, 34, 36, 46, 61, 83, 86, 1}) {  // a, i, ü, iu, ang, yuan, ying, b
        LetterPtr letter = AlphabetManeger::Instance->GetLetter(id);
        ASSERT_NE(letter, nullptr) << id;
        SCOPED_TRACE(letter->letter);
        DragAlphabetGame* game = Open(letter);
        ASSERT_NE(game, nullptr);
        for (auto& ref : game->itemObj) {
            Parts p = PartsOf(game, ref.get());
            // Without this an item with no letters would pass, because the loop below would have
            // nothing to check.
            ASSERT_FALSE(p.letters.empty());
            for (const Rect& l : p.letters) {
                EXPECT_TRUE(Inside(l, p.badge))
                    << p.what << ": " << Show(l) << " sticks out of " << Show(p.badge);
            }
        }
        // White letters on the see-through badge, over each board colour and over the
        // lightest fruit the badge may lie on.
        GameObject* item = game->itemObj.front().get();
        GameObject* label = nullptr;
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->GetComponent<Alphabet>() ||
                item->child(i)->GetComponent<WordCell>())
                label = item->child(i);
        }
        ASSERT_NE(label, nullptr);
        engine::Color badge = label->GetComponent<engine::Image>()->color;
        std::vector<engine::Color> under = game->_colorList;
        // White is the hardest backdrop for white letters, since it lifts the blended badge to the
        // highest luminance it can reach.
        under.push_back(engine::Color::White());
        for (engine::Color c : under) {
            // 4.5 is the WCAG AA ratio for normal text. White has luminance 1, so 1.05 / (L +
            // 0.05) >= 4.5 means the blended badge may have a luminance of at most about 0.183.
            EXPECT_GE(Contrast(engine::Color::White(), Over(badge, c)), 4.5f)
                << c.r << " " << c.g << " " << c.b;
        }
    }
}

}  // namespace
