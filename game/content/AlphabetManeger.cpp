// The catalogue: content loading, lookups, copies, random picks, sound names and the picture
// pool.
#include "game/content/AlphabetManeger.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/ContentLoader.h"

using GameDefine::LetterType;

engine::Ref<AlphabetManeger> AlphabetManeger::Instance;

namespace {

constexpr const char* kLetterFolder = "letterJson";
constexpr const char* kWordFolder = "wordJson";

// The last letter of each type, in learning order.
constexpr std::pair<int, LetterType> kTypeEnds[] = {
    {36, LetterType::单韵母},   {23, LetterType::声母},     {49, LetterType::复韵母},
    {55, LetterType::前鼻韵母}, {64, LetterType::后鼻韵母}, {86, LetterType::整体认读音节},
};

// The files of one content folder, named as "<folder>/<resource>" for fault messages.
std::vector<ContentFile> ReadFolder(const char* folder) {
    std::vector<ContentFile> files;
    for (auto& res : engine::Resources::LoadAllText(folder)) {
        files.push_back({std::string(folder) + "/" + res.name, std::move(res.text)});
    }
    return files;
}

void LogLine(const std::string& line) {
    engine::Log::Info("catalogue: " + line);
}

// The files of the last check that passed and what they parsed to, so that the catalogue
// opened next from the same files takes the records without parsing them again.
struct CheckedContent {
    std::vector<ContentFile> letterFiles;
    std::vector<ContentFile> wordFiles;
    ContentSet set;
};
std::optional<CheckedContent>& LastCheck() {
    static std::optional<CheckedContent> last;
    return last;
}

bool SameFiles(const std::vector<ContentFile>& a, const std::vector<ContentFile>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ContentFile& x, const ContentFile& y) {
                          return x.name == y.name && x.text == y.text;
                      });
}

}  // namespace

std::optional<std::string> AlphabetManeger::CheckContent() {
    LastCheck().reset();
    auto letterFiles = ReadFolder(kLetterFolder);
    auto wordFiles = ReadFolder(kWordFolder);
    auto loaded = ::LoadContent(letterFiles, wordFiles);
    if (auto* error = std::get_if<ContentError>(&loaded)) return error->Message();
    LastCheck() = CheckedContent{std::move(letterFiles), std::move(wordFiles),
                                 std::move(std::get<ContentSet>(loaded))};
    return std::nullopt;
}

void AlphabetManeger::Start() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    Instance = this;
    LoadCatalogue();
}

void AlphabetManeger::OnDisable() {
    _quitGame = true;
}

void AlphabetManeger::LoadCatalogue() {
    auto letterFiles = ReadFolder(kLetterFolder);
    auto wordFiles = ReadFolder(kWordFolder);
    // The files as the check just read them: every one parsed, and the records are taken
    // from that parse (once; a later catalogue parses again).
    std::optional<CheckedContent> checked;
    checked.swap(LastCheck());
    if (checked && !(SameFiles(checked->letterFiles, letterFiles) &&
                     SameFiles(checked->wordFiles, wordFiles))) {
        checked.reset();
    }

    // Letters: every file that parses; a faulty one is reported and left out.
    std::vector<LetterPtr> letters;
    if (checked) {
        for (auto& [name, letter] : checked->set.letters) {
            letters.push_back(std::make_shared<Letter>(std::move(letter)));
        }
    } else {
        for (auto& file : letterFiles) {
            auto parsed = ParseLetter(file.name, file.text);
            if (auto* error = std::get_if<ContentError>(&parsed)) {
                engine::Log::Info(error->Message());
                continue;
            }
            letters.push_back(std::make_shared<Letter>(std::move(std::get<Letter>(parsed))));
        }
    }
    // Stable, so of two files with one id the later file wins, as it replaces the earlier.
    std::stable_sort(letters.begin(), letters.end(),
                     [](const LetterPtr& a, const LetterPtr& b) { return a->id < b->id; });
    for (auto& letter : letters) {
        letter->pitch = 0;
        // ParseLetter admits only the six types.
        if (LetterMap* dic = MutableLetterDic(letter->letterType)) {
            dic->InsertOrAssign(letter->id, letter);
        }
    }

    // Words, in the order the resource system lists them, filed under their first letter.
    auto fileWord = [this](WordPtr word) {
        // ParseWord guarantees at least one entry, each a decimal id.
        auto first = ParseDecimalId(word->letter.front());
        if (first) allWord[*first].push_back(std::move(word));
    };
    if (checked) {
        for (auto& [name, word] : checked->set.words) {
            fileWord(std::make_shared<Word>(std::move(word)));
        }
    } else {
        for (auto& file : wordFiles) {
            auto parsed = ParseWord(file.name, file.text);
            if (auto* error = std::get_if<ContentError>(&parsed)) {
                engine::Log::Info(error->Message());
                continue;
            }
            fileWord(std::make_shared<Word>(std::move(std::get<Word>(parsed))));
        }
    }

    letterTypeEndFlag.clear();
    for (auto& [id, type] : kTypeEnds) letterTypeEndFlag.InsertOrAssign(id, type);
}

AlphabetManeger::LetterMap* AlphabetManeger::MutableLetterDic(LetterType type) {
    return const_cast<LetterMap*>(GetLetterDic(type));
}

const AlphabetManeger::LetterMap* AlphabetManeger::GetLetterDic(LetterType type) const {
    switch (type) {
        case LetterType::声母:
            return &letterDic_1;
        case LetterType::单韵母:
            return &letterDic_2;
        case LetterType::复韵母:
            return &letterDic_3;
        case LetterType::前鼻韵母:
            return &letterDic_4;
        case LetterType::后鼻韵母:
            return &letterDic_5;
        case LetterType::整体认读音节:
            return &letterDic_6;
    }
    return nullptr;
}

LetterPtr AlphabetManeger::GetLetter(LetterType type, int id) const {
    const LetterMap* dic = GetLetterDic(type);
    const LetterPtr* found = dic ? dic->Find(id) : nullptr;
    if (!found) {
        LogLine("no letter " + std::to_string(id) + " of type " +
                std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    return CloneLetter(**found);
}

LetterPtr AlphabetManeger::GetLetter(int id) const {
    for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
        if (const LetterPtr* found = GetLetterDic(static_cast<LetterType>(t))->Find(id)) {
            return CloneLetter(**found);
        }
    }
    LogLine("no letter " + std::to_string(id));
    return nullptr;
}

LetterPtr AlphabetManeger::GetTypeRandom(LetterType type) const {
    const LetterMap* dic = GetLetterDic(type);
    if (!dic || dic->empty()) {
        LogLine("no letters of type " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    int first = GetAllTypeFirstID(type);
    int n = static_cast<int>(dic->size());
    int id = engine::Random::Range(first, first + n);
    // The ids of a type are consecutive, so the drawn id stands at position id - first.
    return CloneLetter(*dic->At(static_cast<size_t>(id - first)).second);
}

int AlphabetManeger::GetAllTypeFirstID(LetterType type) const {
    const LetterMap* dic = GetLetterDic(type);
    if (!dic || dic->empty()) return 0;
    return dic->begin()->first;
}

LetterPtr AlphabetManeger::CloneLetter(const Letter& letter) {
    auto copy = std::make_shared<Letter>();
    copy->letterType = letter.letterType;
    copy->id = letter.id;
    copy->letter = letter.letter;
    copy->sprite = letter.sprite;
    copy->pitch = letter.pitch;
    copy->pitchPos = letter.pitchPos;
    copy->audio = letter.audio;
    copy->offsetIndex = letter.offsetIndex;
    copy->offsetPos = letter.offsetPos;
    return copy;
}

WordPtr AlphabetManeger::CloneWord(const Word& word) {
    auto copy = std::make_shared<Word>();
    copy->id = word.id;
    copy->letter = word.letter;
    copy->pitch = word.pitch;
    copy->word = word.word;
    copy->audio = word.audio;
    return copy;
}

WordPtr AlphabetManeger::GetRandomWord(int letterId) const {
    const std::vector<WordPtr>* list = allWord.Find(letterId);
    if (!list || list->empty()) {
        LogLine("no words for letter " + std::to_string(letterId));
        return nullptr;
    }
    int k = engine::Random::Range(0, static_cast<int>(list->size()));
    return CloneWord(*(*list)[static_cast<size_t>(k)]);
}

WordPtr AlphabetManeger::GetRandomWordForAll() const {
    if (allWord.empty()) {
        LogLine("no words");
        return nullptr;
    }
    int k = engine::Random::Range(0, static_cast<int>(allWord.size()));
    const auto& list = allWord.At(static_cast<size_t>(k)).second;
    int w = engine::Random::Range(0, static_cast<int>(list.size()));
    return CloneWord(*list[static_cast<size_t>(w)]);
}

std::string AlphabetManeger::GetLetterAudio(const Letter& letter) {
    return std::to_string(letter.id) + "-" + std::to_string(letter.pitch);
}

std::string AlphabetManeger::GetWordAudio(const Word& word) {
    return word.audio;
}

engine::GameObject* AlphabetManeger::GetLetterImg(int index) {
    auto& queue = letterImgDic[index];
    // Pictures destroyed since they were parked read as null and are dropped.
    while (!queue.empty()) {
        engine::Ref<engine::GameObject> front = queue.front();
        queue.pop_front();
        if (engine::GameObject* picture = front.get(); picture && !picture->destroyed()) {
            return picture;
        }
    }
    return engine::Resources::Instantiate("letter/" + std::to_string(index), nullptr);
}

void AlphabetManeger::RecoveryLetter(int index, engine::GameObject* letter) {
    if (_quitGame) return;
    if (!letter || letter->destroyed()) return;
    auto& queue = letterImgDic[index];
    // A picture given back twice must not be handed out twice.
    if (std::find(queue.begin(), queue.end(), engine::Ref<engine::GameObject>(letter)) !=
        queue.end()) {
        return;
    }
    letter->SetParent(gameObject(), false);
    letter->transform()->SetLocalPosition(outPos);
    letter->transform()->SetLocalScale(zeroSize);
    engine::ui::SetImagesColor(letter, _defaultColor, false);
    queue.push_back(engine::Ref<engine::GameObject>(letter));
}
