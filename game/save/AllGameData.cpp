// The root progress record: its slot list, saving and restoring.
#include "game/save/AllGameData.h"

// Holds nine save slots that can be reached as members or through one fixed order, so that
// assigning, saving and restoring can loop over them. The slot list keeps raw pointers into its
// own object, so it is never copied: the target of a copy or move points a new list at its own
// slots, and only when the source had one. Save and GetData walk that list, so before AddAllData
// they touch no slot and GetData still returns true.
AllGameData::AllGameData(const AllGameData& other)
    : PetName(other.PetName),
      PetExp(other.PetExp),
      StarNum(other.StarNum),
      AlphabetLearn(other.AlphabetLearn),
      AlphabetLearnType(other.AlphabetLearnType),
      LastLearnLetter(other.LastLearnLetter),
      ExamReport(other.ExamReport),
      GameData(other.GameData),
      LetterSprite(other.LetterSprite),
      ReportList(other.ReportList) {
    if (!other._AllData.empty()) AddAllData();
}

// The source's list is not moved, because its pointers would make this object save and restore the
// source's slots.
AllGameData::AllGameData(AllGameData&& other) noexcept
    : PetName(std::move(other.PetName)),
      PetExp(std::move(other.PetExp)),
      StarNum(std::move(other.StarNum)),
      AlphabetLearn(std::move(other.AlphabetLearn)),
      AlphabetLearnType(std::move(other.AlphabetLearnType)),
      LastLearnLetter(std::move(other.LastLearnLetter)),
      ExamReport(std::move(other.ExamReport)),
      GameData(std::move(other.GameData)),
      LetterSprite(std::move(other.LetterSprite)),
      ReportList(std::move(other.ReportList)) {
    if (!other._AllData.empty()) AddAllData();
}

// Copying into a temporary first means that a copy that throws leaves this object unchanged.
AllGameData& AllGameData::operator=(const AllGameData& other) {
    if (this == &other) return *this;
    AllGameData copy(other);
    return *this = std::move(copy);
}

AllGameData& AllGameData::operator=(AllGameData&& other) noexcept {
    if (this == &other) return *this;
    // Assigning slot by slot keeps the handlers subscribed to this object's slots, and the slots'
    // addresses do not change.
    for (int i = 0; i < kSlotCount; ++i) Slot(i) = std::move(other.Slot(i));
    ReportList = std::move(other.ReportList);
    if (other._AllData.empty()) {
        _AllData.clear();
    } else {
        AddAllData();
    }
    return *this;
}

BaseData& AllGameData::Slot(int i) {
    // The cast to const picks the const overload; without it this would call itself forever.
    return const_cast<BaseData&>(static_cast<const AllGameData&>(*this).Slot(i));
}

const BaseData& AllGameData::Slot(int i) const {
    switch (i) {
        case 0:
            return PetName;
        case 1:
            return PetExp;
        case 2:
            return StarNum;
        case 3:
            return AlphabetLearn;
        case 4:
            return AlphabetLearnType;
        case 5:
            return LastLearnLetter;
        case 6:
            return ExamReport;
        case 7:
            return GameData;
        // Stands for position 8; callers keep i within 0 to 8.
        default:
            return LetterSprite;
    }
}

void AllGameData::AddAllData() {
    // Makes a repeated call harmless: the list holds nine pointers again, not eighteen.
    _AllData.clear();
    for (int i = 0; i < kSlotCount; ++i) _AllData.push_back(&Slot(i));
}

void AllGameData::Save() {
    for (BaseData* slot : _AllData) slot->SaveData();
}

bool AllGameData::GetData(int* failedSlot) {
    for (size_t i = 0; i < _AllData.size(); ++i) {
        if (!_AllData[i]->SetData()) {
            // The index matches kSlotNames, so 3 means AlphabetLearn. Slots before it are already
            // restored by now, and those after it are not tried.
            if (failedSlot) *failedSlot = static_cast<int>(i);
            return false;
        }
    }
    return true;
}
