// The root of the saved progress: nine slots and the exam reports.
#pragma once

#include <vector>

#include "game/save/BaseData.h"
#include "game/save/ExamReportData.h"

class AllGameData {
  public:
    AllGameData() = default;
    // Copies and moves carry the slots and the reports; the slot list is rebuilt for the
    // new object when the source had one.
    AllGameData(const AllGameData& other);
    AllGameData(AllGameData&& other) noexcept;
    AllGameData& operator=(const AllGameData& other);
    AllGameData& operator=(AllGameData&& other) noexcept;
    ~AllGameData() = default;

    // Fills the slot list with the nine slots in their fixed order. Must be called before
    // Save or GetData.
    void AddAllData();
    // SaveData on every slot of the list, in order.
    void Save();
    // SetData on every slot of the list, in order. False when a slot could not be
    // restored; failedSlot (when given) then gets its index in the list.
    bool GetData(int* failedSlot = nullptr);

    const std::vector<BaseData*>& AllData() const { return _AllData; }

    BaseData PetName;
    BaseData PetExp;
    BaseData StarNum;
    BaseData AlphabetLearn;
    BaseData AlphabetLearnType;
    BaseData LastLearnLetter;
    BaseData ExamReport;
    BaseData GameData;
    BaseData LetterSprite;
    std::vector<ExamReportData> ReportList;  // oldest first

    // The slot names, in the order of the slot list and of the document.
    static constexpr const char* kSlotNames[] = {
        "PetName",         "PetExp",     "StarNum",  "AlphabetLearn", "AlphabetLearnType",
        "LastLearnLetter", "ExamReport", "GameData", "LetterSprite"};
    static constexpr int kSlotCount = 9;
    // The slot at position i of the fixed order (0 to 8), whether or not AddAllData ran.
    BaseData& Slot(int i);
    const BaseData& Slot(int i) const;

  private:
    std::vector<BaseData*> _AllData;
};
