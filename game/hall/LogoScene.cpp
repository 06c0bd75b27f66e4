// The start screen's controller.
#include "game/hall/LogoScene.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"
#include "game/save/DataManager.h"

void LogoScene::Start() {
    // The hall comes next: its pictures are decoded while this screen shows. The notice's text
    // is rendered ahead too, before the notice shows.
    engine::Backend* backend = engine::Engine::backend();
    if (backend && backend->draws()) {
        std::vector<engine::TexturePtr> pictures;
        for (const std::string& path : hall::FixedPictures()) {
            if (engine::TexturePtr t = engine::Resources::LoadTexture(path)) pictures.push_back(t);
        }
        backend->Prefetch(pictures);
        std::vector<engine::DrawItem> texts;
        engine::Engine::CollectTexts(jkzg.get(), texts, true);
        backend->PrepareTexts(texts);
    }
    StartCoroutine(ShowThenLeave());
}

void LogoScene::PrepareHallTexts() {
    engine::Backend* backend = engine::Engine::backend();
    if (!backend || !backend->draws()) return;
    // The hall made aside for the labels it shows, as the progress has them, and gone again
    // before anything of it is drawn or started.
    StartScene* made = hall::BuildHall();
    engine::GameObject* root = made ? made->gameObject() : nullptr;
    while (root && root->parent()) root = root->parent();
    if (!root) return;
    // The star counter shows the total once it starts; made aside, it is told it now.
    if (DataManager::Instance) {
        const int32_t stars = DataManager::Instance->MainData.StarNum.DataInt();
        root->ForEachComponentInChildren<StarEnent>([stars](StarEnent* s) { s->ChangeTxt(stars); },
                                                    true);
    }
    std::vector<engine::DrawItem> texts;
    engine::Engine::CollectTexts(root, texts);
    engine::GameObject::DestroyImmediate(root);
    backend->PrepareTexts(texts);
}

engine::Routine LogoScene::ShowThenLeave() {
    const double late = co_await engine::WaitForSeconds(kNoticeDelay);
    if (jkzg) jkzg->SetActive(true);
    // The stored progress has been read by now: the hall's pet and letter pictures too.
    engine::Backend* backend = engine::Engine::backend();
    if (backend && backend->draws()) {
        std::vector<engine::TexturePtr> pictures;
        StartScene::ProgressPictures(pictures);
        backend->Prefetch(pictures);
        // And its labels, rendered ahead a few in each frame.
        PrepareHallTexts();
    }
    // And its music (the sound manager has started by now).
    if (SoundManager::Instance) SoundManager::Instance->PrefetchBg(StartScene::kMusic);
    // Counted from the time the notice was due, not from the frame that showed it (a little
    // after), so that the two waits do not add up two frames' lateness.
    co_await engine::WaitForSeconds(static_cast<float>(std::max(0.0, kHallDelay - late)));
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    } else {
        engine::Log::Info("start screen: no scene router; staying on the start screen");
    }
}
