// Builders of the letter picture, tile and word cell templates, and the tap-letter verb.
#include "game/widgets/WidgetTemplates.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/PlayScript.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/TraceRound.h"
#include "game/widgets/WordCell.h"

using engine::GameObject;
using engine::Vector2;

namespace {

// Both ends are included, so there are 30 picture templates, the last four of them tone marks.
constexpr int kFirstPicture = 1;
constexpr int kLastPicture = 30;

// An image of a sprite at its natural size, drawing nothing when the sprite is missing.
engine::Image* AddGlyphImage(GameObject* go, const engine::SpritePtr& sprite) {
    auto* img = go->AddComponent<engine::Image>();
    img->sprite = sprite;
    img->fillWithoutSprite = false;
    // Glyphs let touches through, so that the panel behind them, which carries the Button,
    // receives them.
    img->raycastTarget = false;
    img->color = letter_picture::kDefaultColor;
    // A missing sprite gives a size of zero, so the picture takes no room of its own.
    go->transform()->SetSizeDelta(sprite ? sprite->size() : Vector2());
    return img;
}

}  // namespace

// The root carries only the size, and the image sits on a child. That child is named by number:
// with a tone base of 26, picture 26 gets a "body" and picture 27 a "mark".
GameObject* BuildLetterPicture(int n, GameObject* parent) {
    std::string number = std::to_string(n);
    engine::SpritePtr sprite = engine::Resources::LoadSprite("glyph/" + number);
    GameObject* root = GameObject::Create("letter" + number, parent);
    root->transform()->SetSizeDelta(sprite ? sprite->size() : Vector2());
    bool toneMark = n > letter_picture::kToneBase;
    GameObject* body = GameObject::Create(toneMark ? "mark" : "body", root);
    AddGlyphImage(body, sprite);
    if (letter_picture::HasInnerMark(n)) {
        // The inner mark is a separate image under the body, so code can recolour or hide a dot
        // without touching the letter. For picture 4 it loads "glyph/4_mark".
        GameObject* inner = GameObject::Create("inner", body);
        AddGlyphImage(inner, engine::Resources::LoadSprite("glyph/" + number + "_mark"));
    }
    return root;
}

namespace {

// The rounded light background every tile and cell has; it is also the touch area.
void AddPanel(GameObject* root, Vector2 size, float cornerRadius) {
    // The caller passes the size at scale 1; children are placed separately and do not change it.
    root->transform()->SetSizeDelta(size);
    auto* bg = root->AddComponent<engine::Image>();
    bg->color = widgets::kPanelColor;
    bg->cornerRadius = cornerRadius;
    bg->raycastTarget = true;
    // The Button goes on the root itself because WordCell::Start looks for it on its own object.
    root->AddComponent<engine::Button>();
}

GameObject* BuildTile(GameObject* parent) {
    GameObject* root = GameObject::Create("alphabet", parent);
    AddPanel(root, widgets::kTileSize, 40);
    GameObject* pictures = GameObject::Create("pictures", root);
    // The row is built empty and with no width; only its height is fixed here.
    pictures->transform()->SetSizeDelta({0, letter_picture::kFrameHeight});
    pictures->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 0;
    root->AddComponent<Alphabet>();
    return root;
}

// Everything in which the two word cells differ is held here, so BuildCell has no branch on the
// kind of cell. Positions are relative to the cell's root, with y growing upwards: the pinyin at
// 19 stands above the characters at -25.
struct CellLayout {
    const char* name;
    Vector2 size;
    float cornerRadius;
    Vector2 txtPos, txtSize;
    int fontSize;
    // Text is drawn at its font size whatever the scale above it, so a cell made to be
    // scaled up holds its text at a large size, scaled down by this much.
    float txtScale;
    Vector2 lettersPos;
    // This scales the whole row of glyph pictures, including a tone mark attached to one of them.
    float glyphScale;
    // The word's picture, left of the word (a square), and how far the characters and the
    // pinyin move right while it shows.
    Vector2 picturePos;
    float pictureSide;
    // In "wordcell" the picture stands at x -55, and the text and pinyin move from x 0 to x 30 to
    // make room for it.
    float pictureShift;
};

// Builds the background, the characters, the pinyin row and the picture in that order, then hands
// the finished parts to the WordCell, which finds none of them by name.
GameObject* BuildCell(const CellLayout& l, GameObject* parent) {
    GameObject* root = GameObject::Create(l.name, parent);
    AddPanel(root, l.size, l.cornerRadius);

    GameObject* txtObj = GameObject::Create("txt", root);
    txtObj->transform()->SetAnchoredPosition(l.txtPos);
    // The box is enlarged by as much as the local scale shrinks it. For "wordcell", 60 x 32 at a
    // scale of 0.25 becomes 240 x 128, which again covers 60 x 32 in the cell.
    txtObj->transform()->SetSizeDelta(l.txtSize * (1 / l.txtScale));
    txtObj->transform()->SetLocalScale({l.txtScale, l.txtScale, l.txtScale});
    auto* text = txtObj->AddComponent<engine::Text>();
    text->font = engine::FontFace::Kai;
    // The font size is divided by the same scale: 30 / 0.25 gives 120. At scale 1 it stays as
    // written.
    text->fontSize = static_cast<int>(static_cast<float>(l.fontSize) / l.txtScale);
    text->color = widgets::kInkColor;
    text->alignment = engine::TextAnchor::MiddleCenter;

    GameObject* letters = GameObject::Create("letterTransform", root);
    letters->transform()->SetAnchoredPosition(l.lettersPos);
    letters->transform()->SetSizeDelta({0, letter_picture::kFrameHeight});
    letters->transform()->SetLocalScale({l.glyphScale, l.glyphScale, l.glyphScale});
    letters->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 0;

    GameObject* pictureObj = GameObject::Create("picture", root);
    pictureObj->transform()->SetAnchoredPosition(l.picturePos);
    pictureObj->transform()->SetSizeDelta({l.pictureSide, l.pictureSide});
    auto* picture = pictureObj->AddComponent<engine::Image>();
    picture->fillWithoutSprite = false;
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    // The picture starts hidden, and WordCell::ShowPicture turns it on for a word that has art.
    pictureObj->SetActive(false);

    auto* cell = root->AddComponent<WordCell>();
    // These links are the cell's only way to its parts. WordCell tests them before use, so a
    // forgotten one shows up as a part that never changes, not as a crash.
    cell->txt = text;
    cell->letterTransform = letters;
    cell->picture = picture;
    // The cell needs the shift at run time, because it is applied or removed with each new word.
    cell->pictureShift = l.pictureShift;
    return root;
}

// Both cells stand the pinyin above the characters, as a textbook prints it, with the word's
// picture (when it has one) on the left.
// "wordcell": made for the factory's scale of 3 or 4.
constexpr CellLayout kWordCell{
    .name = "wordcell",
    .size = widgets::kWordCellSize,
    .cornerRadius = 14,
    .txtPos = {0, -25},
    .txtSize = {60, 32},
    .fontSize = 30,
    .txtScale = 0.25f,
    .lettersPos = {0, 19},
    .glyphScale = widgets::kWordCellGlyphScale,
    .picturePos = {-55, 0},
    .pictureSide = 54,
    .pictureShift = 30,
};
// "wordcell2": compact, at scale 1 (the drag game's items).
constexpr CellLayout kWordCell2{
    .name = "wordcell2",
    .size = widgets::kWordCell2Size,
    .cornerRadius = 36,
    .txtPos = {0, -45},
    .txtSize = {110, 76},
    .fontSize = 70,
    .txtScale = 1,
    .lettersPos = {0, 42},
    .glyphScale = widgets::kWordCell2GlyphScale,
    .picturePos = {-105, 0},
    .pictureSide = 130,
    .pictureShift = 55,
};

}  // namespace

void RegisterWidgetTemplates() {
    for (int n = kFirstPicture; n <= kLastPicture; ++n) {
        // The number is captured by value, since the builder runs long after the loop variable is
        // gone.
        engine::Resources::RegisterTemplate("letter/" + std::to_string(n), [n](GameObject* parent) {
            return BuildLetterPicture(n, parent);
        });
    }
    engine::Resources::RegisterTemplate("alphabet", BuildTile);
    // The layout is a namespace constant, so the builder can refer to it whenever it is called.
    engine::Resources::RegisterTemplate(
        "wordcell", [](GameObject* parent) { return BuildCell(kWordCell, parent); });
    engine::Resources::RegisterTemplate(
        "wordcell2", [](GameObject* parent) { return BuildCell(kWordCell2, parent); });
    RegisterWidgetVerbs();
    // The tracing verbs are defined in another source file and are registered from here, so one
    // call sets up templates and verbs together.
    RegisterTraceVerbs();
}

void RegisterWidgetVerbs() {
    engine::PlayScript::Verb tap;
    tap.minArgs = 1;
    tap.maxArgs = 1;
    // The check only makes sure that the id is a number. Whether a tile shows that letter is known
    // only when the step runs.
    tap.check = [](const engine::ScriptLine& line) {
        int id = 0;
        if (!engine::PlayScript::ParseInt(line.args[0], id)) {
            return "tap-letter takes a letter id, not '" + line.args[0] + "'";
        }
        return std::string();
    };
    tap.step = [](engine::PlayScript::Context& c) {
        // The point is found on the first frame and kept for the following calls, so the press and
        // release land on the same spot even if the tile moves meanwhile.
        static Vector2 point;
        if (c.frame == 0) {
            int id = 0;
            engine::PlayScript::ParseInt(c.line.args[0], id);
            Alphabet* found = nullptr;
            int shown = 0;
            for (GameObject* go : engine::ui::DrawOrder()) {
                auto* tile = go->GetComponent<Alphabet>();
                // The test for a letter comes before its id is read, because a tile may have no
                // letter yet.
                if (!tile || !tile->isActiveAndEnabled() || !tile->GetLetter() ||
                    tile->GetLetter()->id != id) {
                    continue;
                }
                // Tiles that show the letter but cannot be clicked are counted too, so that the
                // error can tell a letter that is absent from one that is merely locked.
                ++shown;
                if (tile->canClick()) {
                    found = tile;
                    // With several touchable tiles for one letter, the first in draw order wins.
                    break;
                }
            }
            if (!found) {
                c.error = shown == 0
                              ? "no letter tile shows letter " + c.line.args[0]
                              : "letter " + c.line.args[0] + " is shown on " +
                                    std::to_string(shown) + " tile(s), none of them touchable";
                // Returning true with an error set ends the verb at once; it does not wait for a
                // tile to appear.
                return true;
            }
            point = engine::PlayScript::ScreenCentreOf(found->gameObject());
        }
        return engine::PlayScript::TapAt(c, point);
    };
    engine::PlayScript::RegisterVerb("tap-letter", std::move(tap));
}
