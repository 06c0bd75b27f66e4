// The start screen's controller.
#include "game/hall/LogoScene.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"

void LogoScene::Start() {
    // The hall comes next: its pictures are decoded while this screen shows.
    engine::Backend* backend = engine::Engine::backend();
    if (backend && backend->draws()) {
        std::vector<engine::TexturePtr> pictures;
        for (const std::string& path : hall::FixedPictures()) {
            if (engine::TexturePtr t = engine::Resources::LoadTexture(path)) pictures.push_back(t);
        }
        backend->Prefetch(pictures);
    }
    StartCoroutine(ShowThenLeave());
}

engine::Routine LogoScene::ShowThenLeave() {
    co_await engine::WaitForSeconds(kNoticeDelay);
    if (jkzg) jkzg->SetActive(true);
    // The stored progress has been read by now: the hall's pet and letter pictures too.
    engine::Backend* backend = engine::Engine::backend();
    if (backend && backend->draws()) {
        std::vector<engine::TexturePtr> pictures;
        StartScene::ProgressPictures(pictures);
        backend->Prefetch(pictures);
    }
    // And its music (the sound manager has started by now).
    if (SoundManager::Instance) SoundManager::Instance->PrefetchBg(StartScene::kMusic);
    co_await engine::WaitForSeconds(kHallDelay);
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    } else {
        engine::Log::Info("start screen: no scene router; staying on the start screen");
    }
}
