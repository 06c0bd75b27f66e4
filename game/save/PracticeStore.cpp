// Loading and saving the practice record under its settings key.
#include "game/save/PracticeStore.h"

#include <string>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/save/DataManager.h"

namespace practice {

using engine::PlayerPrefs;

// Keeps the practice record as one text in the settings. RecordOutcome and PayPracticeStar hold no
// copy between calls: each loads the book, changes it and passes it to SaveBook, which goes
// through the running DataManager or, without one, straight to PlayerPrefs. LoadBook can write
// too, as an unreadable text makes it save an empty book.
PracticeBook LoadBook() {
    PracticeBook book;
    if (!PlayerPrefs::HasKey(kStoreKey)) return book;
    const std::string text = PlayerPrefs::GetString(kStoreKey);
    std::string why;
    if (PracticeBook::FromJson(text, book, why)) return book;
    engine::Log::Info(std::string("practice: the stored record \"") + kStoreKey + "\" " + why +
                      "; it is kept as \"" + kAsideKey + "\" and practice starts afresh");
    // Copied aside before the key is deleted, so the text stays in the settings throughout.
    PlayerPrefs::SetString(kAsideKey, text);
    PlayerPrefs::DeleteKey(kStoreKey);
    SaveBook(PracticeBook());
    return PracticeBook();
}

void SaveBook(const PracticeBook& book) {
    if (DataManager* dm = DataManager::Instance.get()) {
        dm->SaveSide(kStoreKey, book.ToJson());
        return;
    }
    PlayerPrefs::SetString(kStoreKey, book.ToJson());
    if (!PlayerPrefs::Save()) engine::Log::Info("practice: the record could not be saved");
}

}  // namespace practice

namespace practice {

void RecordOutcome(ItemKey item, Outcome outcome) {
    PracticeBook book = LoadBook();
    book.Record(item, outcome, Today());
    SaveBook(book);
}

bool PayPracticeStar() {
    PracticeBook book = LoadBook();
    // A refused star returns here, with nothing paid or saved.
    if (!book.TakeStar(Today())) return false;
    if (DataManager* dm = DataManager::Instance.get()) dm->MainData.StarNum.ChangeValue(1);
    SaveBook(book);
    return true;
}

}  // namespace practice
