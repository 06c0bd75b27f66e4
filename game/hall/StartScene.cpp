// The hall's controller: button bindings, collected pictures and the pet's walk.
#include "game/hall/StartScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/AndroidSDK.h"
#include "game/core/Doors.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/hall/HallLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/PetManeger.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using GameDefine::SceneType;

namespace {

using screen::Click;

// Without a scene router the hall only logs the name of the scene it was asked for and stays open,
// so a handler needs no check of its own before calling this.
void ChangeTo(SceneType scene) {
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(scene);
    } else {
        engine::Log::Info("hall: no scene router to open " +
                          std::string(GameDefine::ToName(scene)));
    }
}

}  // namespace

void StartScene::Start() {
    // Listeners hold a Ref and look the controller up at the moment of the click, so a click that
    // comes when the controller is gone does nothing. A raw this captured here would dangle
    // instead.
    engine::Ref<StartScene> self(this);
    auto bind = [&](const engine::Ref<GameObject>& btn, void (StartScene::*handler)()) {
        SetBtnCall(btn.get(), [self, handler] {
            if (StartScene* s = self.get()) (s->*handler)();
        });
    };
    bind(SchoolBtn, &StartScene::ToSchool);
    bind(ZooBtn, &StartScene::ToZoo);
    bind(ExamBtn, &StartScene::ToExam);
    bind(InfoBtn, &StartScene::OpenInfo);
    bind(tipCloseBtn, &StartScene::CloseInfo);
    // ParentsBtn and PracticeBtn are optional: they are tested first because SetBtnCall logs a
    // missing object. The buttons bound without a test are expected in every layout.
    if (ParentsBtn) bind(ParentsBtn, &StartScene::OpenParents);
    bind(TestWordBtn, &StartScene::ToTestwrod);
    if (PracticeBtn) bind(PracticeBtn, &StartScene::ToPractice);
    // The lock picture is set once, here, while ToPractice asks PracticeLocked again at each
    // touch.
    if (GameObject* lock = practiceLock.get()) lock->SetActive(PracticeLocked());

    if (SoundManager::Instance) SoundManager::Instance->PlayBg(kMusic);
    InitLetterSprite();
    InitPet();
    if (AndroidSDK::Instance) AndroidSDK::Instance->ShowBanner();
}

void StartScene::ToSchool() {
    Click();
    ChangeTo(SceneType::Alphabet);
}

void StartScene::ToZoo() {
    Click();
    // The zoo goes through LoadAsync and not ChengeScene, which is why this handler does not use
    // ChangeTo and logs the missing router itself.
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->LoadAsync(SceneType::zoo);
    } else {
        engine::Log::Info("hall: no scene router to open zoo");
    }
}

void StartScene::ToExam() {
    Click();
    ChangeTo(SceneType::exam);
}

bool StartScene::PracticeLocked() const {
    // With no data manager there is no progress to ask, and practice counts as locked.
    return !DataManager::Instance ||
           DataManager::Instance->MainData.AlphabetLearn.StringList().empty();
}

void StartScene::ToPractice() {
    if (PracticeLocked()) {
        // This path returns before Click, so a touch on the locked button gives the spoken line
        // without a click sound.
        if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kPracticeLockedSound);
        return;
    }
    Click();
    ChangeTo(SceneType::practice);
}

void StartScene::OpenInfo() {
    // The test stands before Click, so a refused touch stays silent.
    if (!AndroidSDK::Instance || AndroidSDK::Instance->InfoFlag == 0) return;
    Click();
    if (GameObject* tip = TipObj.get()) tip->SetActive(true);
}

void StartScene::CloseInfo() {
    Click();
    if (GameObject* tip = TipObj.get()) tip->SetActive(false);
}

void StartScene::OpenParents() {
    // The opener is a hook that may be unset. The information panel is hidden only after the hook
    // has returned true; otherwise it stays as it was.
    if (!doors::openParents || !doors::openParents()) return;
    if (GameObject* tip = TipObj.get()) tip->SetActive(false);
}

void StartScene::ToTestwrod() {
    // The runner game runs with the chosen pet; without one there is nothing to start.
    if (!_pet) {
        // Said as well, for a child who cannot read the lock: first pick a pet in the zoo.
        if (SoundManager::Instance) {
            SoundManager::Instance->PlayAudio(kRefuseSound);
            SoundManager::Instance->PlayAudio(kPickPetClip);
        }
        return;
    }
    ChangeTo(SceneType::petGame);
}

void StartScene::ToPetGame() {
    Click();
    ChangeTo(SceneType::petGame);
}

void StartScene::SetBtnCall(GameObject* btn, std::function<void()> call) {
    engine::Button* button = btn ? btn->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Info("hall: " + (btn ? btn->name() : std::string("a missing object")) +
                          " has no button to bind");
        return;
    }
    button->AddListener(std::move(call));
}

void StartScene::ProgressPictures(std::vector<engine::TexturePtr>& out) {
    if (!DataManager::Instance || DataManager::Instance->LoadPending()) return;
    const AllGameData& data = DataManager::Instance->MainData;
    // The objects the hall will make, made aside for their pictures and gone again.
    auto collect = [&out](GameObject* made) {
        // The pictures are gathered by walking the object, so it is destroyed only afterwards. A
        // name or number that yields no object is passed over.
        if (!made) return;
        engine::ui::CollectPictures(made, out);
        GameObject::DestroyImmediate(made);
    };
    const std::string pet = data.PetName.DataString();
    // The saved name is checked before the catalogue is asked, so a name that is no pet kind makes
    // no object here.
    if (PetManeger::Instance && GameDefine::PetTypeFromName(pet)) {
        collect(PetManeger::Instance->GetPet(pet));
    }
    const std::vector<std::string> entries = data.LetterSprite.StringList();
    // No grid exists yet at this point, so the limit is the layout's slot constant: of 30 saved
    // entries only the first 26 have their pictures collected.
    const size_t shown = std::min(entries.size(), static_cast<size_t>(hall::kSlotCount));
    for (size_t i = 0; i < shown; ++i) {
        int id = 0;
        // Entries that are not numbers are skipped without a log line; InitLetterSprite reports
        // them when the hall opens. An entry that parses to 12 loads "letter/12".
        if (letter_picture::ParseNumber(entries[i], id)) {
            collect(engine::Resources::Instantiate("letter/" + std::to_string(id), nullptr));
        }
    }
}

void StartScene::InitLetterSprite() {
    GameObject* grid = letterSpriteGrid.get();
    if (!grid || !DataManager::Instance) return;
    const std::vector<std::string> entries =
        DataManager::Instance->MainData.LetterSprite.StringList();
    const int slots = grid->childCount();
    // With 30 entries and 26 slots, shown is 26 and the log line speaks of the last 4.
    const int shown = std::min(static_cast<int>(entries.size()), slots);
    if (static_cast<int>(entries.size()) > slots) {
        engine::Log::Info("hall: " + std::to_string(entries.size()) +
                          " collected pictures saved, " + std::to_string(slots) +
                          " slots; the last " + std::to_string(entries.size() - slots) +
                          " are not shown");
    }
    // One index serves both the entry and its slot, so a skipped entry does not move later ones
    // up: with "3", "x", "7" the pictures land in slots 0 and 2.
    for (int i = 0; i < shown; ++i) {
        int id = 0;
        if (!letter_picture::ParseNumber(entries[i], id)) {
            engine::Log::Info("hall: collected picture " + std::to_string(i) + " \"" + entries[i] +
                              "\" is not a picture number");
            continue;
        }
        GameObject* picture = AlphabetManeger::Instance
                                  ? AlphabetManeger::Instance->GetLetterImg(id)
                                  : letter_picture::Take(id);
        if (!picture) {
            engine::Log::Info("hall: collected picture " + std::to_string(i) + " (" + entries[i] +
                              ") has no picture");
            continue;
        }
        // The parent comes first because the anchors, position and scale set below are relative to
        // the slot. Both anchors at its middle with a zero position centre the picture there.
        picture->SetParent(grid->child(i), false);
        engine::Transform* t = picture->transform();
        t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalScale({kPictureScale, kPictureScale, kPictureScale});
        engine::ui::SetImagesColor(picture, engine::Color::White(), false);
        // The slot answers a touch by reading its letter.
        GameObject* slot = grid->child(i);
        // The button can only be touched through an image that takes touches. A button already on
        // the slot is reused and not doubled.
        if (auto* img = slot->GetComponent<engine::Image>()) img->raycastTarget = true;
        auto* button = slot->GetComponent<engine::Button>();
        if (!button) button = slot->AddComponent<engine::Button>();
        engine::Ref<StartScene> self(this);
        // The entry is copied into the listener, since the entries vector is local and gone long
        // before a touch comes.
        button->AddListener([self, entry = entries[i]] {
            if (StartScene* s = self.get()) s->ReadPicture(entry);
        });
    }
}

void StartScene::ReadPicture(const std::string& entry) {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!catalogue || !SoundManager::Instance) return;
    // The letter drawn with this one picture alone.
    for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
        const auto* letters = catalogue->GetLetterDic(static_cast<GameDefine::LetterType>(t));
        if (!letters) continue;
        for (const auto& [id, letter] : *letters) {
            if (letter && letter->sprite.size() == 1 && letter->sprite[0] == entry) {
                SoundManager::Instance->PlayAudio(AlphabetManeger::GetLetterAudio(*letter));
                return;
            }
        }
    }
}

void StartScene::InitPet() {
    if (!PetManeger::Instance) return;
    // A saved choice that is no pet kind gives no pet; the catalogue logs it.
    GameObject* pet = PetManeger::Instance->GetCurPet(petpos.get());
    if (!pet) {
        if (GameObject* lock = petLock.get()) lock->SetActive(true);
        return;
    }
    pet->transform()->SetLocalScale({kPetScale, kPetScale, kPetScale});
    // _pet must be set before PetRandomTime below, which returns at once without it. ToTestwrod
    // also reads it to decide whether the runner game may start.
    _pet = pet;
    if (auto* body = pet->GetComponent<FollowBody>()) {
        engine::Ref<StartScene> self(this);
        body->SetCall([self](GameObject*) {
            if (StartScene* s = self.get()) s->TouchPet();
        });
    }
    if (GameObject* lock = petLock.get()) lock->SetActive(false);
    PetRandomTime();
}

// Breaks into the walk cycle at either stage, standing or walking, and hands over to Happy, which
// restarts it. While _happy is set further touches are ignored, so the motion and the name do not
// pile up.
void StartScene::TouchPet() {
    GameObject* pet = _pet.get();
    if (!pet || _happy) return;
    _happy = true;
    if (_walk) _walk->Kill();
    _walk.reset();
    // It has to run before Happy is started below, or it would stop that too. A pause left running
    // would send the pet walking in the middle of its joy, and Happy would then begin a second
    // cycle beside it.
    StopAllCoroutines();  // the pause before the next walk
    if (PetManeger::Instance) PetManeger::Instance->AnimatPlay(pet, kHappyState);
    if (auto* body = pet->GetComponent<FollowBody>(); body && SoundManager::Instance) {
        SoundManager::Instance->PlayAudio("petname/" + std::string(GameDefine::ToName(body->pet)));
    }
    StartCoroutine(Happy());
}

engine::Routine StartScene::Happy() {
    co_await engine::WaitForSeconds(kHappySeconds);
    // Touches count again from here. The interrupted walk is not resumed: the pet stands for a new
    // pause and then gets a new target.
    _happy = false;
    PetRandomTime();
}

// Entry point of the cycle, reached from InitPet, from the end of a walk and from Happy.
// PetRandomMove waits out the pause and calls PetWalkTo, whose completion leads back here.
void StartScene::PetRandomTime() {
    GameObject* pet = _pet.get();
    if (!pet) return;
    // Dropping the finished tween keeps walkTween null while the pet stands.
    _walk.reset();
    float pause = engine::Random::Range(kPauseMin, kPauseMax);
    if (PetManeger::Instance) PetManeger::Instance->AnimatPlay(pet, kIdleState);
    StartCoroutine(PetRandomMove(pause));
}

engine::Routine StartScene::PetRandomMove(float pause) {
    co_await engine::WaitForSeconds(pause);
    // The bounds are integers, so targets fall on whole units: x from -320 to 319, y from -170 to
    // 169.
    Vector2 target(static_cast<float>(engine::Random::Range(-kWalkHalfX, kWalkHalfX)),
                   static_cast<float>(engine::Random::Range(-kWalkHalfY, kWalkHalfY)));
    PetWalkTo(target);
}

void StartScene::PetWalkTo(Vector2 target) {
    GameObject* pet = _pet.get();
    if (!pet) return;
    if (_walk) _walk->Kill();  // one walk at a time
    _target = target;
    Vector2 from = pet->transform()->localPosition().xy();
    float angle = TwoPointAngle(from, target);
    float distance = (target - from).Length();
    // The angle runs counterclockwise from the right, and 90 - angle turns it into one measured
    // clockwise from straight up: a target to the right (0) gives 90, one straight up (90) gives
    // 0, one to the left (180) gives -90.
    if (auto* body = pet->GetComponent<FollowBody>()) body->SetRotat(90 - angle);
    if (PetManeger::Instance) PetManeger::Instance->AnimatPlay(pet, kWalkState);
    engine::Ref<StartScene> self(this);
    // Duration follows from distance, so each walk has the same pace: 200 units at 50 per second
    // take 4 seconds. The linear ease keeps that pace even along the way.
    _walk =
        engine::Tweens::LocalMove(pet->transform(), {target.x, target.y, 0}, distance / kWalkSpeed);
    _walk->SetEase(engine::Ease::Linear)->OnComplete([self] {
        if (StartScene* s = self.get()) s->PetRandomTime();
    });
}

float StartScene::TwoPointAngle(Vector2 origin, Vector2 target) {
    // atan2 answers between -180 and 180, and negative results are moved up a full turn: a target
    // straight below the origin gives -90, returned as 270. Equal points give 0.
    float angle = std::atan2(target.y - origin.y, target.x - origin.x) * engine::kRad2Deg;
    if (angle < 0) angle += 360;
    // A tiny negative angle rounds up to 360 in float; it is the same direction as 0.
    if (angle >= 360) angle -= 360;
    return angle;
}
