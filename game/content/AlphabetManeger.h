// The letter and word catalogue service: content loading, lookups and copies, random picks,
// sound names, the letter picture pool, tile and word-cell factories, and the learning
// progress rules over the save.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "game/content/GameDefine.h"
#include "game/content/Letter.h"
#include "game/content/OrderedMap.h"

class Alphabet;
class WordCell;

class AlphabetManeger : public engine::Component {
  public:
    using LetterMap = OrderedMap<int, LetterPtr>;
    // Called by a tile when its letter's sound has ended: the letter and the tone played.
    using LetterCallback = std::function<void(const LetterPtr&, int)>;

    // The single catalogue; null until it starts and again once its object is gone.
    static engine::Ref<AlphabetManeger> Instance;

    // Letters of LetterType 0 to 5, by id, in ascending id order.
    LetterMap letterDic_1;  // 声母
    LetterMap letterDic_2;  // 单韵母
    LetterMap letterDic_3;  // 复韵母
    LetterMap letterDic_4;  // 前鼻韵母
    LetterMap letterDic_5;  // 后鼻韵母
    LetterMap letterDic_6;  // 整体认读音节
    // Idle letter pictures by picture number, oldest first.
    OrderedMap<int, std::deque<engine::Ref<engine::GameObject>>> letterImgDic;
    // The last letter of each type, in learning order.
    OrderedMap<int, GameDefine::LetterType> letterTypeEndFlag;
    // Every word, filed under the first letter of its spelling, in loading order.
    OrderedMap<int, std::vector<WordPtr>> allWord;
    // Where idle pictures are parked, and at what scale.
    engine::Vector3 outPos{-5000, -5000, 0};
    engine::Vector3 zeroSize{0, 0, 0};

    void Start() override;
    void OnDisable() override;

    // Loads and checks both content folders of the resource root; the one-line fault
    // message when anything is wrong. The app asks this before it opens a scene.
    static std::optional<std::string> CheckContent();

    // ---- lookups and copies -----------------------------------------------------------
    // The live map of a type, read only; null for a value outside the six types.
    const LetterMap* GetLetterDic(GameDefine::LetterType type) const;
    // Copies of a letter; null (and a log line) when the id is not in the catalogue.
    LetterPtr GetLetter(GameDefine::LetterType type, int id) const;
    LetterPtr GetLetter(int id) const;
    // A copy of a uniformly random letter of the type; null when the type has none.
    LetterPtr GetTypeRandom(GameDefine::LetterType type) const;
    // The smallest id of the type; 0 when it has no letters.
    int GetAllTypeFirstID(GameDefine::LetterType type) const;
    // New records with the same content; isAnswer and selectAnswer start at 0.
    static LetterPtr CloneLetter(const Letter& letter);
    static WordPtr CloneWord(const Word& word);
    // A copy of a random word filed under the letter; null when it has none.
    WordPtr GetRandomWord(int letterId) const;
    // A random filing letter, then a random word of it; null when there are no words.
    WordPtr GetRandomWordForAll() const;
    // The current lesson's example word (kept as given, not copied).
    void SetLearnWord(WordPtr word) { _learnWord = std::move(word); }
    const WordPtr& GetLearnWord() const { return _learnWord; }
    // Sound names: "<id>-<pitch>" for a letter, the word's own audio for a word.
    static std::string GetLetterAudio(const Letter& letter);
    static std::string GetWordAudio(const Word& word);

    // ---- tile and word-cell factory ---------------------------------------------------
    // A tile under the catalogue's own object, as the template made it.
    Alphabet* GetAlphabet();
    // A tile under parent at (0, 0, 0), scaled by size, showing letter; call may be empty.
    Alphabet* GetAlphabet(engine::GameObject* parent, const LetterPtr& letter, bool canClick,
                          float size, LetterCallback call);
    // Word cells under parent at (0, 0, 0): scale 4 ("wordcell"), for a given word or a random
    // word of a letter.
    WordCell* GetRandomWord(const WordPtr& word, engine::GameObject* parent, bool clickable);
    WordCell* GetRandomWord(int letterId, engine::GameObject* parent, bool clickable);
    // Scale 3 ("wordcell").
    WordCell* GetWord(const WordPtr& word, engine::GameObject* parent, bool clickable);
    // Scale 1 ("wordcell2").
    WordCell* GetWordPinyin(const WordPtr& word, engine::GameObject* parent, bool clickable);

    // ---- picture pool -------------------------------------------------------------------
    // A picture for a picture number: an idle one when the pool has one alive, else a new
    // instance of "letter/<index>" at the top level of the current scene (null when there is
    // no such template).
    engine::GameObject* GetLetterImg(int index);
    // Takes a picture back under the number it was obtained with; parks and recolours it.
    void RecoveryLetter(int index, engine::GameObject* letter);

    // ---- learning progress (kept in the save) -------------------------------------------
    // Records one finished lesson of the letter.
    void LearnLetter(const Letter& letter);
    // Finished lessons (1 or more), 0 for the open letter, -1 for a locked one.
    int JudgeLetterTime(const Letter& letter);
    // Whether the open letter waits for an exam of the type finished last.
    bool NeedToExam(const Letter& letter);
    // The id of the open letter.
    int StartLearnLetterId();
    // The first type, in learning order, not yet finished (单韵母 once all are).
    GameDefine::LetterType NotLearnType();
    // The smallest id of NotLearnType(); 0 when that type has no letters.
    int GetFirstTypeLetter();

    bool quitGame() const { return _quitGame; }

  private:
    void LoadCatalogue();
    LetterMap* MutableLetterDic(GameDefine::LetterType type);
    // Finished types from the save in the order finished, with their exam values; keys that
    // are not type names are skipped (and reported once each).
    std::vector<std::pair<GameDefine::LetterType, int>> FinishedTypes();

    bool _quitGame = false;
    engine::Color _defaultColor{0.24705882f, 0.24705882f, 0.24705882f, 1.0f};
    WordPtr _learnWord;
    std::set<std::string> reportedTypeKeys_;
};
