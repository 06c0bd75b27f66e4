// The catalogue's tile and word-cell factory: instances of "alphabet", "wordcell" and
// "wordcell2", placed under a parent and given their letter or word.
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/content/AlphabetManeger.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/WordCell.h"

namespace {

// An instance of the template under parent at (0, 0, 0) and the given scale, with its widget;
// null (and a log line) when the template or its widget is missing.
template <typename Widget>
Widget* Make(const char* path, engine::GameObject* parent, float scale) {
    engine::GameObject* go = engine::Resources::Instantiate(path, parent);
    if (!go) return nullptr;
    auto* widget = go->GetComponent<Widget>();
    if (!widget) {
        engine::Log::Info(std::string("catalogue: template \"") + path + "\" has no widget");
        return nullptr;
    }
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalScale({scale, scale, scale});
    return widget;
}

}  // namespace

Alphabet* AlphabetManeger::GetAlphabet() {
    engine::GameObject* go = engine::Resources::Instantiate("alphabet", gameObject());
    return go ? go->GetComponent<Alphabet>() : nullptr;
}

Alphabet* AlphabetManeger::GetAlphabet(engine::GameObject* parent, const LetterPtr& letter,
                                       bool canClick, float size, LetterCallback call) {
    Alphabet* tile = Make<Alphabet>("alphabet", parent, size);
    if (!tile) return nullptr;
    tile->SetLetter(letter, canClick);
    tile->SetCall(std::move(call));
    return tile;
}

WordCell* AlphabetManeger::GetRandomWord(const WordPtr& word, engine::GameObject* parent,
                                         bool clickable) {
    WordCell* cell = Make<WordCell>("wordcell", parent, 4);
    if (cell) cell->SetWord(word, clickable);
    return cell;
}

WordCell* AlphabetManeger::GetRandomWord(int letterId, engine::GameObject* parent, bool clickable) {
    return GetRandomWord(GetRandomWord(letterId), parent, clickable);
}

WordCell* AlphabetManeger::GetWord(const WordPtr& word, engine::GameObject* parent,
                                   bool clickable) {
    WordCell* cell = Make<WordCell>("wordcell", parent, 3);
    if (cell) cell->SetWord(word, clickable);
    return cell;
}

WordCell* AlphabetManeger::GetWordPinyin(const WordPtr& word, engine::GameObject* parent,
                                         bool clickable) {
    WordCell* cell = Make<WordCell>("wordcell2", parent, 1);
    if (cell) cell->SetWord(word, clickable);
    return cell;
}
