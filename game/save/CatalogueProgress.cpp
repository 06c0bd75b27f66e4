// The learning progress rules of the catalogue: finished lessons, the open letter, finished
// types and the exam that stands between two types. State lives only in the save's slots
// AlphabetLearn, AlphabetLearnType, LastLearnLetter and LetterSprite.
#include <string>

#include "engine/Log.h"
#include "game/content/AlphabetManeger.h"
#include "game/save/DataManager.h"

using GameDefine::LetterType;

namespace {

// The live progress, or null (reported once) while no save store runs.
AllGameData* Progress() {
    static bool reported = false;
    if (!DataManager::Instance) {
        if (!reported) engine::Log::Info("progress: no save store; nothing read or recorded");
        reported = true;
        return nullptr;
    }
    // Points into the running store, so callers fetch it anew for each operation instead of
    // keeping it.
    return &DataManager::Instance->MainData;
}

// A stored text made safe for one log line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Without the unsigned cast, the bytes of UTF-8 text would be negative where char is
        // signed, and would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

}  // namespace

void AlphabetManeger::LearnLetter(const Letter& letter) {
    AllGameData* data = Progress();
    if (!data) return;
    // Runs on repeats too, before the early return below, and stores each picture name once.
    for (const std::string& picture : letter.sprite) {
        if (!data->LetterSprite.ListContains(picture)) data->LetterSprite.StringListAdd(picture);
    }
    std::string key = std::to_string(letter.id);
    if (data->AlphabetLearn.ListContains(key)) {
        // A repeat only adds to the count. Returning here keeps LastLearnLetter in place, so
        // replaying letter 3 after reaching 7 does not move the open letter back.
        data->AlphabetLearn.ChangeIntListValueByName(key, 1);
        return;
    }
    data->AlphabetLearn.AddKeyValue(key, 1);
    data->LastLearnLetter.SetIntValue(letter.id);
    // Only a letter that ends a type is found here. The type is stored with 0, which NeedToExam
    // reads as an exam still to be taken.
    if (const LetterType* type = letterTypeEndFlag.Find(letter.id)) {
        data->AlphabetLearnType.AddKeyValue(std::string(GameDefine::ToName(*type)), 0);
    }
}

int AlphabetManeger::JudgeLetterTime(const Letter& letter) {
    // Stays -1 when there is no store or no entry for the letter.
    int32_t times = -1;
    if (AllGameData* data = Progress()) {
        data->AlphabetLearn.GetIntListByName(std::to_string(letter.id), times);
    }
    if (times != -1) return times;
    // An unlearned letter gives 0 when it is the open one and -1 when it is still closed.
    return letter.id == StartLearnLetterId() ? 0 : -1;
}

int AlphabetManeger::StartLearnLetterId() {
    AllGameData* data = Progress();
    int last = data ? data->LastLearnLetter.DataInt() : 0;
    const LetterMap* dic = GetLetterDic(NotLearnType());
    // If the unfinished type held ids 1 to 6 and 4 was learned last, 5 is open. After 6 that type
    // is finished, the next type does not contain 6, and its first letter opens instead.
    if (last != 0 && dic && dic->Contains(last)) return last + 1;
    return GetFirstTypeLetter();
}

// Takes the first type, in the order of letterTypeEndFlag, that has no stored entry; an exam still
// to be taken does not hold it back.
LetterType AlphabetManeger::NotLearnType() {
    auto finished = FinishedTypes();
    for (auto& [id, type] : letterTypeEndFlag) {
        bool done = false;
        for (auto& [t, value] : finished) done = done || t == type;
        if (!done) return type;
    }
    // Reached when every type is finished, so the first-letter rules fall back to this type.
    return LetterType::单韵母;
}

int AlphabetManeger::GetFirstTypeLetter() {
    return GetAllTypeFirstID(NotLearnType());
}

bool AlphabetManeger::NeedToExam(const Letter& letter) {
    // The exam stands only before the first letter of the unfinished type; later letters of that
    // type never ask for it.
    if (letter.id != GetFirstTypeLetter()) return false;
    if (letter.letterType == LetterType::单韵母) return false;
    auto finished = FinishedTypes();
    // The type stored last decides, whatever the earlier ones hold. With nothing finished this is
    // 0, so the exam is needed.
    int lastValue = finished.empty() ? 0 : finished.back().second;
    return lastValue == 0;
}

std::vector<std::pair<LetterType, int>> AlphabetManeger::FinishedTypes() {
    std::vector<std::pair<LetterType, int>> finished;
    AllGameData* data = Progress();
    if (!data) return finished;
    std::vector<std::string> names = data->AlphabetLearnType.StringList();
    std::vector<int32_t> values = data->AlphabetLearnType.IntList();
    for (size_t i = 0; i < names.size(); ++i) {
        auto type = GameDefine::LetterTypeFromName(names[i]);
        if (!type) {
            // Stored progress from outside: report each strange key once and read past it.
            if (reportedTypeKeys_.insert(names[i]).second) {
                engine::Log::Info("progress: AlphabetLearnType key \"" + OneLine(names[i]) +
                                  "\" is not a letter type; skipped");
            }
            continue;
        }
        // The index still counts skipped names, so each type keeps its own integer. A name without
        // one reads as 0, an exam not yet taken.
        finished.emplace_back(*type, i < values.size() ? values[i] : 0);
    }
    return finished;
}
