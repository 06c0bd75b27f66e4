// The word cell: pictures from the pool, the word's tone mark, reading and spelling.
#include "game/widgets/WordCell.h"

#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterPicture.h"

namespace lp = letter_picture;
using engine::GameObject;

namespace {

// The finals written with ü (ü, üe, ün) drop its dots after j, q, x and y, where no u can
// stand, and keep them after n and l (nǚ, lüè).
bool IsUmlautFinal(int id) {
    return id == 36 || id == 48 || id == 55;
}
bool DropsUmlautDots(int initialId) {
    return initialId == 12 || initialId == 13 || initialId == 14 || initialId == 22;
}
// How far a tone mark over ü is lifted, as on the letter tile.
constexpr float kRaiseOverUmlaut = 10.0f;
constexpr engine::Color kFirstLetterColor{1, 0, 0, 1};
constexpr engine::Color kLaterLetterColor{0, 0, 1, 1};

void LogLine(const std::string& line) {
    engine::Log::Info("word cell: " + line);
}

}  // namespace

void WordCell::Start() {
    // The flag keeps a second call from adding another listener, which would make one tap call
    // Click twice.
    if (_bound) return;
    if (auto* button = GetComponent<engine::Button>()) {
        // The listener holds a reference that is checked on each tap, not a bare pointer, so a tap
        // after the cell is gone does nothing.
        engine::Ref<WordCell> self(this);
        button->AddListener([self] {
            if (WordCell* cell = self.get()) cell->Click();
        });
        _bound = true;
    }
}

void WordCell::OnDestroy() {
    // Pooled pictures must go back before the cell goes, or the pool would lose them.
    Close();
}

// Rebuilds the cell for a new word: old pictures go back to the pool, each letter's pictures are
// taken and attached in order, then the tone mark is placed and everything is coloured. A null
// word leaves an empty cell.
void WordCell::SetWord(WordPtr word, bool b) {
    // This must come first, while the lists still tell which pictures the old word holds.
    Close();
    _pitchPos = 0;
    _bClick = b;
    _word = std::move(word);
    if (engine::Text* label = txt.get()) label->text = _word ? _word->word : std::string();
    ShowPicture();
    if (!_word) {
        LogLine("no word to show");
        return;
    }
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    int previousId = 0;
    for (const std::string& entry : _word->letter) {
        int id = 0;
        if (!lp::ParseNumber(entry, id)) {
            LogLine("word " + std::to_string(_word->id) + ": letter '" + entry +
                    "' is not a number");
            continue;
        }
        LetterPtr letter = catalogue ? catalogue->GetLetter(id) : nullptr;
        if (!letter) {
            LogLine("word " + std::to_string(_word->id) + ": no letter " + entry);
            continue;
        }
        letterList.push_back(letter);
        // The tone position is an index into imgList. An initial moves it past all its pictures,
        // and a final adds the place of the tone within itself: an initial of 2 pictures and a
        // final with pitchPos 1 give 2 + 1 = 3.
        _pitchPos += letter->letterType == GameDefine::LetterType::声母
                         ? static_cast<int>(letter->sprite.size())
                         : letter->pitchPos;
        // Marks where this letter's pictures begin, so that the dots are dropped from this letter
        // alone.
        size_t first = imgList.size();
        for (const std::string& pictureEntry : letter->sprite) {
            int n = 0;
            if (!lp::ParseNumber(pictureEntry, n)) {
                LogLine("letter " + std::to_string(id) + ": picture '" + pictureEntry +
                        "' is not a number");
                continue;
            }
            GameObject* picture = lp::Take(n);
            if (!picture) continue;
            lp::Attach(picture, letterTransform.get());
            // The two lists grow together: imgTypeList[i] is the number under which imgList[i]
            // must be given back.
            imgList.emplace_back(picture);
            imgTypeList.push_back(n);
        }
        // Final 36 after initial 12 loses its dots; as the first letter it keeps them, since
        // previousId is still 0. This runs before SetPitch, which reads the dots' alpha to decide
        // whether to raise the mark.
        if (IsUmlautFinal(id) && DropsUmlautDots(previousId)) {
            for (size_t k = first; k < imgList.size(); ++k) {
                if (imgTypeList[k] != lp::kUmlaut) continue;
                if (engine::Image* dots = lp::InnerMark(imgList[k].get())) dots->color.a = 0;
            }
        }
        previousId = id;
    }
    // The mark hangs on one of the pictures, so it can be placed only when all of them are
    // attached and _pitchPos is complete.
    SetPitch(_word->pitch);
    SetColor(_defaultColor);
}

void WordCell::SetPitch(int pitch) {
    // The old mark goes back under the old tone's number, so this must precede the change of
    // _pitch. Tone 3, for example, is picture 26 + 3 = 29.
    if (GameObject* mark = _pitchObj.get()) lp::GiveBack(lp::kToneBase + _pitch, mark);
    _pitchObj.reset();
    _pitch = pitch;
    // Tone 0 has no mark: picture 26 is the glyph w, not a tone mark.
    if (pitch < 1 || pitch > 4) {
        if (pitch != 0) LogLine("no tone " + std::to_string(pitch));
        return;
    }
    // Without this test, a word whose letters were skipped could index past the list. With 3
    // pictures, positions 0 to 2 are valid.
    if (_pitchPos < 0 || _pitchPos >= static_cast<int>(imgList.size())) {
        LogLine("word " + std::to_string(_word ? _word->id : 0) + ": tone position " +
                std::to_string(_pitchPos) + " is past its pictures");
        return;
    }
    GameObject* carrier = imgList[static_cast<size_t>(_pitchPos)].get();
    if (!carrier) return;
    GameObject* mark = lp::Take(lp::kToneBase + pitch);
    if (!mark) return;
    lp::Attach(mark, carrier);
    _pitchObj = mark;
    int carrierNumber = imgTypeList[static_cast<size_t>(_pitchPos)];
    if (carrierNumber == lp::kDotted) {
        // The dot gives way to the tone mark; it is made transparent and not removed, so the
        // picture stays whole for the pool.
        if (engine::Image* dot = lp::InnerMark(carrier)) dot->color.a = 0;
    } else if (carrierNumber == lp::kUmlaut) {
        // The marks are drawn to clear the dots of ü only when raised: lift the whole mark
        // picture, whose place the pool resets, so the mark can still be pooled. A ü that
        // dropped its dots takes the mark as u does.
        engine::Image* dots = lp::InnerMark(carrier);
        if (!dots || dots->color.a > 0)
            mark->transform()->SetLocalPosition({0, kRaiseOverUmlaut, 0});
    }
}

// Returns the pictures and the mark to the pool and empties the lists. A second call finds nothing
// to return, so SetWord and OnDestroy can both call it freely. It relies on _pitch still being the
// tone of the mark on show.
void WordCell::Close() {
    for (size_t i = 0; i < imgList.size(); ++i) {
        if (GameObject* picture = imgList[i].get()) lp::GiveBack(imgTypeList[i], picture);
    }
    if (GameObject* mark = _pitchObj.get()) lp::GiveBack(lp::kToneBase + _pitch, mark);
    _pitchObj.reset();
    imgList.clear();
    imgTypeList.clear();
    letterList.clear();
}

void WordCell::Click() {
    // Taps during a reading are ignored, so two chains of sounds cannot run from taps at once.
    if (!_bClick || _playing) return;
    if (!_clickPinyin) {
        PlaySound();
        return;
    }
    // Tells the end of PlaySound to undo the colours that the spelling is about to put on the
    // letters.
    _needSetOriginColor = true;
    PlayLetter(0);
}

// Starts the spelled reading from code, without asking _bClick or _clickPinyin.
void WordCell::PlayPinyin() {
    _needSetOriginColor = true;
    PlayLetter(0);
}

// Reads one letter and passes itself on as the callback for the next. With two letters it runs for
// 0 and 1, and the call with 2 finds the list at its end and plays the whole word. A word without
// letters goes straight to its own sound.
void WordCell::PlayLetter(int index) {
    if (index < 0) index = 0;
    if (index >= static_cast<int>(letterList.size())) {
        _playing = false;
        PlaySound();
        return;
    }
    LightLetter(index);
    const LetterPtr& letter = letterList[static_cast<size_t>(index)];
    // An initial is read short and light, as it is joined to the final; a final in the
    // word's tone.
    _playing = true;
    // Initial 12 gives "spell/12"; final 36 in a word of tone 2 gives "36-2". Tone 1 stands in
    // when there is no word.
    std::string name =
        letter->letterType == GameDefine::LetterType::声母
            ? "spell/" + std::to_string(letter->id)
            : std::to_string(letter->id) + "-" + std::to_string(_word ? _word->pitch : 1);
    engine::Ref<WordCell> self(this);
    auto next = [self, index] {
        if (WordCell* cell = self.get()) cell->PlayLetter(index + 1);
    };
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(name, false, next);
    } else {
        LogLine("no sound service for " + name);
        // Without a sound service the chain still moves on, so the reading reaches its end and the
        // cell accepts taps again.
        Invoke(0, next);
    }
}

// _imgIndex is a running position in imgList, so letters must be lit in order from 0. If the first
// has 2 pictures and the second 1, the first call colours 0 and 1 in red and the second colours 2
// in blue.
void WordCell::LightLetter(int index) {
    engine::Color c = kLaterLetterColor;
    if (index <= 0) {
        c = kFirstLetterColor;
        _imgIndex = 0;
    }
    int count = static_cast<int>(letterList[static_cast<size_t>(index)]->sprite.size());
    for (int k = 0; k < count; ++k) {
        size_t at = static_cast<size_t>(_imgIndex + k);
        // A letter may list more pictures than were attached, so the loop stops at the end of the
        // list.
        if (at >= imgList.size()) break;
        engine::ui::SetImagesColor(imgList[at].get(), c, true);
    }
    _imgIndex += count;
}

void WordCell::PlaySound() {
    _playing = true;
    engine::Ref<WordCell> self(this);
    auto done = [self] {
        WordCell* cell = self.get();
        if (!cell) return;
        // Cleared before _letterCall runs, so the callback may start the next reading with a click
        // that is not ignored.
        cell->_playing = false;
        // A plain click never lit the letters, so it leaves their colours alone.
        if (cell->_needSetOriginColor) {
            cell->_needSetOriginColor = false;
            cell->SetColor(cell->_originColor);
        }
        if (cell->_letterCall) cell->_letterCall(cell->_word);
    };
    std::string name = _word ? _word->audio : std::string();
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(name, false, done);
    } else {
        LogLine("no sound service for " + name);
        Invoke(0, done);
    }
}

void WordCell::SetColor(engine::Color c) {
    // One call covers the pictures and the tone mark, which all hang below the cell's object.
    engine::ui::SetImagesColor(gameObject(), c, true, gameObject());
    // The picture keeps its own colours.
    if (engine::Image* img = picture.get()) img->color = engine::Color::White();
}

bool WordCell::showsPicture() const {
    engine::Image* img = picture.get();
    return img && img->sprite && img->gameObject()->activeSelf();
}

void WordCell::ShowPicture() {
    engine::Image* img = picture.get();
    engine::Transform* text = txt ? txt->transform() : nullptr;
    engine::Transform* letters = letterTransform ? letterTransform->transform() : nullptr;
    // The resting places are noted once, before the first shift. Reading them again on a later
    // word would add the shifts up: 30, then 60.
    if (!_haveHome) {
        if (text) _txtHome = text->anchoredPosition();
        if (letters) _lettersHome = letters->anchoredPosition();
        _haveHome = true;
    }
    // A word has a picture when the art holds one for its id; most words have none.
    engine::SpritePtr sprite;
    if (img && _word) {
        const std::string path = "ui/word/" + std::to_string(_word->id);
        int w = 0, h = 0;
        // The file is looked for first, so LoadSprite is asked only for words that have art. The
        // width and height are not needed.
        if (engine::Resources::PngSize(engine::Resources::Root() / (path + ".png"), w, h)) {
            sprite = engine::Resources::LoadSprite(path);
        }
    }
    if (img) {
        img->sprite = sprite;
        img->color = engine::Color::White();
        img->gameObject()->SetActive(sprite != nullptr);
    }
    // The shift is added to the resting place and not to the current one, so a word without a
    // picture brings the text and pinyin back.
    const engine::Vector2 shift{sprite ? pictureShift : 0.0f, 0};
    if (text) text->SetAnchoredPosition(_txtHome + shift);
    if (letters) letters->SetAnchoredPosition(_lettersHome + shift);
}

void WordCell::SetTxtColor(engine::Color c) {
    if (engine::Text* label = txt.get()) label->color = c;
}

void WordCell::ShowTxt(float a) {
    if (engine::Text* label = txt.get()) label->color.a = a;
}

// The position counts pictures, not letters: after a first letter of 2 pictures, the second letter
// begins at 2. Positions outside the word are ignored.
void WordCell::SetPosColor(engine::Color c, int pos) {
    if (pos < 0 || pos >= static_cast<int>(imgList.size())) return;
    GameObject* picture = imgList[static_cast<size_t>(pos)].get();
    if (engine::Image* body = lp::Body(picture)) body->color = c;
    if (imgTypeList[static_cast<size_t>(pos)] == lp::kDotted) {
        if (engine::Image* dot = lp::InnerMark(picture)) dot->color = c;
    }
}

// Only the alpha changes, so a hidden picture comes back in the colour it had.
void WordCell::ShowPos(int pos, float a) {
    if (pos < 0 || pos >= static_cast<int>(imgList.size())) return;
    GameObject* picture = imgList[static_cast<size_t>(pos)].get();
    if (engine::Image* body = lp::Body(picture)) body->color.a = a;
    if (imgTypeList[static_cast<size_t>(pos)] == lp::kDotted) {
        if (engine::Image* dot = lp::InnerMark(picture)) dot->color.a = a;
    }
}

// Nothing happens when the word shows no tone mark. The colour is not remembered, so a later
// SetPitch brings a mark without it.
void WordCell::SetPitchColor(engine::Color c) {
    if (engine::Image* img = lp::MarkImage(_pitchObj.get())) img->color = c;
}

void WordCell::ShowPitch(float a) {
    if (engine::Image* img = lp::MarkImage(_pitchObj.get())) img->color.a = a;
}

void WordCell::SetAlphabetSize(engine::Vector3 scale) {
    // This replaces the glyph scale set by the template and does not multiply it. The tone mark
    // scales too, as it hangs on one of the pictures in this box.
    if (GameObject* box = letterTransform.get()) box->transform()->SetLocalScale(scale);
}
