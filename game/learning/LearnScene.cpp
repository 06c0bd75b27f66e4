// The lesson's controller: set-up, reading, writing on the tile or in the panel, tones, the
// example word, the record of the lesson and the star.
#include "game/learning/LearnScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/Listening.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/core/ToolManager.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/ToneCurve.h"
#include "game/widgets/WordCell.h"

namespace lp = letter_picture;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using GameDefine::LetterType;
using GameDefine::SceneType;

namespace {

using screen::Click;

constexpr const char* kWriteImgTemplate = "prefab/writeImg";
constexpr const char* kStarTipTemplate = "prefab/starTip";
// Tone steps count from 0 to 3 in the methods below, while the tile's pitch and the sound names
// count from 1 to 4.
constexpr int kToneCount = 4;
constexpr int kRepeats = 3;

void LogLine(const std::string& line) {
    engine::Log::Info("lesson: " + line);
}

// The sound name of a letter read without a chosen tone: id 7 gives "7-0".
std::string PlainSound(const Letter& letter) {
    return std::to_string(letter.id) + "-0";
}

// Without a sound service done runs at once, before Play returns, so the lesson's chain of steps
// goes on in silence. Callers must therefore have their state ready before they call it.
void Play(const std::string& name, std::function<void()> done = nullptr) {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(name, false, std::move(done));
        return;
    }
    LogLine("no sound service for " + name);
    if (done) done();
}

// Places the child on the parent's origin at full scale. If either is null nothing happens, and
// the child stays under the parent it had.
void SetParentAt(GameObject* child, GameObject* parent) {
    if (!child || !parent) return;
    child->SetParent(parent, false);
    child->transform()->SetLocalPosition({0, 0, 0});
    child->transform()->SetLocalScale({1, 1, 1});
}

// Gives the copy the looks of its source: the colour of each image and the place of each
// part, part by part as the template made them.
void CopyLooks(const GameObject* source, GameObject* copy) {
    // Goes down both trees in step. Only the places of the parts are copied, not that of the root,
    // so the copy stays where its caller has put it.
    auto* from = source->GetComponent<engine::Image>();
    auto* to = copy->GetComponent<engine::Image>();
    if (from && to) to->color = from->color;
    // Stops at the shorter list of children, so a copy built differently from its source is
    // dressed only as far as the two match.
    const int n = std::min(source->childCount(), copy->childCount());
    for (int i = 0; i < n; ++i) {
        GameObject* part = copy->child(i);
        part->transform()->SetLocalPosition(source->child(i)->transform()->localPosition());
        CopyLooks(source->child(i), part);
    }
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void LearnScene::Start() {
    engine::Ref<LearnScene> self(this);
    if (engine::Button* next = NextBtn.get()) {
        next->AddListener([self] {
            if (LearnScene* scene = self.get()) scene->ClicToGame();
        });
    }
    if (engine::Button* pencil = TraceBtn.get()) {
        pencil->AddListener([self] {
            if (LearnScene* scene = self.get()) scene->ClickTrace();
        });
    }
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayBg(1);

    std::string petName;
    if (DataManager::Instance) petName = DataManager::Instance->MainData.PetName.DataString();
    if (!petName.empty()) {
        // A stored name that is no pet kind is reported by the pet catalogue; the lesson then
        // runs without the pet.
        GameObject* pet = nullptr;
        if (PetManeger* pets = PetManeger::Instance.get()) {
            pet = pets->GetPet(petName);
        } else {
            LogLine("no pet catalogue; the lesson runs without the pet");
        }
        if (pet) {
            // Set only when a pet was really made. ReadWriteLetter looks at it later to choose
            // between writing in the panel and writing on the tile itself.
            _pet = true;
            SetParentAt(pet, petPos.get());
            if (auto* follow = pet->GetComponent<FollowBody>()) {
                follow->SetCall([self](GameObject* touched) {
                    if (LearnScene* scene = self.get()) scene->ClickPet(touched);
                });
            }
            if (GameObject* show = showPos.get()) {
                engine::Vector3 p = show->transform()->localPosition();
                // Moves the anchor, not the tile: the tile is made under showPos further down and
                // so comes out shifted to the left as well.
                show->transform()->SetLocalPosition({p.x - kPetShift, p.y, p.z});
            }
        }
    }

    if (LetterWrite* writer = LetterWrite::Instance.get()) _learnLetter = writer->GetLearnLetter();
    if (!_learnLetter) {
        LogLine("no letter was chosen; only the back button works");
        // The steps from ReadThreedTime on use _learnLetter without a check, so the lesson must
        // not begin without one.
        return;
    }
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    Alphabet* tile =
        catalogue ? catalogue->GetAlphabet(showPos.get(), _learnLetter, false, kTileScale, nullptr)
                  : nullptr;
    if (!tile) {
        LogLine("no letter tile for letter " + std::to_string(_learnLetter->id));
        return;
    }
    _alphabetObj = tile->gameObject();
    // The writing card behind the tile carries the lines; the tile's own panel would hide them.
    if (auto* panel = _alphabetObj->GetComponent<engine::Image>()) panel->color.a = 0;
    if (engine::Text* label = txt.get()) {
        label->text = std::string(GameDefine::ToName(_learnLetter->letterType));
    }
    _index = 0;

    // One writing image serves the whole lesson and is moved from glyph to glyph. It stays hidden
    // until the first glyph is up. If it could not be made, the writing steps are passed over and
    // the lesson goes on to the tones.
    if (GameObject* img = engine::Resources::Instantiate(kWriteImgTemplate, gameObject())) {
        _img = img->GetComponent<engine::Image>();
        img->SetActive(false);
    }
    if (!_img) LogLine(std::string("template \"") + kWriteImgTemplate + "\" has no image");

    ReadThreedTime();
    _color = engine::Color(226 / 255.0f, 144 / 255.0f, 40 / 255.0f, 1.0f);
}

void LearnScene::OnDestroy() {
    // The writing image may hang on a glyph of the tile, which goes back to the pool.
    if (engine::Image* img = _img.get(); img && !img->gameObject()->destroyed()) {
        // Moving it to the root takes it off the tile before the tile is handed back; otherwise
        // the pooled tile would carry a foreign child into its next use.
        if (GameObject* root = gameObject(); root && img->gameObject()->parent() != root) {
            img->gameObject()->SetParent(root, false);
        }
    }
}

// ---- buttons and callbacks ----------------------------------------------------------------

void LearnScene::ClickBack() {
    Click();
    if (GameSceneManager* router = GameSceneManager::Instance.get()) {
        router->ChengeScene(SceneType::Alphabet);
    }
}

void LearnScene::ClicToGame() {
    Click();
    ToGame();
}

void LearnScene::ToGame() {
    if (GameSceneManager* router = GameSceneManager::Instance.get()) {
        router->ChengeScene(SceneType::dragGame);
    }
}

void LearnScene::ClickPet(GameObject* pet) {
    if (PetManeger* pets = PetManeger::Instance.get()) pets->AnimatPlay(pet);
}

// Both parameters are taken by value, so they live on in the coroutine through the wait. The
// callbacks given to it check for themselves whether the scene still exists.
engine::Routine LearnScene::DelayTime(float t, std::function<void()> call) {
    co_await engine::WaitForSeconds(t);
    if (call) call();
}

// ---- reading ------------------------------------------------------------------------------

void LearnScene::ReadThreedTime() {
    const Letter& letter = *_learnLetter;
    // Three sounds in a row: the type, the letter, then the prompt. For a letter with id 30 of the
    // type with value 2 they are "1/2", "30-0" and "2/dusanbian"; the reading along starts when
    // the last one ends.
    std::vector<std::string> names{"1/" + std::to_string(static_cast<int32_t>(letter.letterType)),
                                   PlainSound(letter), "2/dusanbian"};
    engine::Ref<LearnScene> self(this);
    ToolManager::PlayListAudio(
        names, 0,
        [self] {
            if (LearnScene* scene = self.get()) scene->ReadAlong(0);
        },
        this);
}

// k is the number of readings already finished. Values 0, 1 and 2 each play the letter once, and 3
// leads on to writing. After a reading either ListenAfter judges the child's voice, or a pause
// leaves time to repeat it; both come back here with k + 1.
void LearnScene::ReadAlong(int32_t k) {
    if (k >= kRepeats) {
        // The curves and the question put to the listener belong to the reading only, so both are
        // cleared before writing starts.
        if (GameObject* at = showPos.get()) tone_curve::Hide(at);
        Listening::SetAsked(0, 0);
        ReadWriteLetter();
        return;
    }
    const std::string name = PlainSound(*_learnLetter);
    engine::Ref<LearnScene> self(this);
    if (Listening::Available()) {
        Play(name, [self, k] {
            if (LearnScene* scene = self.get()) scene->ListenAfter(k, 0, false);
        });
        return;
    }
    // The child reads along after each reading: a pause as long as the reading itself.
    float pause = 0;
    if (SoundManager* sound = SoundManager::Instance.get()) {
        // Stays 0 when the clip cannot be found; the next reading then follows without a pause for
        // the child.
        if (engine::AudioClipPtr clip = sound->GetClip(name)) pause = clip->length;
    }
    // The pause is counted from the end of the sound, not from its start, so the child's turn does
    // not overlap the model.
    Play(name, [self, pause, k] {
        LearnScene* scene = self.get();
        if (!scene) return;
        scene->StartCoroutine(scene->DelayTime(pause, [self, k] {
            if (LearnScene* s = self.get()) s->ReadAlong(k + 1);
        }));
    });
}

// One turn of the child after reading k. tries counts the wrong answers so far in this reading,
// and readAgain tells that the model has just been repeated because of silence. Each way through
// ends either in another turn or in ReadAlong(k + 1).
void LearnScene::ListenAfter(int32_t k, int32_t tries, bool readAgain) {
    // The listening component is added on the first turn and used again for the later ones.
    auto* attempt = GetComponent<ListenAttempt>();
    if (!attempt) attempt = gameObject()->AddComponent<ListenAttempt>();
    const Letter& letter = *_learnLetter;
    // The plain reading is said in the first tone; an initial only needs voice.
    const int tone = letter.letterType == LetterType::声母 ? -1 : 0;
    Listening::SetAsked(letter.id, 0);
    // Worked out once and kept for the other readings, as the letter and its tone do not change
    // during a lesson. For an initial it stays empty, since there is no tone to compare.
    if (_modelCurve.empty() && tone >= 0) {
        if (SoundManager* sound = SoundManager::Instance.get()) {
            if (engine::AudioClipPtr clip = sound->GetClip(PlainSound(letter))) {
                _modelCurve = Listening::ModelCurve(clip->file, tone);
            }
        }
    }
    engine::Ref<LearnScene> self(this);
    const std::string model = PlainSound(letter);
    attempt->Begin(tone, Listening::kAttemptSeconds,
                   [self, k, tries, readAgain, model](ListenAttempt::Outcome outcome,
                                                      const ToneVerdict& verdict) {
                       LearnScene* scene = self.get();
                       if (!scene) return;
                       using O = ListenAttempt::Outcome;
                       // A first silence repeats the model and listens again with the same tries;
                       // a second one straight after it moves on to the next reading. That way a
                       // child who says nothing cannot hold up the lesson.
                       if (outcome == O::Silent) {
                           // Silence is no wrong answer: the model once more, then on.
                           if (readAgain) {
                               scene->ReadAlong(k + 1);
                               return;
                           }
                           Play(model, [self, k, tries] {
                               if (LearnScene* s = self.get()) s->ListenAfter(k, tries, true);
                           });
                           return;
                       }
                       scene->ShowCurves(verdict);
                       // Example of two wrong answers: the first comes with tries = 0 and falls
                       // through to "listen/again", the second with tries = 1 and plays
                       // "listen/next". Both sounds for moving on lead to the same next reading.
                       if (outcome == O::Matched || tries >= 1) {
                           // Praise for a match; after the second try the reading goes on.
                           Play(outcome == O::Matched ? "listen/good" : "listen/next", [self, k] {
                               if (LearnScene* s = self.get()) s->ReadAlong(k + 1);
                           });
                           return;
                       }
                       // The order is spoken request, model, then the next turn, chained by
                       // callbacks so that the microphone opens only after the model has ended.
                       // readAgain starts at false, which gives the new try its own allowance for
                       // one silence.
                       Play("listen/again", [self, k, tries, model] {
                           Play(model, [self, k, tries] {
                               if (LearnScene* s = self.get()) s->ListenAfter(k, tries + 1, false);
                           });
                       });
                   });
}

// The child's curve is kept even when there is no place to draw it.
void LearnScene::ShowCurves(const ToneVerdict& verdict) {
    _childCurve = verdict.curve;
    GameObject* at = showPos.get();
    if (!at) return;
    // Above the letter's middle, where the tone mark sits.
    tone_curve::Show(at, {0, 120}, {560, 260}, _modelCurve, _childCurve);
}

void LearnScene::ReadWriteLetter() {
    engine::Ref<LearnScene> self(this);
    Play("2/xiefa", [self] {
        LearnScene* scene = self.get();
        if (!scene) return;
        // With a pet the glyphs are written on enlarged copies in the side panel, which has to be
        // visible first; without one they are written straight on the lesson's tile.
        if (scene->_pet) {
            if (GameObject* panel = scene->WritePanel()) panel->SetActive(true);
            scene->WriteCloneLetter();
        } else {
            scene->WriteLetter();
        }
    });
}

// ---- writing ------------------------------------------------------------------------------

int32_t LearnScene::PictureAt(int32_t k) const {
    int n = 0;
    // 0 means that there is no picture number: k lies outside the letter's glyphs, or the text
    // stored for that glyph is not a number.
    if (!_learnLetter || k < 0 || k >= static_cast<int32_t>(_learnLetter->sprite.size())) return 0;
    return lp::ParseNumber(_learnLetter->sprite[static_cast<size_t>(k)], n) ? n : 0;
}

// Handles one glyph per call and is called again by the writing service when that glyph is done.
// _index carries the position between calls; once it reaches the number of glyphs, the lower half
// cleans up and starts the tones.
void LearnScene::WriteLetter() {
    Alphabet* alphabet = tile();
    engine::Image* img = _img.get();
    const int32_t k = _index;
    engine::Ref<LearnScene> self(this);
    if (alphabet && img && k < static_cast<int32_t>(_learnLetter->sprite.size())) {
        alphabet->SetPosColor(_color, k);
        // Hidden while it changes parent, so that it is not seen at the old glyph's place.
        img->gameObject()->SetActive(false);
        GameObject* box = alphabet->container();
        GameObject* picture = box && k < box->childCount() ? box->child(k) : nullptr;
        engine::Image* body = lp::Body(picture);
        // The image goes on the glyph's body, or on the glyph as a whole where no body is found.
        // With neither, SetParentAt leaves it where it was.
        SetParentAt(img->gameObject(), body ? body->gameObject() : picture);
        // Must move on before Write or the direct call below: both lead back into this method,
        // which would otherwise take the same glyph again without end.
        _index = k + 1;
        img->gameObject()->SetActive(true);
        LetterWrite* writer = LetterWrite::Instance.get();
        if (!writer) {
            LogLine("no writing service");
            // Without the service the glyphs are only coloured, one after the other. The calls
            // nest no deeper than the number of glyphs, because _index has already advanced.
            WriteLetter();
            return;
        }
        writer->Write(img, PictureAt(k), [self] {
            if (LearnScene* scene = self.get()) scene->WriteLetter();
        });
        return;
    }

    // Every glyph is written.
    if (img) {
        img->transform()->SetSizeDelta({0, 0});
        // Off the glyph, so the tile gives its pictures back as the pool handed them out.
        SetParentAt(img->gameObject(), gameObject());
    }
    // Back to the start, so that a later round of writing would not find the glyphs already used
    // up.
    _index = 0;
    if (alphabet) {
        // This callback drives the tones: LearnPitch has the tile read one tone, and the end of
        // that sound calls LearnPitch again with the tone just read.
        alphabet->SetCall([self](const LetterPtr& letter, int tone) {
            if (LearnScene* scene = self.get()) scene->LearnPitch(letter, tone);
        });
    }
    LetterPtr letter = _learnLetter;
    auto tones = [self, letter] {
        if (LearnScene* scene = self.get()) scene->LearnPitch(letter, 0);
    };
    // An initial has no tones to practise. Its tile and lines are put away, two sounds are played,
    // and LearnPitch then passes straight on to LearnEnd.
    if (letter->letterType == LetterType::声母) {
        if (GameObject* lines = linePos.get()) lines->SetActive(false);
        if (GameObject* obj = _alphabetObj.get()) obj->SetActive(false);
        ToolManager::PlayListAudio({PlainSound(*letter), "2/016"}, 0, tones, this);
    } else {
        Play("2/sishen", tones);
    }
}

// The same loop as WriteLetter, but the child writes on a copy of the glyph in the panel while the
// tile only shows the colour. Each call replaces the previous copy, so one copy at most stands
// under the anchor.
void LearnScene::WriteCloneLetter() {
    Alphabet* alphabet = tile();
    engine::Image* img = _img.get();
    GameObject* anchor = writePos.get();
    const int32_t k = _index;
    engine::Ref<LearnScene> self(this);
    if (alphabet && img && anchor && k < static_cast<int32_t>(_learnLetter->sprite.size())) {
        alphabet->SetPosColor(_color, k);
        // Off the previous copy first, so it survives the copy's going.
        img->gameObject()->SetParent(anchor, false);
        if (GameObject* old = _cloneImg.get()) lp::Discard(old);
        _cloneImg.reset();
        img->gameObject()->SetActive(false);

        GameObject* box = alphabet->container();
        GameObject* source = box && k < box->childCount() ? box->child(k) : nullptr;
        const int32_t number = PictureAt(k);
        // The copy is made from the glyph's own template, so picture number 12 loads "letter/12".
        // If that fails, the writing image stays directly under the anchor and the glyph can still
        // be written.
        GameObject* copy =
            engine::Resources::Instantiate("letter/" + std::to_string(number), anchor);
        if (copy) {
            SetParentAt(copy, anchor);
            // The tile may have moved or coloured the parts of its glyph since the template made
            // them; the fresh copy takes over those changes.
            if (source) CopyLooks(source, copy);
            _cloneImg = copy;
            engine::Image* body = lp::Body(copy);
            SetParentAt(img->gameObject(), body ? body->gameObject() : copy);
        }
        // Advanced before the service is called, for the same reason as in WriteLetter: the
        // callback must find the next glyph.
        _index = k + 1;
        img->gameObject()->SetActive(true);
        LetterWrite* writer = LetterWrite::Instance.get();
        if (!writer) {
            LogLine("no writing service");
            WriteCloneLetter();
            return;
        }
        writer->Write(img, number, [self] {
            if (LearnScene* scene = self.get()) scene->WriteCloneLetter();
        });
        return;
    }

    // Every glyph is written: a moment to look at the last one, then the tones.
    StartCoroutine(DelayTime(kPanelClose, [self] {
        LearnScene* scene = self.get();
        if (!scene) return;
        engine::Image* image = scene->_img.get();
        // The image hangs on the last copy, so it has to be moved to the anchor before that copy
        // is discarded below; otherwise it would go with it.
        if (image) image->gameObject()->SetParent(scene->writePos.get(), false);
        if (GameObject* panel = scene->WritePanel()) panel->SetActive(false);
        if (image) image->transform()->SetSizeDelta({0, 0});
        scene->_index = 0;
        if (GameObject* copy = scene->_cloneImg.get()) lp::Discard(copy);
        scene->_cloneImg.reset();
        LetterPtr letter = scene->_learnLetter;
        // Tile and lines are hidden here because the tones are shown on tiles of their own in the
        // tone panel. LearnSinglePitch starts at tone step 0.
        auto tones = [self, letter] {
            LearnScene* s = self.get();
            if (!s) return;
            if (GameObject* lines = s->linePos.get()) lines->SetActive(false);
            if (GameObject* obj = s->_alphabetObj.get()) obj->SetActive(false);
            s->LearnSinglePitch(letter, 0);
        };
        if (letter->letterType == LetterType::声母) {
            tones();  // an initial goes straight on to its word, in silence
        } else {
            Play("2/sishen", tones);
        }
    }));
}

// ---- tones --------------------------------------------------------------------------------

void LearnScene::LearnPitch(const LetterPtr& letter, int32_t p) {
    if (!letter || letter->letterType == LetterType::声母) {
        LearnEnd();
        return;
    }
    if (p < kToneCount) {
        Alphabet* alphabet = tile();
        // Without the tile there is nothing to read the tone or to call back, so the chain stops
        // here.
        if (!alphabet) return;
        alphabet->SetPitch(p + 1);
        alphabet->SetPitchColor(kToneMarkColor);
        engine::Ref<Alphabet> tileRef(alphabet);
        Play("2/shen" + std::to_string(p + 1), [tileRef] {
            // The tile's end-of-sound callback runs the next tone.
            if (Alphabet* t = tileRef.get()) t->PlaySound();
        });
        return;
    }
    if (GameObject* panel = TonePanel()) panel->SetActive(false);
    LearnEnd();
}

// The panel's version of LearnPitch: step p puts a new tile into cell p and leaves it there, so
// that the four tones stand side by side at the end. The new tile's callback starts the following
// step.
void LearnScene::LearnSinglePitch(const LetterPtr& letter, int32_t p) {
    if (!letter || letter->letterType == LetterType::声母) {
        LearnEnd();
        return;
    }
    if (GameObject* panel = TonePanel()) panel->SetActive(true);
    GameObject* cells = pitchPos.get();
    if (p < kToneCount) {
        GameObject* cell = cells && p < cells->childCount() ? cells->child(p) : nullptr;
        GameObject* go = cell ? engine::Resources::Instantiate("alphabet", cell) : nullptr;
        Alphabet* toneTile = go ? go->GetComponent<Alphabet>() : nullptr;
        if (!toneTile) {
            LogLine("no tone cell " + std::to_string(p) + " for a tile");
            // A cell or tile that is missing costs only its own tone. The call ends at the latest
            // when p reaches kToneCount, so a panel without cells still gets to LearnEnd.
            LearnSinglePitch(letter, p + 1);
            return;
        }
        SetParentAt(go, cell);
        toneTile->SetLetter(letter, false);
        engine::Ref<LearnScene> self(this);
        // Has to be set before TonePrompt: the tile's reading may follow at once when there is no
        // sound service, and its end is what leads to the next tone.
        toneTile->SetCall([self](const LetterPtr& l, int tone) {
            if (LearnScene* scene = self.get()) scene->LearnSinglePitch(l, tone);
        });
        toneTile->SetPitch(p + 1);
        toneTile->SetPitchColor(kToneMarkColor);
        TonePrompt(p + 1, toneTile);
        return;
    }
    // The child can now touch each tone to hear it again.
    if (cells) {
        for (Alphabet* toneTile : cells->GetComponentsInChildren<Alphabet>(true)) {
            // With the lesson's callback still in place, a touch would start the next step again,
            // adding a second tile to a cell or recording the lesson twice.
            toneTile->SetCall(nullptr);
            toneTile->CanClick(true);
        }
    }
    LearnEnd();
}

// Plays the spoken tone name and, from its end, the tile's own reading. The tile is held by a weak
// reference, as the lesson may be left while the name is heard.
void LearnScene::TonePrompt(int32_t tone, Alphabet* toneTile) {
    // The tone's name first, then the tile reads the letter in that tone, as on the tile.
    engine::Ref<Alphabet> tileRef(toneTile);
    Play("2/shen" + std::to_string(tone), [tileRef] {
        if (Alphabet* t = tileRef.get()) t->PlaySound();
    });
}

// ---- the end ------------------------------------------------------------------------------

void LearnScene::LearnEnd() {
    // From now on the letter tile reads its letter when touched, as tiles elsewhere do.
    if (Alphabet* alphabet = tile()) {
        // Needed for more than the touch: the old callback would run LearnPitch again after a
        // replay and bring the lesson to its end a second time.
        alphabet->SetCall(nullptr);
        alphabet->CanClick(true);
    }
    if (AlphabetManeger* catalogue = AlphabetManeger::Instance.get()) {
        // The lesson is recorded before the word and the star, so leaving during either of them
        // does not lose it.
        catalogue->LearnLetter(*_learnLetter);
        if (DataManager::Instance) DataManager::Instance->RequestSave();
    } else {
        LogLine("no catalogue; the lesson is not recorded");
    }
    // An initial gets an example word first and its star when the word has been spelled; the other
    // types get the star at once.
    if (_learnLetter->letterType == LetterType::声母) {
        StartCoroutine(ShowRandomWord());
    } else {
        GetStarTip();
    }
}

engine::Routine LearnScene::ShowRandomWord() {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    // The first call picks a word for the letter, the second builds its cell at wordPos. If either
    // gives nothing, the star is paid straight away, so that a letter without a word can still be
    // finished.
    WordPtr word = catalogue ? catalogue->GetRandomWord(_learnLetter->id) : nullptr;
    WordCell* cell = word ? catalogue->GetRandomWord(word, wordPos.get(), false) : nullptr;
    if (!cell) {
        LogLine("no example word for letter " + std::to_string(_learnLetter->id));
        GetStarTip();
        co_return;
    }
    catalogue->SetLearnWord(word);
    // Kept so that wordCell() can look the cell up again after the wait, when it may no longer be
    // there.
    _wordObj = cell->gameObject();
    engine::Ref<LearnScene> self(this);
    // Set before the cell can be touched, because the end of the first spelling, begun by the
    // child or by the delay below, is what brings the star.
    cell->SetCall([self](const WordPtr&) {
        if (LearnScene* scene = self.get()) scene->GetStarTip();
    });
    cell->CanClick(true);
    cell->ClickPinyinType(true);

    co_await engine::WaitForSeconds(kWordDelay);
    // A child who touched the word meanwhile has started the spelling already.
    if (WordCell* shown = wordCell(); shown && !shown->playing()) shown->PlayPinyin();
}

// Pays the star first and shows it flying afterwards. The amount is therefore settled and a save
// requested before any animation runs, and the flight decides only when the counter takes the star
// in and when the end buttons appear.
void LearnScene::GetStarTip() {
    if (starTipObj || _starPaid) return;  // one star per lesson
    // From here on the word can be spelled again for practice without asking for another star.
    if (WordCell* cell = wordCell()) cell->SetCall(nullptr);
    Play("game/Gold");

    GameObject* star = engine::Resources::Instantiate(kStarTipTemplate, gameObject());
    // The star is the child's from now on: leaving while it flies keeps it. The counter
    // counts it in when it lands.
    StarInFlight* flight = star ? star->AddComponent<StarInFlight>() : nullptr;
    // Set even when the star's template is missing, since that branch pays as well. It also
    // outlasts the flying object, which the first half of the guard relies on.
    _starPaid = true;
    if (DataManager* store = DataManager::Instance.get()) {
        store->MainData.StarNum.ChangeValue(1);
        store->RequestSave();
    }
    if (!star) {
        LogLine(std::string("no template \"") + kStarTipTemplate + "\"; the star is added at once");
        // With no flight to wait for, the buttons have to be shown here, or the child would have
        // no way onward.
        ShowEndButtons();
        return;
    }
    starTipObj = star;
    // The star is a child of the scene's root, so both ends of the flight are turned into the
    // root's coordinates. The tile may be hidden by now, but its place can still be read.
    Vector2 from = RootLocal(_alphabetObj.get());
    Vector2 to = RootLocal(starPos.get());
    star->transform()->SetLocalPosition({from.x, from.y, 0});
    star->transform()->SetLocalScale({1, 1, 1});

    // Two tweens of equal length move the star, one for each axis. The vertical one slows towards
    // its end: halfway through the time, OutCubic has covered 1 - 0.5^3 = 87.5% of the height,
    // which bends the path. Only this one reports the end, so the landing runs once.
    engine::Tweens::LocalMoveX(star->transform(), to.x, kStarFlight);
    engine::Ref<LearnScene> self(this);
    engine::Ref<StarInFlight> flightRef(flight);
    engine::Tweens::LocalMoveY(star->transform(), to.y, kStarFlight)
        ->SetEase(engine::Ease::OutCubic)
        ->OnComplete([self, flightRef] {
            // Comes before the check of the scene, as the star's landing does not depend on the
            // lesson still being there.
            if (StarInFlight* landing = flightRef.get()) landing->Land();
            LearnScene* scene = self.get();
            if (!scene) return;
            scene->ShowEndButtons();
        });
}

// Reached only from GetStarTip, after the landing or at once without a star object, so both
// buttons stay out of the way until the lesson is done.
void LearnScene::ShowEndButtons() {
    if (engine::Button* next = NextBtn.get()) next->gameObject()->SetActive(true);
    if (engine::Button* pencil = TraceBtn.get()) pencil->gameObject()->SetActive(true);
}

// ---- tracing the letter -------------------------------------------------------------------

void LearnScene::ClickTrace() {
    // One round at a time: _traceObj stays set until CloseTrace clears it, and a second touch on
    // the pencil is ignored meanwhile.
    if (_traceObj || !_learnLetter) return;
    Click();
    TraceRound* round = TraceRound::Open(gameObject(), _learnLetter);
    _traceObj = round->gameObject();
    engine::Ref<LearnScene> self(this);
    // Captures nothing, as paying and filing go through the practice store and not through this
    // scene. The value handed back tells the round whether a star was paid for this pass.
    round->onPass = [](const TraceRound::PassResult& r) {
        // A star for the pass within the day's practice stars; the round's last pass files
        // the letter in the practice review with the round's misses (many misses bring it
        // back sooner).
        const bool paid = practice::PayPracticeStar();
        // Earlier passes may pay a star but file nothing, so a round that is left halfway leaves
        // no entry in the review.
        if (r.pass == TraceRound::kPasses && r.letter) {
            practice::RecordOutcome({r.letter->id, 0}, {.right = true, .misses = r.roundMisses});
        }
        return paid;
    };
    // Finishing the round and going back both end in CloseTrace; what was earned has already been
    // dealt with pass by pass in onPass.
    round->onEnd = [self](const TraceRound::Summary&) {
        if (LearnScene* scene = self.get()) scene->CloseTrace();
    };
    round->onBack = [self] {
        if (LearnScene* scene = self.get()) scene->CloseTrace();
    };
}

void LearnScene::CloseTrace() {
    if (GameObject* go = _traceObj.get()) GameObject::Destroy(go);
    // Cleared at once, so that the pencil can open a new round straight after this one.
    _traceObj.reset();
}

TraceRound* LearnScene::traceRound() const {
    GameObject* go = _traceObj.get();
    return go ? go->GetComponent<TraceRound>() : nullptr;
}

// ---- helpers ------------------------------------------------------------------------------

Alphabet* LearnScene::tile() const {
    // Looked up afresh on each call instead of keeping a pointer; the result is null before the
    // tile is made or once it is gone, and callers have to test for that.
    GameObject* go = _alphabetObj.get();
    return go ? go->GetComponent<Alphabet>() : nullptr;
}

WordCell* LearnScene::wordCell() const {
    GameObject* go = _wordObj.get();
    return go ? go->GetComponent<WordCell>() : nullptr;
}

GameObject* LearnScene::WritePanel() const {
    // The panel has no field of its own: it is the parent of the writing anchor, so moving
    // writePos to another parent in the layout would change what gets shown and hidden.
    GameObject* anchor = writePos.get();
    return anchor ? anchor->parent() : nullptr;
}

GameObject* LearnScene::TonePanel() const {
    // Found through the anchor of the tone cells, in the same way as the writing panel.
    GameObject* anchor = pitchPos.get();
    return anchor ? anchor->parent() : nullptr;
}

// Turns an object's world position into the coordinates of the scene's root, in which the star
// moves. For a null object the answer is the root's origin, so the star still has a start and an
// end.
Vector2 LearnScene::RootLocal(GameObject* go) const {
    if (!go) return {0, 0};
    Vector2 local{0, 0};
    gameObject()->transform()->WorldToLocal(go->transform()->position().xy(), local);
    return local;
}
