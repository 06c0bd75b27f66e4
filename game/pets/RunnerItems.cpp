// The runner game's trigger areas, letter item marker and track tile pattern.
#include "game/pets/RunnerItems.h"

#include "engine/Random.h"
#include "game/core/SoundManager.h"
#include "game/pets/PetGameScene.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/PetManeger.h"

using engine::GameObject;

// MainPet decides the role of this area: set, it collects letters and startles obstacles; unset,
// it only removes letters.
void TriggerItem::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    PetGameScene* game = PetGameScene::Instance.get();
    GameObject* obj = other.gameObject();
    if (!game || !obj) return;
    const std::string& tag = obj->tag();
    SoundManager* sound = SoundManager::Instance.get();
    if (MainPet) {
        if (tag == PetGameScene::kLetterTag) {
            if (sound) sound->PlayAudio("game/Gold");
            if (Alphabet* tile = PetGameScene::LetterOf(obj)) {
                tile->PlaySound();
                game->GetStarTip(obj);
                // The item goes to the pool last, because its tile's sound and the star's starting
                // point are still taken from it above.
                game->EnqueueItem(obj);
            }
        } else if (tag == PetGameScene::kObstacleTag) {
            if (sound) sound->PlayAudio("game/click_error");
            if (PetManeger::Instance && obj->childCount() > 0) {
                // The tag sits on the holder; the pet that jumps is its first child, so an empty
                // holder is skipped.
                PetManeger::Instance->AnimatPlay(obj->child(0), PetGameScene::kJumpState);
            }
        }
        return;
    }
    // An obstacle eats the letters in its way.
    if (tag == PetGameScene::kLetterTag) game->EnqueueItem(obj);
}

void BGcell::Start() {
    // Drawn once per tile, before the loops, so that all its cells follow one pattern.
    const int a = engine::Random::Range(0, 2);
    for (int i = 0; i < row_num; ++i) {
        for (int j = 0; j < col_num; ++j) {
            if (!HasCell(a, i, j)) continue;
            GameObject* cell = GameObject::Create("cell", gameObject());
            auto* img = cell->AddComponent<engine::Image>();
            // The cells are decoration and must not catch touches meant for the track.
            img->raycastTarget = false;
            img->sprite = cellImg;
            img->fillWithoutSprite = true;
            img->color.a = kCellAlpha;
            // i steps to the right and j downwards: cell (2, 1) lies at originX + 2 * _offset,
            // originY - _offset. The size is also _offset, so spacing and cell size change
            // together.
            cell->transform()->SetLocalPosition({originX + _offset * static_cast<float>(i),
                                                 originY - _offset * static_cast<float>(j), 0});
            cell->transform()->SetLocalScale({1, 1, 1});
            cell->transform()->SetLocalEulerAngles(cellTurn);
            cell->transform()->SetSizeDelta({_offset, _offset});
        }
    }
}
