// Builders of the scroller's card template and of the whole-read syllable strip.
#include "game/widgets/ScrollPageLayout.h"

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

const Color kCover = Color::Bytes(255, 244, 214);
const Color kCard = Color::Bytes(255, 253, 246);
const Color kCardEdge = Color::Bytes(246, 196, 92);
const Color kBadge = Color::Bytes(92, 150, 222);
const Color kTitleInk = Color::Bytes(36, 52, 84);

GameObject* BuildBackButton(GameObject* parent) {
    const Vector2 size{kBackSize, kBackSize};
    const Vector2 at{-kHalfW + kEdge + size.x / 2, kHalfH - kEdge - size.y / 2};
    GameObject* btn =
        layout::MakeButton(parent, kStripBackBtn, "", at, size, layout::kBlue, "ui/button/round");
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
    layout::MakePanel(card, "Face", {0, 0}, kCardSize - Vector2(16, 16), kCard, 38);
    // The card's number, small, in a round badge at the top.
    GameObject* badge =
        layout::MakePanel(card, "Badge", {0, kCardSize.y / 2 - 64}, {76, 76}, kBadge, 38);
    layout::MakeText(badge, "Number", "", {0, 0}, {76, 76}, 44, Color::White(),
                     engine::FontFace::Sans)
        ->bold = true;
    // The letter, large, below it.
    GameObject* tile = layout::MakeNode(card, "Tile", {0, -30}, {kCardSize.x, 240});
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
    catcher->color = Color::Clear();
    catcher->raycastTarget = true;
    GameObject* content = layout::MakeNode(band, "Content", {0, 0}, kBandSize);
    auto* page = band->AddComponent<FScrollPage::FScrollPage>();
    page->Content = content;
    page->ScrollSize = kCardSize;
    page->Margin = kCardGap;
    page->SlideType = FScrollPage::FSlideType::Horizontal;
    page->SlideCoefficient = kSlideCoefficient;
    page->PicthScale = kCentreScale;

    // Last, so that it lies over the cards that pass under it.
    GameObject* back = BuildBackButton(strip);
    engine::Ref<GameObject> self(strip);
    layout::ButtonOf(back)->AddListener([self] {
        if (SoundManager::Instance) SoundManager::Instance->PlayClick();
        if (GameObject* s = self.get()) GameObject::Destroy(s);
    });
    return strip;
}

}  // namespace scroll_page

void RegisterScrollPage() {
    engine::Resources::RegisterTemplate(scroll_page::kCardTemplate, scroll_page::BuildCard);
    engine::Resources::RegisterTemplate(scroll_page::kStripTemplate,
                                        scroll_page::BuildWholeReadStrip);
}
