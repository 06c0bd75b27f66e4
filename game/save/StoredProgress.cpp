// Reading a stored progress value into a record, and the bounds of what is read.
#include "game/save/StoredProgress.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "game/content/GameDefine.h"
#include "game/save/AESEncryption.h"
#include "game/save/SaveDocument.h"

namespace {

// Change counters stay far enough from the 32-bit end that counting on never overflows.
constexpr int32_t kMaxCounter = std::numeric_limits<int32_t>::max() / 2;
// These three are upper ends only; the lower end is given at each use: 1 for pet levels, 0 for
// lesson counts and grades.
constexpr int32_t kMaxPetLevel = 5;
constexpr int32_t kMaxLessons = 1'000'000;
constexpr int32_t kMaxGrade = 100;

// Holds v to [lo, hi]; true when it had to be changed.
bool Hold(int32_t& v, int32_t lo, int32_t hi) {
    const int32_t held = std::clamp(v, lo, hi);
    if (held == v) return false;
    v = held;
    return true;
}

// Holds every integer of a slot's saved pair list to [lo, hi].
bool HoldPairs(BaseData& slot, int32_t lo, int32_t hi) {
    bool changed = false;
    if (slot.arrayInt) {
        // The |= runs Hold on every value even after one has changed; a short-circuiting || would
        // leave the rest unheld. Levels 0, 3, 9 held to 1..5 become 1, 3, 5.
        for (int32_t& v : *slot.arrayInt) changed |= Hold(v, lo, hi);
    }
    return changed;
}

}  // namespace

std::string ClampReadProgress(AllGameData& data) {
    std::string changed;
    auto note = [&](bool did, const char* what) {
        if (!did) return;
        if (!changed.empty()) changed += ", ";
        changed += what;
    };
    bool counters = false;
    for (int i = 0; i < AllGameData::kSlotCount; ++i) {
        BaseData& slot = data.Slot(i);
        // A version of -3 becomes 0, and one of 2000000000 becomes 1073741823, half the int32_t
        // maximum.
        counters |= Hold(slot.version, 0, kMaxCounter);
        counters |= Hold(slot.version_int, 0, kMaxCounter);
    }
    note(Hold(data.StarNum.bi, 0, kMaxStars), "stars");
    note(HoldPairs(data.PetName, 1, kMaxPetLevel), "pet levels");
    if (data.PetName.bs && !data.PetName.bs->empty()) {
        // The chosen pet is one the app knows.
        if (!GameDefine::PetTypeFromName(*data.PetName.bs)) {
            // Only the name is emptied; the pet levels held above stay.
            data.PetName.bs = std::string();
            note(true, "chosen pet");
        }
    }
    note(HoldPairs(data.AlphabetLearn, 0, kMaxLessons), "lesson counts");
    const bool typeGrades = HoldPairs(data.AlphabetLearnType, 0, kMaxGrade);
    // Both grade slots are held before the || below, which would otherwise skip the second
    // whenever the first had changed.
    const bool examGrades = HoldPairs(data.ExamReport, 0, kMaxGrade);
    note(typeGrades || examGrades, "grades");
    // The upper end is the type's own maximum, so only a negative value is changed, to 0.
    note(Hold(data.LastLearnLetter.bi, 0, std::numeric_limits<int32_t>::max()), "last letter");
    bool reports = false;
    for (ExamReportData& r : data.ReportList) reports |= Hold(r.grade, 0, kMaxGrade);
    note(reports, "report grades");
    note(counters, "change counters");
    return changed;
}

// The first step that fails sets why and returns; document is then untouched, while out may
// already be partly filled.
bool DecodeStoredProgress(const std::string& stored, AllGameData& out, std::string& why,
                          std::string* document) {
    std::string failure;
    auto text = AESEncryption::Md5Decrypt(stored, &failure);
    if (!text) {
        why = failure;
        return false;
    }
    std::string error;
    if (!SaveDocument::Read(*text, out, error)) {
        why = "is unreadable: " + error;
        return false;
    }
    // Exactly 12000 reports still pass; 12001 are refused.
    if (out.ReportList.size() > kMaxStoredReports) {
        why = "holds " + std::to_string(out.ReportList.size()) + " exam reports, more than the " +
              std::to_string(kMaxStoredReports) + " the app takes";
        return false;
    }
    out.AddAllData();
    // The saved values are held before GetData runs, so that what it restores is already within
    // bounds.
    const std::string clamped = ClampReadProgress(out);
    int failedSlot = 0;
    if (!out.GetData(&failedSlot)) {
        why = std::string("cannot be restored: ") + AllGameData::kSlotNames[failedSlot] +
              " was changed but has no lists";
        return false;
    }
    if (!clamped.empty()) {
        engine::Log::Info("stored progress: values out of range were brought into range: " +
                          clamped);
    }
    // The text goes out as it was deciphered: a value held to its range above still has its old
    // number here.
    if (document) *document = std::move(*text);
    return true;
}
