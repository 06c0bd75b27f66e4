// The pet catalogue: creation, looks, motions, voices, prices and the pet cache.
#include "game/widgets/PetManeger.h"

#include <algorithm>
#include <limits>

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/core/SoundManager.h"
#include "game/save/DataManager.h"
#include "game/widgets/FollowBody.h"

using engine::GameObject;
using GameDefine::PetType;

// Creates pets from templates and answers what they look like, sound like and cost. Every creation
// route ends in GetPet(PetType), which reads the owned level from the saved data, instantiates the
// template, sets the texture for that level and marks the FollowBody with the kind. PlayAudio
// later reads that mark to choose a voice. Looks belong to a kind and not to one pet, because its
// meshes share one material. The tables for prices and voices are indexed by the kind's number, so
// kinds are checked before a lookup.
engine::Ref<PetManeger> PetManeger::Instance;

namespace {

// Fills "{0}", "{1}", ... of a format with the arguments.
std::string Fill(const std::string& format, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            // Accepts one or two digits: "{1}" gives a distance of 2 and "{12}" gives 3, while
            // "{}" is turned down. The limit also keeps stoul within range.
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                std::string digits = format.substr(i + 1, close - i - 1);
                if (std::all_of(digits.begin(), digits.end(),
                                [](char c) { return c >= '0' && c <= '9'; })) {
                    size_t k = std::stoul(digits);
                    if (k < args.size()) {
                        out += *(args.begin() + k);
                        i = close;
                        continue;
                    }
                }
            }
        }
        // A brace that is not a valid placeholder, or whose number has no argument, is copied as
        // ordinary text.
        out += format[i];
    }
    return out;
}

// An enum variable can hold a number outside the named kinds, so this check must come before Index
// is used on a table.
bool IsKind(PetType p) {
    auto v = static_cast<int32_t>(p);
    return v >= 0 && v < GameDefine::kPetTypeCount;
}

size_t Index(PetType p) {
    return static_cast<size_t>(p);
}

// The model (child 0) of a pet object, or null.
GameObject* ModelOf(GameObject* pet) {
    if (!pet || pet->childCount() < 1) return nullptr;
    return pet->child(0);
}

// Puts a pet under parent at local (0, 0, 0) with scale 1.
void Place(GameObject* pet, GameObject* parent) {
    if (!pet) return;
    // Parenting comes first, so the position and scale set below are relative to the new parent.
    // Without a parent the pet stays where it is in the hierarchy.
    if (parent) pet->SetParent(parent, false);
    pet->transform()->SetLocalPosition({0, 0, 0});
    pet->transform()->SetLocalScale({1, 1, 1});
}

}  // namespace

PetManeger::PetManeger()
    : petAudioLenght{5, 5, 3, 6, 5, 3, 2, 3, 2, 1},
      petPrice{40, 100, 120, 200, 260, 330, 350, 400, 680, 800},
      upPrice{60, 150, 200, 300, 310, 350, 380, 460, 700, 1000},
      txtPath("chibi_pets_pack/Textures/{0}_0{1}") {
    // The order of these names is the index that AnimatPlay takes, and the templates register
    // their motions under the same names.
    for (size_t i = 0; i < kAnimaNames.size(); ++i) _petAnima[i] = std::string(kAnimaNames[i]);
}

PetManeger::~PetManeger() {
    // Start replaces Instance without asking, so an older catalogue going away must not clear a
    // newer one.
    if (Instance == this) Instance = nullptr;
}

void PetManeger::Start() {
    Instance = this;
}

engine::MaterialPtr PetManeger::PetMaterial(PetType p) {
    static std::array<engine::MaterialPtr, GameDefine::kPetTypeCount> materials;
    if (!IsKind(p)) return nullptr;
    // Created on first request and held by the static array, so the material outlives the pets
    // that use it.
    auto& m = materials[Index(p)];
    if (!m) m = std::make_shared<engine::Material>("default");
    return m;
}

std::string PetManeger::TexturePath(const std::string& petName, int32_t lv) const {
    return Fill(txtPath, {petName, std::to_string(lv)});
}

std::string PetManeger::VoiceName(const std::string& petName, int32_t n) {
    // Name "cat" with number 2 gives "pet/cat/cat2".
    return Fill("pet/{0}/{1}{2}", {petName, petName, std::to_string(n)});
}

int32_t PetManeger::OwnedLevel(PetType p) {
    if (!IsKind(p) || !DataManager::Instance) return 0;
    const std::string name(GameDefine::ToName(p));
    const BaseData& slot = DataManager::Instance->MainData.PetName;
    if (slot.StrIndexOfList(name) < 0) return 0;
    // The smallest int serves as a marker: if it is still there after the lookup, the name was
    // listed without a level and counts as not owned.
    int32_t level = std::numeric_limits<int32_t>::min();
    slot.GetIntListByName(name, level);
    if (level == std::numeric_limits<int32_t>::min()) return 0;  // a key without a level
    if (level < 1 || level > kMaxLevel) {
        int32_t fixed = std::clamp(level, 1, kMaxLevel);
        engine::Log::Info("pet " + name + ": saved level " + std::to_string(level) +
                          " is outside 1-5; using " + std::to_string(fixed));
        return fixed;
    }
    return level;
}

GameObject* PetManeger::GetPet(PetType p) {
    if (!IsKind(p)) {
        engine::Log::Info("GetPet: " + std::to_string(static_cast<int32_t>(p)) +
                          " is not a pet kind");
        return nullptr;
    }
    const std::string name(GameDefine::ToName(p));
    // A kind that is not owned has level 0, but it is shown in the look of level 1.
    int32_t level = std::max(1, OwnedLevel(p));
    GameObject* obj = engine::Resources::Instantiate("prefab/pet/" + name, nullptr);
    if (!obj) return nullptr;  // the resources log the missing template
    // This changes the kind's shared material, so pets of the kind that are already alive also
    // switch to the look of the level read here.
    ChangeTexture(obj, name, level);
    if (auto* fb = obj->GetComponent<FollowBody>()) fb->pet = p;
    return obj;
}

GameObject* PetManeger::GetPet(const std::string& petName) {
    auto kind = GameDefine::PetTypeFromName(petName);
    if (!kind) {
        engine::Log::Info("GetPet: \"" + petName + "\" is not a pet kind");
        return nullptr;
    }
    return GetPet(*kind);
}

GameObject* PetManeger::GetCurPet(GameObject* parent) {
    if (!DataManager::Instance) return nullptr;
    std::string name = DataManager::Instance->MainData.PetName.DataString();
    if (name.empty()) return nullptr;
    // An unknown saved name gives null here, and Place lets null through.
    GameObject* obj = GetPet(name);
    Place(obj, parent);
    return obj;
}

GameObject* PetManeger::GetRandomBasePet(GameObject* parent) {
    auto kind = static_cast<PetType>(engine::Random::Range(0, GameDefine::kPetTypeCount));
    GameObject* obj = GetPet(std::string(GameDefine::ToName(kind)));
    Place(obj, parent);
    return obj;
}

GameObject* PetManeger::GetPetByCache(PetType p) {
    auto it = _petCacheDic.find(p);
    if (it != _petCacheDic.end()) {
        // The map does not prove that the pet still exists: its object may have been destroyed
        // since, so both the reference and the destroyed flag are checked.
        if (GameObject* cached = it->second.get(); cached && !cached->destroyed()) return cached;
    }
    GameObject* obj = GetPet(p);
    // A failed creation is not stored, so the next call tries again.
    if (obj) _petCacheDic[p] = obj;
    return obj;
}

int32_t PetManeger::GetPetPrice(PetType p) const {
    if (!IsKind(p)) {
        engine::Log::Info("GetPetPrice: " + std::to_string(static_cast<int32_t>(p)) +
                          " is not a pet kind");
        // An invalid kind gets the highest possible price, so it cannot pass for a cheap one.
        return std::numeric_limits<int32_t>::max();
    }
    // For the first kind, 40 + 0 x 60 = 40 when not owned, and 40 + 2 x 60 = 160 at level 2.
    return petPrice[Index(p)] + OwnedLevel(p) * upPrice[Index(p)];
}

void PetManeger::ChangeTexture(GameObject* pet, const std::string& petName, int32_t lv) {
    GameObject* model = ModelOf(pet);
    // Relies on the child order built by the pet templates: the model is child 0 of the pet, and
    // in it the shadow is child 0 and the mesh child 1.
    GameObject* mesh = model && model->childCount() > 1 ? model->child(1) : nullptr;
    auto* image = mesh ? mesh->GetComponent<engine::Image>() : nullptr;
    if (!image || !image->material) {
        engine::Log::Info("ChangeTexture: " + (pet ? pet->name() : std::string("null")) +
                          " has no mesh material");
        return;
    }
    // Level 3 of "cat" loads "chibi_pets_pack/Textures/cat_03"; the 0 before the level is part of
    // the format.
    image->material->SetMainTexture(engine::Resources::LoadTexture(TexturePath(petName, lv)));
}

void PetManeger::AnimatPlay(GameObject* pet) {
    AnimatPlay(pet, engine::Random::Range(0, kAnimaCount));
}

void PetManeger::AnimatPlay(GameObject* pet, int32_t index) {
    GameObject* model = ModelOf(pet);
    auto* animator = model ? model->GetComponent<engine::Animator>() : nullptr;
    if (!animator) {
        engine::Log::Info("AnimatPlay: no pet model to animate");
        return;
    }
    if (index < 0 || index >= kAnimaCount) {
        engine::Log::Info("AnimatPlay: no animation state " + std::to_string(index));
        return;
    }
    animator->Play(_petAnima[static_cast<size_t>(index)]);
}

void PetManeger::AnimatPlay(int32_t index) {
    AnimatPlay(pet.get(), index);
}

void PetManeger::PlayAudio(GameObject* obj) {
    auto* fb = obj ? obj->GetComponent<FollowBody>() : nullptr;
    if (!fb || !IsKind(fb->pet)) {
        engine::Log::Info("PlayAudio: not a pet");
        return;
    }
    if (!SoundManager::Instance) {
        engine::Log::Info("PlayAudio: no sound service");
        return;
    }
    const std::string name(GameDefine::ToName(fb->pet));
    // Voice clips are numbered from 0, and the table holds how many numbers each kind can draw
    // from.
    int32_t n = engine::Random::Range(0, petAudioLenght[Index(fb->pet)]);
    SoundManager::Instance->PlayAudio(VoiceName(name, n), false, nullptr);
}
