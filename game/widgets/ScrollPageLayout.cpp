// Builders of the scroller's card template and of the whole-read syllable strip.
#include "game/widgets/ScrollPageLayout.h"

#include <cmath>
#include <string>

#include "engine/PlayScript.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/core/LayoutKit.h"
#include "game/core/SoundManager.h"
#include "game/widgets/FScrollPage.h"

namespace scroll_page {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

using layout::kBackSize;
using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;

// Builds the scroller's card and the whole-read strip as trees of objects, and registers both
// builders along with a script verb that taps a card. The strip builder fills in the scroller's
// settings and then sets it up, so that its cards stand before the strip is returned. The verb
// finds the open strip by the same name constants the builder gives its objects, so those names
// tie the two together. RegisterScrollPage hands all three to the engine.
const Color kCover = Color::Bytes(255, 244, 214);
const Color kCard = Color::Bytes(255, 253, 246);
const Color kCardEdge = Color::Bytes(246, 196, 92);
const Color kTitleInk = Color::Bytes(36, 52, 84);

GameObject* BuildBackButton(GameObject* parent) {
    const Vector2 size{kBackSize, kBackSize};
    // Positions count from the canvas centre and name the button's own centre, so half its size is
    // added to keep its rim, not its middle, kEdge away from the left and top.
    const Vector2 at{-kHalfW + kEdge + size.x / 2, kHalfH - kEdge - size.y / 2};
    GameObject* btn =
        layout::MakeButton(parent, kStripBackBtn, "", at, size, layout::kBlue, "ui/button/round");
    // Without the picture the button carries a word in its place, so it can still be recognised.
    if (engine::Resources::LoadSprite("ui/back")) {
        layout::MakePicture(btn, "Icon", "ui/back", {0, 6}, {128, 128});
    } else {
        layout::MakeText(btn, "Icon", "返回", {0, 0}, size, 52, layout::kInk);
    }
    return btn;
}

}  // namespace

GameObject* BuildCard(GameObject* parent) {
    GameObject* card = layout::MakeNode(parent, "item", {0, 0}, kCardSize);
    // A coloured rim under the light face.
    auto* rim = card->AddComponent<engine::Image>();
    rim->color = kCardEdge;
    rim->cornerRadius = 44;
    rim->raycastTarget = true;
    // The face is 16 units smaller than the card both ways, 284 by 384 on 300 by 400, which leaves
    // 8 units of the rim showing on every side. Its smaller corner radius keeps the two curves
    // close to parallel.
    layout::MakePanel(card, "Face", {0, 0}, kCardSize - Vector2(16, 16), kCard, 38);
    // The letter, large, in the middle of the face.
    GameObject* tile = layout::MakeNode(card, "Tile", {0, 0}, {kCardSize.x, 240});
    tile->transform()->SetLocalScale({kTileScale, kTileScale, 1});
    card->AddComponent<FScrollPage::FScrollItem>();
    return card;
}

GameObject* BuildWholeReadStrip(GameObject* parent) {
    GameObject* strip = layout::MakeFullPanel(parent, kStrip, kCover, true);
    layout::MakeText(strip, "Title", "整体认读音节", {0, kHalfH - kEdge - 90}, {900, 140}, 84,
                     kTitleInk)
        ->bold = true;

    GameObject* band = layout::MakeNode(strip, kScroller, {0, kBandY}, kBandSize);
    auto* catcher = band->AddComponent<engine::Image>();
    // A clear image draws nothing but still takes touches, so a drag may also begin in the gaps
    // between the cards.
    catcher->color = Color::Clear();
    catcher->raycastTarget = true;
    GameObject* content = layout::MakeNode(band, "Content", {0, 0}, kBandSize);
    auto* page = band->AddComponent<FScrollPage::FScrollPage>();
    // The settings must be in place before SetUpNow below, which sets the scroller up from them.
    page->Content = content;
    page->ScrollSize = kCardSize;
    page->Margin = kCardGap;
    page->SlideType = FScrollPage::FSlideType::Horizontal;
    page->SlideCoefficient = kSlideCoefficient;
    page->PicthScale = kCentreScale;
    // The cards are there the moment the strip opens, the first one at the centre.
    page->IsAutoInit = false;
    page->SetUpNow(0);

    // Last, so that it lies over the cards that pass under it.
    GameObject* back = BuildBackButton(strip);
    // The listener keeps a Ref instead of the bare pointer and asks it again at each click, so a
    // strip that is already gone is left alone.
    engine::Ref<GameObject> self(strip);
    layout::ButtonOf(back)->AddListener([self] {
        // The strip closes even when there is no sound manager.
        if (SoundManager::Instance) SoundManager::Instance->PlayClick();
        if (GameObject* s = self.get()) GameObject::Destroy(s);
    });
    return strip;
}

}  // namespace scroll_page

namespace {

using engine::GameObject;

// "tap-card ID": a tap on the strip card that shows letter ID, once a move-to has brought it
// to the centre when it is not wholly in view.
void RegisterTapCard() {
    using engine::PlayScript;
    // The first function checks the line and returns the reason for a refusal, or an empty string.
    // The second runs frame by frame: false asks for another call, true ends the verb, with
    // c.error set if it failed.
    PlayScript::RegisterVerb(
        "tap-card",
        {1, 1,
         [](const engine::ScriptLine& l) {
             int id = 0;
             if (!PlayScript::ParseInt(l.args[0], id) || id <= 0) {
                 return "tap-card takes a letter id, not '" + l.args[0] + "'";
             }
             return std::string();
         },
         [](PlayScript::Context& c) {
             // These outlive a single call because the verb runs over many frames. Frame 0 resets
             // them, so a second tap-card in a script does not inherit the first one's state.
             static int tapFrame = -1;
             static bool asked = false;
             static engine::Vector2 point;
             if (c.frame == 0) {
                 tapFrame = -1;
                 asked = false;
             }
             // Until tapFrame is set, each call looks the card up afresh. After that the lookup is
             // skipped and the tap stays on the stored point.
             if (tapFrame < 0) {
                 GameObject* strip = GameObject::Find(scroll_page::kStrip);
                 GameObject* band = strip ? strip->FindChild(scroll_page::kScroller) : nullptr;
                 auto* page = band ? band->GetComponent<FScrollPage::FScrollPage>() : nullptr;
                 int id = 0;
                 PlayScript::ParseInt(c.line.args[0], id);
                 FScrollPage::FScollObject* card = page ? page->CardOfLetter(id) : nullptr;
                 if (!card) {
                     c.error = page ? "the strip has no card of letter " + c.line.args[0]
                                    : std::string("no whole-read strip is open");
                     return true;
                 }
                 // The position is judged only at rest, since a card in motion would leave the
                 // stored point behind.
                 if (page->moving() || page->isScroll) return false;
                 GameObject* shown = card->rectTransform.get();
                 // Half a step is (300 + 60) / 2 = 180, so a centre up to 920 - 180 = 740 from the
                 // middle counts as in view. A card at 720 is tapped where it is; one at 1080 is
                 // moved first.
                 const float halfStep = (scroll_page::kCardSize.x + scroll_page::kCardGap.x) / 2;
                 if (!shown ||
                     std::fabs(card->postion.x) > scroll_page::kBandSize.x / 2 - halfStep) {
                     if (c.frame > 600) {
                         c.error = "the strip did not bring card " + c.line.args[0] + " into view";
                         return true;
                     }
                     // The move is asked for once; asking again each frame could start it over.
                     if (!asked) page->MoveToItemID(card->countID);
                     asked = true;
                     return false;
                 }
                 point = PlayScript::ScreenCentreOf(shown);
                 tapFrame = c.frame;
             }
             // The tap gets its own frame count from 0: if the card is ready at frame 45, TapAt
             // sees 0 then and 1 at frame 46.
             PlayScript::Context tap{c.line, c.frame - tapFrame, c.startTime, {}};
             return PlayScript::TapAt(tap, point);
         }});
}

}  // namespace

void RegisterScrollPage() {
    RegisterTapCard();
    engine::Resources::RegisterTemplate(scroll_page::kCardTemplate, scroll_page::BuildCard);
    engine::Resources::RegisterTemplate(scroll_page::kStripTemplate,
                                        scroll_page::BuildWholeReadStrip);
}
