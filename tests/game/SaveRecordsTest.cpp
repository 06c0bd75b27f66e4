// Tests of the save slot: reads, change counters and event, saved copies, and the root record.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "game/save/AllGameData.h"
#include "game/save/BaseData.h"

namespace {

using Ints = std::vector<int32_t>;
using Strs = std::vector<std::string>;

// Records every value the slot's event delivered.
struct EventLog {
    // The handler captures this log's address and is not removed again, so a log must stay where
    // it was built and its slot must raise no event once the log is gone. The tests declare it as
    // a local after the slot, which keeps both rules.
    explicit EventLog(BaseData& slot) {
        slot.AddIntEvent([this](int32_t v) { values.push_back(v); });
    }
    Ints values;
};

// The integer overload adds its argument instead of replacing the value: 5, then 5 - 3 = 2. The
// event delivers the resulting total, so the log holds 5 and 2, not 5 and -3.
TEST(BaseDataTest, ChangeValueCountsBothCountersAndReportsTheNewValue) {
    BaseData slot;
    EventLog events(slot);
    slot.ChangeValue(5);
    EXPECT_EQ(slot.DataInt(), 5);
    EXPECT_EQ(slot.version, 1);
    EXPECT_EQ(slot.version_int, 1);
    slot.ChangeValue(-3);
    EXPECT_EQ(slot.DataInt(), 2);
    EXPECT_EQ(slot.version, 2);
    EXPECT_EQ(slot.version_int, 2);
    EXPECT_EQ(events.values, (Ints{5, 2}));
}

// List and string changes count in version but not in version_int, and DataInt depends on the
// latter. Here two such changes give version 2 while version_int stays 0.
TEST(BaseDataTest, IntegerReadsZeroUntilTheIntegerItselfChanged) {
    BaseData slot;
    slot.StringListAdd("a");
    slot.ChangeValue(std::string("dog"));
    EXPECT_EQ(slot.version, 2);
    EXPECT_EQ(slot.version_int, 0);
    EXPECT_EQ(slot.DataInt(), 0);

    // A restored integer does not count while version_int is 0, and is dropped by the read.
    slot.bi = 12;
    // The slot already has version 2, and SetData refuses a changed slot whose arrayInt is unset.
    // Empty lists let the restore succeed, so the checks below are about the integer alone.
    slot.arrayInt = Ints{};
    slot.arrayStr = Strs{};
    ASSERT_TRUE(slot.SetData());
    EXPECT_EQ(slot.DataInt(), 0);
    // Saving writes the integer as DataInt gives it, so bi goes from the assigned 12 to 0.
    slot.SaveData();
    EXPECT_EQ(slot.bi, 0);
    slot.ChangeValue(1);  // counts from 0, not from the dropped 12
    EXPECT_EQ(slot.DataInt(), 1);
}

// Sums are held at the limits instead of wrapping. INT32_MAX - 1 + 5 would pass the top by 4 and
// stays at INT32_MAX; INT32_MIN + 1 - 5 would pass the bottom by 4 and stays at INT32_MIN. A plain
// 32-bit signed addition would be undefined behaviour here.
TEST(BaseDataTest, ChangeValueStaysWithinThirtyTwoBits) {
    BaseData slot;
    slot.SetIntValue(INT32_MAX - 1);
    slot.ChangeValue(5);
    EXPECT_EQ(slot.DataInt(), INT32_MAX);
    slot.SetIntValue(INT32_MIN + 1);
    slot.ChangeValue(-5);
    EXPECT_EQ(slot.DataInt(), INT32_MIN);
}

// Each change operation on a prepared slot: the integer 7, pairs 24->1 and 25->2, and a
// third key "x" without an integer.
struct ChangeCase {
    const char* name;
    // Runs once, after the slot is prepared and the log attached, so the counters and the log show
    // the effect of this one call.
    std::function<void(BaseData&)> op;
    // True when the call adds one to version and raises the event once; the two go together.
    bool counted;
    // True when the call also adds one to version_int, which takes a change of the integer itself.
    bool intCounted;
    int32_t value;  // DataInt afterwards (and the event's value when counted)
    // Both lists are compared whole and in order, so a case also shows that the list it did not
    // aim at stayed as it was.
    Ints ints;
    Strs strs;
};

class BaseDataChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Preparation makes four changes: SetIntValue, two AddKeyValue calls and StringListAdd.
// AddKeyValue touches both lists but counts once. Only SetIntValue counts for the integer, so the
// counters start at 4 and 1, and a counted operation leaves version at 5.
TEST_P(BaseDataChangeTest, CountsRaisesAndChangesAsListed) {
    const ChangeCase& c = GetParam();
    BaseData slot;
    slot.SetIntValue(7);
    slot.AddKeyValue("24", 1);
    slot.AddKeyValue("25", 2);
    slot.StringListAdd("x");
    ASSERT_EQ(slot.version, 4);
    ASSERT_EQ(slot.version_int, 1);
    // Attached after the preparation, so the four events raised by it are not in the log.
    EventLog events(slot);

    c.op(slot);

    EXPECT_EQ(slot.version, c.counted ? 5 : 4);
    EXPECT_EQ(slot.version_int, c.intCounted ? 2 : 1);
    // The event carries the integer even when a list or the string changed: IntListAdd(5) delivers
    // 7, not 5. An operation that is not counted must deliver nothing.
    EXPECT_EQ(events.values, c.counted ? Ints{c.value} : Ints{});
    EXPECT_EQ(slot.DataInt(), c.value);
    EXPECT_EQ(slot.IntList(), c.ints);
    EXPECT_EQ(slot.StringList(), c.strs);
}

// Keys and integers are paired by position: "24" has 1 and "25" has 2, while "x" at index 2 has no
// integer.
const Ints kInts{1, 2};
const Strs kStrs{"24", "25", "x"};

// Removing an absent value still counts as a change, whereas an index outside the list or a key
// without an integer does not. AddKeyValue appends to each list even when the key exists, so
// adding "24" with 3 gives four keys and three integers. The last argument turns each case's name
// into the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Operations, BaseDataChangeTest,
    ::testing::Values(
        ChangeCase{"SetIntValue", [](BaseData& s) { s.SetIntValue(9); }, true, true, 9, kInts,
                   kStrs},
        ChangeCase{"ChangeValueInt", [](BaseData& s) { s.ChangeValue(3); }, true, true, 10, kInts,
                   kStrs},
        ChangeCase{"ChangeValueString", [](BaseData& s) { s.ChangeValue(std::string("cat")); },
                   true, false, 7, kInts, kStrs},
        ChangeCase{"IntListAdd", [](BaseData& s) { s.IntListAdd(5); }, true, false, 7,
                   Ints{1, 2, 5}, kStrs},
        ChangeCase{"IntListRemove", [](BaseData& s) { s.IntListRemove(2); }, true, false, 7,
                   Ints{1}, kStrs},
        ChangeCase{"IntListRemoveAbsent", [](BaseData& s) { s.IntListRemove(99); }, true, false, 7,
                   kInts, kStrs},
        ChangeCase{"IntListRemoveAt", [](BaseData& s) { s.IntListRemoveAt(0); }, true, false, 7,
                   Ints{2}, kStrs},
        ChangeCase{"IntListRemoveAtOutside", [](BaseData& s) { s.IntListRemoveAt(2); }, false,
                   false, 7, kInts, kStrs},
        ChangeCase{"IntListChangeIndex", [](BaseData& s) { s.IntListChangeIndex(1, 8); }, true,
                   false, 7, Ints{1, 8}, kStrs},
        ChangeCase{"IntListChangeIndexPastEnd", [](BaseData& s) { s.IntListChangeIndex(2, 8); },
                   false, false, 7, kInts, kStrs},
        ChangeCase{"IntListChangeIndexNegative", [](BaseData& s) { s.IntListChangeIndex(-1, 8); },
                   false, false, 7, kInts, kStrs},
        ChangeCase{"IntListClear", [](BaseData& s) { s.IntListClear(); }, true, false, 7, Ints{},
                   kStrs},
        ChangeCase{"StringListAdd", [](BaseData& s) { s.StringListAdd("24"); }, true, false, 7,
                   kInts, Strs{"24", "25", "x", "24"}},
        ChangeCase{"StringListRemove", [](BaseData& s) { s.StringListRemove("24"); }, true, false,
                   7, kInts, Strs{"25", "x"}},
        ChangeCase{"StringListRemoveAbsent", [](BaseData& s) { s.StringListRemove("no"); }, true,
                   false, 7, kInts, kStrs},
        ChangeCase{"StringListRemoveAt", [](BaseData& s) { s.StringListRemoveAt(2); }, true, false,
                   7, kInts, Strs{"24", "25"}},
        ChangeCase{"StringListRemoveAtOutside", [](BaseData& s) { s.StringListRemoveAt(-1); },
                   false, false, 7, kInts, kStrs},
        ChangeCase{"StringListClear", [](BaseData& s) { s.StringListClear(); }, true, false, 7,
                   kInts, Strs{}},
        ChangeCase{"AddKeyValueExistingKey", [](BaseData& s) { s.AddKeyValue("24", 3); }, true,
                   false, 7, Ints{1, 2, 3}, Strs{"24", "25", "x", "24"}},
        ChangeCase{"SetKeyValue", [](BaseData& s) { s.SetKeyValue("25", 9); }, true, false, 7,
                   Ints{1, 9}, kStrs},
        ChangeCase{"SetKeyValueNoKey", [](BaseData& s) { s.SetKeyValue("26", 9); }, false, false, 7,
                   kInts, kStrs},
        ChangeCase{"SetKeyValueKeyWithoutInteger", [](BaseData& s) { s.SetKeyValue("x", 9); },
                   false, false, 7, kInts, kStrs},
        ChangeCase{"ChangeIntListValueByName",
                   [](BaseData& s) { s.ChangeIntListValueByName("24", 4); }, true, false, 7,
                   Ints{5, 2}, kStrs},
        ChangeCase{"ChangeIntListValueByNameNoKey",
                   [](BaseData& s) { s.ChangeIntListValueByName("x", 4); }, false, false, 7, kInts,
                   kStrs},
        ChangeCase{"VersionChange", [](BaseData& s) { s.VersionChange(); }, true, false, 7, kInts,
                   kStrs}),
    [](const auto& info) { return std::string(info.param.name); });

// Lookups by key stop at the first match. SetKeyValue turns the first 1 into 6 and
// ChangeIntListValueByName adds 1 to make 7, while the second pair keeps its 1.
TEST(BaseDataTest, DuplicateKeysReadAndWriteTheFirstPair) {
    BaseData slot;
    slot.AddKeyValue("24", 1);
    slot.AddKeyValue("24", 1);
    EXPECT_EQ(slot.StringList(), (Strs{"24", "24"}));
    int32_t value = -1;
    slot.GetIntListByName("24", value);
    EXPECT_EQ(value, 1);
    slot.SetKeyValue("24", 6);
    slot.ChangeIntListValueByName("24", 1);
    EXPECT_EQ(slot.IntList(), (Ints{7, 1}));
    // Reset to a number no pair holds, so a read that wrote nothing would show up as -1 and not as
    // an earlier result.
    value = -1;
    slot.GetIntListByName("24", value);
    EXPECT_EQ(value, 7);
}

// The result comes back through the reference, so the caller's starting value acts as the default.
// "b" is found at index 1, but the integer list has one element, which counts as no integer just
// like a missing key.
TEST(BaseDataTest, GetIntListByNameLeavesTheCallersValueWhenThereIsNoInteger) {
    BaseData slot;
    slot.AddKeyValue("a", 3);
    slot.StringListAdd("b");  // a key without an integer beside it
    int32_t value = 42;
    slot.GetIntListByName("missing", value);
    EXPECT_EQ(value, 42);
    slot.GetIntListByName("b", value);
    EXPECT_EQ(value, 42);
}

TEST(BaseDataTest, SearchesFindTheFirstOccurrence) {
    BaseData slot;
    for (int32_t v : {4, 5, 4}) slot.IntListAdd(v);
    for (const char* s : {"p", "q", "q"}) slot.StringListAdd(s);
    EXPECT_TRUE(slot.ListContains(5));
    EXPECT_FALSE(slot.ListContains(6));
    EXPECT_TRUE(slot.ListContains(std::string("q")));
    // The string overload searches the string list alone: 4 is among the integers, yet "4" is not
    // found.
    EXPECT_FALSE(slot.ListContains(std::string("4")));
    EXPECT_EQ(slot.IntIndexOfList(4), 0);
    EXPECT_EQ(slot.IntIndexOfList(6), -1);
    EXPECT_EQ(slot.StrIndexOfList("q"), 1);
    EXPECT_EQ(slot.StrIndexOfList("r"), -1);
    // The list properties are copies.
    auto ints = slot.IntList();
    ints.clear();
    EXPECT_EQ(slot.IntList().size(), 3u);
}

TEST(BaseDataTest, SubscribersRemoveExactlyWhatTheyAdded) {
    BaseData slot;
    std::vector<std::string> heard;
    const int a = slot.AddIntEvent([&](int32_t v) { heard.push_back("a" + std::to_string(v)); });
    const int b = slot.AddIntEvent([&](int32_t v) { heard.push_back("b" + std::to_string(v)); });
    EXPECT_NE(a, b);
    slot.ChangeValue(1);
    slot.RemoveIntEvent(a);
    slot.RemoveIntEvent(a);      // twice: harmless
    slot.RemoveIntEvent(12345);  // never added: harmless
    slot.ChangeValue(1);
    slot.RemoveIntEvent(b);
    slot.ChangeValue(1);
    // The first change reaches both handlers, the second only b because a is gone, and the third
    // reaches nobody.
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(slot.IntEventCount(), 0u);
}

TEST(BaseDataTest, HandlersMayUnsubscribeAndSubscribeWhileTheEventRuns) {
    BaseData slot;
    std::vector<std::string> heard;
    int second = 0;
    // Declared before the handler and captured by reference, because the id is known only once
    // AddIntEvent has returned; the handler reads it later, when the event runs.
    int self = 0;
    self = slot.AddIntEvent([&](int32_t) {
        heard.push_back("first");
        slot.RemoveIntEvent(self);    // itself
        slot.RemoveIntEvent(second);  // one not yet called
        slot.AddIntEvent([&](int32_t) { heard.push_back("late"); });
    });
    second = slot.AddIntEvent([&](int32_t) { heard.push_back("second"); });
    // In this run the first handler removes the second before its turn, so that one is skipped,
    // and the handler it adds has to wait. The next run then reaches "late" alone.
    slot.VersionChange();
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    slot.VersionChange();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST(BaseDataTest, SavedCopiesFollowOnlyChangedSlots) {
    BaseData blank;
    blank.SaveData();
    EXPECT_EQ(blank.bi, 0);
    EXPECT_FALSE(blank.bs.has_value());
    EXPECT_FALSE(blank.arrayInt.has_value());
    EXPECT_FALSE(blank.arrayStr.has_value());

    BaseData removedOnly;
    removedOnly.IntListRemove(3);  // absent, yet a change
    EXPECT_EQ(removedOnly.version, 1);
    removedOnly.SaveData();
    // Comparing an optional with a plain list fails when the optional is unset, so this proves
    // that an empty list was saved. Unset and empty differ: SetData refuses a changed slot whose
    // integer list is unset.
    EXPECT_EQ(removedOnly.arrayInt, Ints{});
    EXPECT_EQ(removedOnly.arrayStr, Strs{});

    BaseData slot;
    slot.SetIntValue(4);
    slot.ChangeValue(std::string("cat"));
    slot.AddKeyValue("k", 2);
    slot.SaveData();
    slot.SetIntValue(5);  // later changes are not in the copies until the next save
    EXPECT_EQ(slot.bi, 4);
    EXPECT_EQ(slot.bs, "cat");
    EXPECT_EQ(slot.arrayInt, Ints{2});
    EXPECT_EQ(slot.arrayStr, Strs{"k"});
}

TEST(BaseDataTest, RestoreTakesTheCopiesOnlyWhenTheSlotHadChanged) {
    BaseData changed;
    changed.version = 3;
    changed.version_int = 2;
    changed.bi = 12;
    changed.bs = "pig";
    changed.arrayInt = Ints{1, 2};
    changed.arrayStr = Strs{"a", "b"};
    ASSERT_TRUE(changed.SetData());
    EXPECT_EQ(changed.DataInt(), 12);
    EXPECT_EQ(changed.DataString(), "pig");
    EXPECT_EQ(changed.IntList(), (Ints{1, 2}));
    EXPECT_EQ(changed.StringList(), (Strs{"a", "b"}));

    BaseData blank;
    blank.bi = 12;
    blank.bs = "pig";
    blank.arrayInt = Ints{1};
    // Success although arrayStr is unset: with version 0 there is nothing to restore, so the
    // copies are ignored and not refused.
    ASSERT_TRUE(blank.SetData());
    // DataInt reads 0 while version_int is 0, which would hide a wrongly restored 12; raising the
    // counter lets the next check see it.
    blank.version_int = 1;  // even if the integer counted now, nothing was restored
    EXPECT_EQ(blank.DataInt(), 0);
    EXPECT_EQ(blank.DataString(), "");
    EXPECT_TRUE(blank.IntList().empty());
}

TEST(BaseDataTest, RestoreRefusesAChangedSlotWithoutLists) {
    BaseData slot;
    slot.version = 1;
    slot.version_int = 1;
    slot.bi = 3;
    slot.arrayStr = Strs{};
    // One unset list, arrayInt, is enough for a refusal. As version_int is 1, the 0 read next
    // shows that bi was not taken over before the refusal.
    EXPECT_FALSE(slot.SetData());
    EXPECT_EQ(slot.DataInt(), 0);
}

TEST(BaseDataTest, AssignmentCarriesDataAndKeepsTheTargetsListeners) {
    BaseData live;
    EventLog events(live);
    BaseData loaded;
    loaded.SetIntValue(30);
    loaded.AddIntEvent([](int32_t) { ADD_FAILURE() << "a copy must not carry listeners"; });
    live = loaded;
    EXPECT_EQ(live.DataInt(), 30);
    EXPECT_EQ(live.version, 1);
    live.ChangeValue(1);
    // Only 31 is logged: the assignment brought in 30 without raising the event, and the listener
    // added before it still hears the later change.
    EXPECT_EQ(events.values, Ints{31});
    BaseData copy(live);
    EXPECT_EQ(copy.IntEventCount(), 0u);
}

TEST(AllGameDataTest, SaveAndGetDataWorkOnTheSlotListInOrder) {
    AllGameData data;
    data.StarNum.ChangeValue(3);
    data.Save();  // before AddAllData there is no slot list
    EXPECT_FALSE(data.StarNum.arrayInt.has_value());

    data.AddAllData();
    data.AddAllData();  // refilled, not doubled
    ASSERT_EQ(data.AllData().size(), 9u);
    // The list holds pointers to the record's own slots, in the same order as Slot(i).
    for (int i = 0; i < AllGameData::kSlotCount; ++i) EXPECT_EQ(data.AllData()[i], &data.Slot(i));
    EXPECT_EQ(data.AllData()[2], &data.StarNum);
    EXPECT_EQ(data.AllData()[8], &data.LetterSprite);
    data.Save();
    EXPECT_EQ(data.StarNum.bi, 3);
    EXPECT_FALSE(data.PetName.arrayInt.has_value());

    AllGameData back;
    back.StarNum = data.StarNum;
    back.LastLearnLetter.version = 2;  // changed slot without lists
    back.AddAllData();
    int failed = -1;
    EXPECT_FALSE(back.GetData(&failed));
    // GetData hands back the index of the slot that refused, here LastLearnLetter at 5.
    EXPECT_EQ(failed, 5);
}

// The slot list holds pointers, so a copy must point at its own slots. Had it kept the original's
// pointers, copy.Save() would have worked on the original's slots and left copy.StarNum.bi at 0.
TEST(AllGameDataTest, CopiesOwnTheirSlotList) {
    AllGameData original;
    original.AddAllData();
    AllGameData copy(original);
    copy.StarNum.ChangeValue(2);
    copy.Save();
    EXPECT_EQ(copy.AllData()[2], &copy.StarNum);
    EXPECT_EQ(copy.StarNum.bi, 2);
    EXPECT_EQ(original.StarNum.version, 0);
    EXPECT_FALSE(original.StarNum.arrayInt.has_value());

    AllGameData moved;
    moved = std::move(copy);
    ASSERT_EQ(moved.AllData().size(), 9u);
    // The target never called AddAllData, yet after the move it has nine entries, and they point
    // at its own slots instead of those of the moved-from record.
    EXPECT_EQ(moved.AllData()[2], &moved.StarNum);
}

}  // namespace
