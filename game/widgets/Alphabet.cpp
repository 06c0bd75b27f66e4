// The letter tile: pictures borrowed from the pool, tone mark, offsets, colours, touch and sound.
#include "game/widgets/Alphabet.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterPicture.h"

namespace lp = letter_picture;
using engine::GameObject;

namespace {

// Room left and right of the pictures when a letter is wider than the tile.
constexpr float kSidePadding = 20.0f;

void LogLine(const std::string& line) {
    engine::Log::Info("letter tile: " + line);
}

}  // namespace

// _bound keeps a second call from adding another listener, which would make one touch count twice.
// Without a button it stays false, so a later call can still bind.
void Alphabet::Start() {
    if (_bound) return;
    if (auto* button = GetComponent<engine::Button>()) {
        // The listener holds a Ref and checks it, as the button may outlive this component.
        engine::Ref<Alphabet> self(this);
        button->AddListener([self] {
            if (Alphabet* tile = self.get()) tile->Click();
        });
        _bound = true;
    }
}

void Alphabet::OnDestroy() {
    Close();
}

// The pictures go under the tile's first child; null when the tile has no children.
GameObject* Alphabet::container() const {
    GameObject* go = gameObject();
    return go && go->childCount() > 0 ? go->child(0) : nullptr;
}

// Turns a position in the letter into a picture number. 0 stands for no letter, a position out of
// range or an entry that is no number.
int Alphabet::NumberAt(int pos) const {
    if (!_letter || pos < 0 || pos >= static_cast<int>(_letter->sprite.size())) return 0;
    int n = 0;
    return lp::ParseNumber(_letter->sprite[static_cast<size_t>(pos)], n) ? n : 0;
}

GameObject* Alphabet::PictureAt(int pos) const {
    return GetLetterImg(NumberAt(pos));
}

GameObject* Alphabet::GetLetterImg(int number) const {
    const engine::Ref<GameObject>* found = imgDic.Find(number);
    return found ? found->get() : nullptr;
}

// Returns the old letter's pictures, takes the new ones and then applies tone, colour, offset and
// width in that order. A null letter leaves an empty tile at its base width.
void Alphabet::SetLetter(LetterPtr letter, bool canClick) {
    Close();
    _bClick = canClick;
    _letter = std::move(letter);
    if (!_letter) {
        LogLine("no letter to show");
        FitBackground();
        return;
    }
    GameObject* box = container();
    for (const std::string& entry : _letter->sprite) {
        int n = 0;
        if (!lp::ParseNumber(entry, n)) {
            LogLine("letter " + std::to_string(_letter->id) + ": picture '" + entry +
                    "' is not a number");
            continue;
        }
        // imgDic holds one picture per number, so a repeated number is shown once and both
        // positions lead to the same picture.
        if (imgDic.Contains(n)) {
            LogLine("letter " + std::to_string(_letter->id) + " repeats picture " +
                    std::to_string(n));
            continue;
        }
        GameObject* picture = lp::Take(n);
        if (!picture) continue;  // the pool has logged the missing template
        lp::Attach(picture, box);
        imgDic.InsertOrAssign(n, engine::Ref<GameObject>(picture));
    }
    // The pictures must be in imgDic by now, since SetPitch looks up the one that carries the
    // mark. Colouring follows, so that a mark just attached is there to be coloured too.
    SetPitch(_letter->pitch);
    SetColor(_defaultColor);
    SetOffset();
    FitBackground();
}

// Removes the tone mark, if there is one. A mark that was raised over its letter is discarded, so
// its changed position never reaches the pool; any other gets the default colour back and is
// returned.
void Alphabet::ReleaseMark() {
    GameObject* mark = _pitchObj.get();
    if (mark) {
        if (_destroyPitchObj) {
            lp::Discard(mark);
        } else {
            if (engine::Image* img = lp::MarkImage(mark)) img->color = _defaultColor;
            // _pitch must still be the tone the mark was taken with, because it names the pool
            // entry. SetPitch therefore calls this before it stores the new tone.
            lp::GiveBack(lp::kToneBase + _pitch, mark);
        }
    }
    _destroyPitchObj = false;
    _pitchObj.reset();
}

// Swaps the tone mark of the current letter. A letter of type 声母 or a tone outside 0 to 4 returns
// early and leaves the present mark alone.
void Alphabet::SetPitch(int pitch) {
    if (!_letter || _letter->letterType == GameDefine::LetterType::声母) return;
    if (pitch < 0 || pitch > 4) {
        LogLine("letter " + std::to_string(_letter->id) + ": no tone " + std::to_string(pitch));
        return;
    }
    int carrierNumber = NumberAt(_letter->pitchPos);
    GameObject* carrier = GetLetterImg(carrierNumber);
    ReleaseMark();
    if (pitch == 0) {
        _pitch = 1;  // a letter shown without a tone is heard in tone 1
        if (carrierNumber == lp::kDotted) {
            // Shows the letter's own dot again, which an earlier tone may have hidden.
            if (engine::Image* dot = lp::InnerMark(carrier)) dot->color.a = 1;
        }
        return;
    }
    // Stored before the carrier is checked: even when no mark can be shown, the letter is heard in
    // this tone.
    _pitch = pitch;
    if (!carrier) {
        LogLine("letter " + std::to_string(_letter->id) + ": no picture carries the tone");
        return;
    }
    GameObject* mark = lp::Take(lp::kToneBase + pitch);
    if (!mark) return;
    lp::Attach(mark, carrier);
    _pitchObj = mark;
    if (carrierNumber == lp::kUmlaut) {
        _destroyPitchObj = true;
        if (engine::Image* img = lp::MarkImage(mark)) {
            engine::Transform* t = img->transform();
            engine::Vector3 p = t->localPosition();
            t->SetLocalPosition({p.x, p.y + kRaiseOverUmlaut, p.z});
        }
    } else if (carrierNumber == lp::kDotted) {
        // The tone mark takes the place of the dot, so the dot is made transparent.
        if (engine::Image* dot = lp::InnerMark(carrier)) dot->color.a = 0;
    }
    // SetPitch can also be called after SetLetter has finished, so a new mark has to pick up the
    // letter's offset here.
    SetOffsetPitch();
}

// Moves the body of one picture up or down by offsetPos steps. The picture is remembered in
// _offsetObj, so that Close discards it instead of pooling it with a moved body.
void Alphabet::SetOffset() {
    if (_letter && _letter->offsetIndex != 0) {
        // offsetIndex counts from 1 and 0 means no offset, so an index of 2 moves the picture at
        // position 1.
        int pos = _letter->offsetIndex - 1;
        GameObject* picture = PictureAt(pos);
        if (!picture && pos >= static_cast<int>(_letter->sprite.size())) {
            LogLine("letter " + std::to_string(_letter->id) + ": offset glyph " +
                    std::to_string(_letter->offsetIndex) + " is past its pictures");
        }
        if (engine::Image* body = lp::Body(picture)) {
            _offsetObj = picture;
            // Placed from the body's resting place, so applying the offset again moves nothing.
            engine::Transform* t = body->transform();
            t->SetLocalPosition(
                {0, static_cast<float>(_letter->offsetPos) * kOffsetStep, t->localPosition().z});
        }
    }
    SetOffsetPitch();
}

void Alphabet::SetOffsetPitch() {
    GameObject* mark = _pitchObj.get();
    if (!_letter || !mark || _letter->offsetIndex == 0) return;
    int moved = NumberAt(_letter->offsetIndex - 1);
    // The mark follows only when the moved picture is the one that carries it. Numbers are
    // compared, so two positions with the same number count as one picture.
    if (moved == 0 || moved != NumberAt(_letter->pitchPos)) return;
    // The mark sits where SetPitch put it plus the offset: moved once, whichever came first.
    engine::Transform* t = mark->transform();
    t->SetLocalPosition(
        {0, static_cast<float>(_letter->offsetPos) * kOffsetStep, t->localPosition().z});
}

void Alphabet::SetColor(engine::Color c) {
    engine::ui::SetImagesColor(gameObject(), c, true, gameObject());
}

// Colours the picture at one position, including its inner mark if that number has one. Other
// pictures and the tone mark keep their colours.
void Alphabet::SetPosColor(engine::Color c, int pos) {
    if (!_letter || pos < 0 || pos >= static_cast<int>(_letter->sprite.size())) return;
    int n = NumberAt(pos);
    GameObject* picture = GetLetterImg(n);
    if (engine::Image* body = lp::Body(picture)) body->color = c;
    if (lp::HasInnerMark(n)) {
        if (engine::Image* inner = lp::InnerMark(picture)) inner->color = c;
    }
}

// Changes only the opacity and keeps the colour: 0 hides the picture at pos, 1 shows it fully.
void Alphabet::ShowPos(int pos, float a) {
    if (!_letter || pos < 0 || pos >= static_cast<int>(_letter->sprite.size())) return;
    int n = NumberAt(pos);
    GameObject* picture = GetLetterImg(n);
    if (engine::Image* body = lp::Body(picture)) body->color.a = a;
    if (lp::HasInnerMark(n)) {
        if (engine::Image* inner = lp::InnerMark(picture)) inner->color.a = a;
    }
}

void Alphabet::SetPitchColor(engine::Color c) {
    if (engine::Image* img = lp::MarkImage(_pitchObj.get())) img->color = c;
}

void Alphabet::ShowPitch(float a) {
    if (engine::Image* img = lp::MarkImage(_pitchObj.get())) img->color.a = a;
}

// Touches are ignored while a sound is playing, so quick taps do not stack sounds. The begin
// callback runs before the click sound and the letter sound.
void Alphabet::Click() {
    if (!_bClick || _playing) return;
    if (_letterBeginCall) _letterBeginCall(_letter, _pitch);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayClick();
    PlaySound();
}

// Plays the sound named by letter id and tone: id 12 in tone 3 is "12-3". Unlike Click it does not
// check _bClick or _playing, so code can call it at any time.
void Alphabet::PlaySound() {
    _playing = true;
    if (!_letter) {
        LogLine("nothing to play");
        _playing = false;
        return;
    }
    std::string name = std::to_string(_letter->id) + "-" + std::to_string(_pitch);
    // The tile may be destroyed before the sound ends; the Ref then yields null and the callback
    // does nothing.
    engine::Ref<Alphabet> self(this);
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) {
        // Without the sound service the letter ends at once, on the next frame as a sound
        // that failed to load would.
        LogLine("no sound service for " + name);
        Invoke(0, [self] {
            if (Alphabet* tile = self.get()) tile->EndOfSound();
        });
        return;
    }
    sound->PlayAudio(name, false, [self] {
        if (Alphabet* tile = self.get()) tile->EndOfSound();
    });
}

void Alphabet::EndOfSound() {
    // Cleared before the callback, so that the callback can start the next sound and have it count
    // as playing.
    _playing = false;
    // A copy: the callback may set another one (or none) while it runs.
    if (LetterCallback call = _letterCall) call(_letter, _pitch);
}

// Gives up everything SetLetter and SetPitch took, and does nothing on an empty tile, so it can
// run before each new letter and again on destruction.
void Alphabet::Close() {
    for (const auto& [n, ref] : imgDic) {
        GameObject* picture = ref.get();
        if (!picture) continue;
        if (picture == _offsetObj.get()) {
            lp::Discard(picture);  // its letter body was moved
        } else {
            lp::GiveBack(n, picture);
        }
    }
    ReleaseMark();
    imgDic.clear();
    _offsetObj.reset();
}

// Widens the tile when its pictures need more room than it had at first; the height stays as it
// is.
void Alphabet::FitBackground() {
    engine::Transform* t = transform();
    if (!t) return;
    // Measured once, while _baseWidth is still negative. Reading it each time would take an
    // already widened tile as the base, and it could never shrink back.
    if (_baseWidth < 0) _baseWidth = t->sizeDelta().x;
    float width = 0;
    for (const auto& [n, ref] : imgDic) {
        if (GameObject* picture = ref.get()) width += picture->transform()->sizeDelta().x;
    }
    // With a base of 200, pictures of 120 and 100 need 220 + 40 = 260; a following letter of 120
    // needs 160, so the tile returns to 200.
    t->SetSizeDelta({std::max(_baseWidth, width + 2 * kSidePadding), t->sizeDelta().y});
}
