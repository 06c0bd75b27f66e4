// The start screen's controller.
#include "game/hall/LogoScene.h"

#include "engine/Log.h"
#include "game/core/GameSceneManager.h"

void LogoScene::Start() {
    StartCoroutine(ShowThenLeave());
}

engine::Routine LogoScene::ShowThenLeave() {
    co_await engine::WaitForSeconds(kNoticeDelay);
    if (jkzg) jkzg->SetActive(true);
    co_await engine::WaitForSeconds(kHallDelay);
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    } else {
        engine::Log::Info("start screen: no scene router; staying on the start screen");
    }
}
