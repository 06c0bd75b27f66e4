// Small helpers shared by the screens.
#include "game/shell/ToolManager.h"

#include <memory>

#include "engine/Log.h"
#include "game/shell/SoundManager.h"

namespace {

// Plays a list by chaining: the end callback of each sound calls this function again with the next
// index, until the index reaches the size and the caller's callback runs. The shared pointer keeps
// the names alive between sounds, and only the first player is returned to the caller.
engine::AudioSource* PlayFrom(std::shared_ptr<const std::vector<std::string>> names, size_t index,
                              std::function<void()> callback) {
    if (index >= names->size() || !SoundManager::Instance) {
        if (index < names->size()) engine::Log::Info("PlayListAudio: no sound service");
        if (callback) callback();
        return nullptr;
    }
    const std::string& name = (*names)[index];
    return SoundManager::Instance->PlayAudio(name, false, [names, index, callback]() mutable {
        PlayFrom(std::move(names), index + 1, std::move(callback));
    });
}

}  // namespace

engine::AudioSource* ToolManager::PlayListAudio(const std::vector<std::string>& names, int index,
                                                std::function<void()> callback) {
    auto shared = std::make_shared<const std::vector<std::string>>(names);
    // A negative index is raised to 0 first; cast directly it would become huge and end the list
    // at once.
    return PlayFrom(std::move(shared), index < 0 ? 0 : static_cast<size_t>(index),
                    std::move(callback));
}
