// Small helpers shared by the screens.
#include "game/core/ToolManager.h"

#include <memory>

#include "engine/Log.h"
#include "game/core/SoundManager.h"

namespace {

// The list's owner: none, or a component the list must not outlive.
struct Owner {
    bool owned = false;
    engine::Ref<engine::Component> ref;
    // A list without an owner and one whose owner has died both have a null ref; the flag tells
    // them apart.
    bool gone() const { return owned && !ref; }
};

engine::AudioSource* PlayFrom(std::shared_ptr<const std::vector<std::string>> names, size_t index,
                              std::function<void()> callback, Owner owner) {
    // This test comes before the end-of-list test, so a dead owner also stops the final callback.
    if (owner.gone()) return nullptr;
    if (index >= names->size() || !SoundManager::Instance) {
        if (index < names->size()) engine::Log::Info("PlayListAudio: no sound service");
        if (callback) callback();
        return nullptr;
    }
    const std::string& name = (*names)[index];
    // Each sound's done-callback starts the next one. The lambda is mutable because it moves its
    // captures on, which is sound only because PlayAudio runs a callback once.
    return SoundManager::Instance->PlayAudio(
        name, false, [names, index, callback, owner]() mutable {
            PlayFrom(std::move(names), index + 1, std::move(callback), std::move(owner));
        });
}

}  // namespace

engine::AudioSource* ToolManager::PlayListAudio(const std::vector<std::string>& names, int index,
                                                std::function<void()> callback,
                                                engine::Component* owner) {
    // The later steps run on later frames, when the caller's vector may be gone, so they share one
    // copy of the names.
    auto shared = std::make_shared<const std::vector<std::string>>(names);
    return PlayFrom(std::move(shared), index < 0 ? 0 : static_cast<size_t>(index),
                    std::move(callback),
                    Owner{owner != nullptr, engine::Ref<engine::Component>(owner)});
}
