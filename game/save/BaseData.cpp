// Save slot operations, counters, change event and the saved copies.
#include "game/save/BaseData.h"

#include <algorithm>
#include <limits>

namespace {

// Counters and sums stay inside 32 bits instead of wrapping: a counter that wrapped to a
// negative number would make a changed slot read as blank.
int32_t AddClamped(int32_t a, int32_t b) {
    // Added in 64 bits because overflow of a signed 32-bit sum is undefined; 2147483647 + 1 comes
    // back as 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

template <typename T>
int IndexOf(const std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

// IntEvent and nextEventId_ are left out, so they start at their defaults. A new value field has
// to be added here, in the move constructor and in the move assignment, or it is silently lost.
BaseData::BaseData(const BaseData& other)
    : bi(other.bi),
      bs(other.bs),
      arrayInt(other.arrayInt),
      arrayStr(other.arrayStr),
      version(other.version),
      version_int(other.version_int),
      originInt(other.originInt),
      baseInt(other.baseInt),
      baseStr(other.baseStr),
      baseIntList(other.baseIntList),
      baseStrList(other.baseStrList) {}

// The numbers are copied and only the strings and lists are moved out, so the source keeps its
// counters.
BaseData::BaseData(BaseData&& other) noexcept
    : bi(other.bi),
      bs(std::move(other.bs)),
      arrayInt(std::move(other.arrayInt)),
      arrayStr(std::move(other.arrayStr)),
      version(other.version),
      version_int(other.version_int),
      originInt(other.originInt),
      baseInt(other.baseInt),
      baseStr(std::move(other.baseStr)),
      baseIntList(std::move(other.baseIntList)),
      baseStrList(std::move(other.baseStrList)) {}

// The temporary takes the risk of a failed allocation; the move that follows cannot leave this
// slot half assigned.
BaseData& BaseData::operator=(const BaseData& other) {
    if (this == &other) return *this;
    BaseData copy(other);
    return *this = std::move(copy);
}

// IntEvent is not touched and no event is raised, so this slot's handlers do not hear of the new
// values until the next counted change.
BaseData& BaseData::operator=(BaseData&& other) noexcept {
    if (this == &other) return *this;
    bi = other.bi;
    bs = std::move(other.bs);
    arrayInt = std::move(other.arrayInt);
    arrayStr = std::move(other.arrayStr);
    version = other.version;
    version_int = other.version_int;
    originInt = other.originInt;
    baseInt = other.baseInt;
    baseStr = std::move(other.baseStr);
    baseIntList = std::move(other.baseIntList);
    baseStrList = std::move(other.baseStrList);
    return *this;
}

// ---------------------------------------------------------------- reads

int32_t BaseData::DataInt() const {
    // A version_int of 0 means no integer change was ever counted, so a held value is dropped. The
    // held fields are mutable, which lets this const read reset them.
    if (version_int == 0) {
        SetInt(0);
        return 0;
    }
    baseInt = originInt;
    return originInt;
}

std::string BaseData::DataString() const {
    return baseStr.value_or(std::string());
}

bool BaseData::ListContains(int32_t value) const {
    return IndexOf(baseIntList, value) >= 0;
}

bool BaseData::ListContains(const std::string& text) const {
    return IndexOf(baseStrList, text) >= 0;
}

int BaseData::IntIndexOfList(int32_t value) const {
    return IndexOf(baseIntList, value);
}

int BaseData::StrIndexOfList(const std::string& text) const {
    return IndexOf(baseStrList, text);
}

// The string list may be the longer one, since StringListAdd appends no integer. Leaving value
// alone lets a caller preset its own "not found" answer, as JudgeLetterTime does with -1.
void BaseData::GetIntListByName(const std::string& name, int32_t& value) const {
    const int i = IndexOf(baseStrList, name);
    if (i >= 0 && static_cast<size_t>(i) < baseIntList.size()) value = baseIntList[i];
}

// ---------------------------------------------------------------- changes

void BaseData::Counted(bool intChange) {
    // The counters go up before the event because DataInt reads 0 while version_int is 0: after a
    // first SetIntValue(5), handlers would otherwise receive 0.
    version = AddClamped(version, 1);
    if (intChange) version_int = AddClamped(version_int, 1);
    if (IntEvent.empty()) return;
    // Read once, so every handler of this run gets the same number even if an earlier one changes
    // the slot; such a change runs its own event inside this one.
    const int32_t value = DataInt();
    // A snapshot, so handlers may subscribe and unsubscribe while the event runs.
    const std::vector<Subscription> run = IntEvent;
    for (const Subscription& s : run) {
        // Looks in the live list, not the snapshot, so a handler removed by an earlier one is
        // skipped. The snapshot's shared pointer keeps a handler alive while it runs, even if it
        // unsubscribes itself.
        const bool stillSubscribed = std::any_of(
            IntEvent.begin(), IntEvent.end(), [&](const Subscription& e) { return e.id == s.id; });
        if (stillSubscribed && *s.fn) (*s.fn)(value);
    }
}

void BaseData::SetIntValue(int32_t num) {
    SetInt(num);
    Counted(true);
}

// Starts from DataInt, so a slot with no counted integer change counts from 0. 2147483640 plus 10
// stops at 2147483647.
void BaseData::ChangeValue(int32_t num) {
    SetInt(AddClamped(DataInt(), num));
    Counted(true);
}

// Handlers run here too, but they receive the unchanged integer, not the string.
void BaseData::ChangeValue(std::string str) {
    baseStr = std::move(str);
    Counted(false);
}

void BaseData::IntListAdd(int32_t num) {
    baseIntList.push_back(num);
    Counted(false);
}

void BaseData::IntListRemove(int32_t num) {
    auto it = std::find(baseIntList.begin(), baseIntList.end(), num);
    if (it != baseIntList.end()) baseIntList.erase(it);
    Counted(false);
}

void BaseData::IntListRemoveAt(int index) {
    // The negative test comes first, because a negative index cast to size_t would turn into a
    // huge one. Returning before Counted keeps the version as it was.
    if (index < 0 || static_cast<size_t>(index) >= baseIntList.size()) return;
    baseIntList.erase(baseIntList.begin() + index);
    Counted(false);
}

void BaseData::IntListChangeIndex(int index, int32_t num) {
    if (index < 0 || static_cast<size_t>(index) >= baseIntList.size()) return;
    baseIntList[index] = num;
    Counted(false);
}

void BaseData::IntListClear() {
    baseIntList.clear();
    Counted(false);
}

void BaseData::StringListAdd(std::string str) {
    baseStrList.push_back(std::move(str));
    Counted(false);
}

// Only the string list shrinks. In a slot used as pairs, removing "a" from a, b beside 1, 2 leaves
// b beside 1, so the integer at the same index has to go as well.
void BaseData::StringListRemove(const std::string& str) {
    auto it = std::find(baseStrList.begin(), baseStrList.end(), str);
    if (it != baseStrList.end()) baseStrList.erase(it);
    Counted(false);
}

void BaseData::StringListRemoveAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= baseStrList.size()) return;
    baseStrList.erase(baseStrList.begin() + index);
    Counted(false);
}

void BaseData::StringListClear() {
    baseStrList.clear();
    Counted(false);
}

// The two values form a pair only if both lists were equally long before. A repeated key is
// stored, but lookups by name stop at the first one.
void BaseData::AddKeyValue(std::string key, int32_t value) {
    baseStrList.push_back(std::move(key));
    baseIntList.push_back(value);
    Counted(false);
}

void BaseData::SetKeyValue(const std::string& key, int32_t value) {
    const int i = IndexOf(baseStrList, key);
    if (i < 0 || static_cast<size_t>(i) >= baseIntList.size()) return;
    baseIntList[i] = value;
    Counted(false);
}

void BaseData::ChangeIntListValueByName(const std::string& name, int32_t num) {
    const int i = IndexOf(baseStrList, name);
    if (i < 0 || static_cast<size_t>(i) >= baseIntList.size()) return;
    // Clamped like the counters, so a count at the 32-bit limit stays there.
    baseIntList[i] = AddClamped(baseIntList[i], num);
    Counted(false);
}

// Raising version above 0 also makes SaveData stop treating the slot as blank.
void BaseData::VersionChange() {
    Counted(false);
}

// ---------------------------------------------------------------- change event

int BaseData::AddIntEvent(intChangeDel handler) {
    // Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer
    // subscription.
    const int id = nextEventId_++;
    IntEvent.push_back({id, std::make_shared<const intChangeDel>(std::move(handler))});
    return id;
}

void BaseData::RemoveIntEvent(int id) {
    std::erase_if(IntEvent, [id](const Subscription& s) { return s.id == id; });
}

// ---------------------------------------------------------------- persistence

void BaseData::SaveData() {
    if (version <= 0) return;
    // Goes through DataInt, so a slot where only the string or lists changed saves 0.
    bi = DataInt();
    bs = baseStr;
    // Assigning sets the optional even for an empty list; SetData relies on this to tell an empty
    // list from a missing one.
    arrayInt = baseIntList;
    arrayStr = baseStrList;
}

bool BaseData::SetData() {
    if (version <= 0) return true;
    // Tested before the first write, so a refused slot keeps its live values. A missing bs is
    // accepted, since a string may never have been set.
    if (!arrayInt || !arrayStr) return false;
    // Uses SetInt rather than SetIntValue: restoring is not a change, so no counter moves and no
    // handler runs.
    SetInt(bi);
    baseStr = bs;
    baseIntList = *arrayInt;
    baseStrList = *arrayStr;
    return true;
}
