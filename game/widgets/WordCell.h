// The word cell: an example word's characters and its pinyin spelled from pooled glyph
// pictures with one tone mark; touched, it reads the word or spells it letter by letter (an
// initial by its short spelling sound "spell/{id}", a final in the word's tone, then the word).
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "game/content/Letter.h"

// The component of the templates "wordcell" and "wordcell2". The root's own image is the
// cell's background and is never recoloured.
class WordCell : public engine::Component {
  public:
    using WordCallback = std::function<void(const WordPtr&)>;

    // Set in the template: the characters, and the container the glyph pictures are
    // appended to (it lays them out side by side).
    engine::Ref<engine::Text> txt;
    engine::Ref<engine::GameObject> letterTransform;
    // Set in the template: the picture of the word's thing ("ui/word/{id}"), shown beside the
    // word when the word has one; while it shows, the characters and the pinyin stand
    // pictureShift further right.
    engine::Ref<engine::Image> picture;
    float pictureShift = 0;

    void Start() override;
    void OnDestroy() override;

    // Shows the word; b says whether touches are accepted.
    void SetWord(WordPtr word, bool b);
    void SetCall(WordCallback call) { _letterCall = std::move(call); }
    void CanClick(bool b) { _bClick = b; }
    // Touch mode: false reads the word, true spells it.
    void ClickPinyinType(bool pinyin) { _clickPinyin = pinyin; }

    // Spells from the first letter and turns grey again at the end, whatever the touch state.
    void PlayPinyin();
    // Reads the whole word.
    void PlaySound();
    // Lights and reads letter index, then the ones after it, then the word.
    void PlayLetter(int index);
    // The button's handler.
    void Click();
    const WordPtr& GetWord() const { return _word; }

    // Every image but the background: red, green and blue of c, own alpha kept.
    void SetColor(engine::Color c);
    void SetOriginColor() { SetColor(_originColor); }
    void SetTxtColor(engine::Color c);
    void ShowTxt(float a);
    // The letter body of picture pos of the word (and the inner mark of picture 4).
    void SetPosColor(engine::Color c, int pos);
    void ShowPos(int pos, float a);
    void SetPitchColor(engine::Color c);
    void ShowPitch(float a);
    void SetAlphabetSize(engine::Vector3 scale);
    // Gives the pictures and the mark back to the pool.
    void Close();

    // State as screens and tests read it.
    bool canClick() const { return _bClick; }
    bool playing() const { return _playing; }
    int pitch() const { return _pitch; }
    int pitchPos() const { return _pitchPos; }
    engine::GameObject* pitchObj() const { return _pitchObj.get(); }
    const std::vector<engine::Ref<engine::GameObject>>& pictures() const { return imgList; }
    const std::vector<int>& pictureNumbers() const { return imgTypeList; }
    const std::vector<LetterPtr>& letters() const { return letterList; }
    // Whether the word's picture shows.
    bool showsPicture() const;

  private:
    void SetPitch(int pitch);
    void LightLetter(int index);
    void ShowPicture();

    WordPtr _word;
    bool _bClick = false;
    bool _playing = false;
    std::vector<engine::Ref<engine::GameObject>> imgList;
    std::vector<int> imgTypeList;
    engine::Ref<engine::GameObject> _pitchObj;
    bool _clickPinyin = false;
    int _pitch = 1;
    int _pitchPos = 0;
    WordCallback _letterCall;
    engine::Color _defaultColor{0.24705882f, 0.24705882f, 0.24705882f, 1.0f};
    engine::Color _originColor{0.24705882f, 0.24705882f, 0.24705882f, 1.0f};
    std::vector<LetterPtr> letterList;
    bool _needSetOriginColor = false;
    int _imgIndex = 0;
    bool _bound = false;
    // Where the characters and the pinyin stand without a picture (read on first use).
    bool _haveHome = false;
    engine::Vector2 _txtHome, _lettersHome;
};
