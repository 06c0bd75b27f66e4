// The pet catalogue: turns a pet kind into a live pet model, dresses it in the look of its
// level, plays its motions and voices, knows every price and keeps a cache of pets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "game/content/GameDefine.h"

class PetManeger : public engine::Component {
  public:
    static constexpr int kAnimaCount = 24;
    static constexpr int kMaxLevel = 5;
    // The animation state names, by index.
    static constexpr std::array<std::string_view, kAnimaCount> kAnimaNames = {
        "idle_01", "idle_02", "idle_03",   "attack",    "death",      "digging",
        "eat",     "glum",    "happy",     "hit",       "jump",       "jumpy",
        "licking", "run",     "shaking",   "sitting",   "sleeping",   "swim",
        "voice",   "walk",    "walk_back", "walk_left", "walk_right", "wash"};

    PetManeger();
    ~PetManeger() override;

    // The single catalogue, set when it starts; cleared when that catalogue goes away.
    static engine::Ref<PetManeger> Instance;

    void Start() override;

    // A new pet object of kind p at the top level of the current scene, in the look of the
    // level the child owns (level 1 when not owned). Null (one log line) for a value that is
    // not a kind or a missing template.
    engine::GameObject* GetPet(GameDefine::PetType p);
    // As above for a kind's name (exact, case-sensitive); a name that is no kind logs one
    // line and gives null.
    engine::GameObject* GetPet(const std::string& petName);
    // The chosen pet under parent at local (0, 0, 0), scale 1; null when none is chosen (or
    // the saved choice is not a kind: one log line).
    engine::GameObject* GetCurPet(engine::GameObject* parent);
    // A pet of a random kind under parent at local (0, 0, 0), scale 1.
    engine::GameObject* GetRandomBasePet(engine::GameObject* parent);
    // The cached object for p, created on first use; returned as it is, without re-dressing.
    // An entry whose object has gone is made anew.
    engine::GameObject* GetPetByCache(GameDefine::PetType p);
    // petPrice + level x upPrice, level 0 when p is not owned.
    int32_t GetPetPrice(GameDefine::PetType p) const;
    // Sets the texture of (petName, lv) as "_MainTex" of the shared material of pet's mesh
    // (child 1 of child 0): every live pet of that kind changes with it. A missing texture
    // leaves the material without a main texture.
    void ChangeTexture(engine::GameObject* pet, const std::string& petName, int32_t lv);
    // A random one of the 24 states on pet's model.
    void AnimatPlay(engine::GameObject* pet);
    // The state _petAnima[index] on pet's model.
    void AnimatPlay(engine::GameObject* pet, int32_t index);
    // The state _petAnima[index] on the pet reference of the service.
    void AnimatPlay(int32_t index);
    // One of the kind's voices, drawn at random, through the sound service.
    void PlayAudio(engine::GameObject* obj);

    // The texture path of a kind's look at a level, and the sound name of a voice clip.
    std::string TexturePath(const std::string& petName, int32_t lv) const;
    static std::string VoiceName(const std::string& petName, int32_t n);
    // The level of a kind in the saved pet data: 0 when not owned. A stored level outside
    // 1 to 5 is logged and read as the nearest level in that range.
    static int32_t OwnedLevel(GameDefine::PetType p);

    // The one shared material of a kind's mesh, kept for the whole run.
    static engine::MaterialPtr PetMaterial(GameDefine::PetType p);

    std::array<std::string, kAnimaCount> _petAnima;
    std::array<int32_t, GameDefine::kPetTypeCount> petAudioLenght{};
    std::array<int32_t, GameDefine::kPetTypeCount> petPrice{};
    std::array<int32_t, GameDefine::kPetTypeCount> upPrice{};
    std::string txtPath;
    std::map<GameDefine::PetType, engine::Ref<engine::GameObject>> _petCacheDic;
    // A pet set in the scene, used by AnimatPlay(index).
    engine::Ref<engine::GameObject> pet;
};
