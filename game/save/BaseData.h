// One save slot: an integer, a string and two parallel lists, with change counters and a
// change event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Handler of a slot's change event; receives the slot's integer value after the change.
using intChangeDel = std::function<void(int32_t)>;

// The live values are private. The public fields are the saved copies: SaveData fills them
// just before the document is written and SetData reads them back just after it is read;
// in between nothing keeps them current.
//
// Used as key-value pairs, the string at index i is the key of the integer at index i.
class BaseData {
  public:
    BaseData() = default;
    // Copies and moves carry values, counters and saved copies, never subscriptions: a
    // new slot has no handlers, and an assigned slot keeps the handlers it already had.
    BaseData(const BaseData& other);
    BaseData(BaseData&& other) noexcept;
    BaseData& operator=(const BaseData& other);
    BaseData& operator=(BaseData&& other) noexcept;
    ~BaseData() = default;

    // ---- reads: no change, no counters, no event
    // The integer value; 0 while version_int is 0 (the held value is then reset to 0).
    int32_t DataInt() const;
    // The string value; a string that was never set reads as empty.
    std::string DataString() const;
    std::vector<int32_t> IntList() const { return baseIntList; }
    std::vector<std::string> StringList() const { return baseStrList; }
    bool ListContains(int32_t value) const;
    bool ListContains(const std::string& text) const;
    int IntIndexOfList(int32_t value) const;
    int StrIndexOfList(const std::string& text) const;
    // When name's first occurrence in the string list has an index below the integer
    // list's length, value becomes the integer there; otherwise value is left alone.
    void GetIntListByName(const std::string& name, int32_t& value) const;

    // ---- changes (each counted in version and raising the event unless noted)
    void SetIntValue(int32_t num);      // also counted in version_int
    void ChangeValue(int32_t num);      // DataInt + num, kept within 32 bits; version_int too
    void ChangeValue(std::string str);  // string value
    void IntListAdd(int32_t num);
    void IntListRemove(int32_t num);  // first occurrence; counted also when absent
    void IntListRemoveAt(int index);  // an index outside the list changes nothing at all
    void IntListChangeIndex(int index, int32_t num);  // nothing at all outside the list
    void IntListClear();
    void StringListAdd(std::string str);
    void StringListRemove(const std::string& str);  // first occurrence; counted when absent
    void StringListRemoveAt(int index);  // an index outside the list changes nothing at all
    void StringListClear();
    // Appends the pair without looking for an existing key.
    void AddKeyValue(std::string key, int32_t value);
    // When key's first occurrence has an integer beside it, that integer := value;
    // otherwise nothing at all (no pair is added, nothing counted, no event).
    void SetKeyValue(const std::string& key, int32_t value);
    // As SetKeyValue, adding num to the integer.
    void ChangeIntListValueByName(const std::string& name, int32_t num);
    // Counts a change and raises the event without changing anything.
    void VersionChange();

    // ---- change event. Handlers run synchronously after the change, in the order they
    // were added; a handler may add or remove handlers (a handler removed during a run is
    // not called in it, one added during a run first hears the next change).
    int AddIntEvent(intChangeDel handler);  // returns the subscription id (never 0)
    void RemoveIntEvent(int id);            // removes exactly that subscription
    size_t IntEventCount() const { return IntEvent.size(); }

    // ---- persistence (only when version > 0; a blank slot keeps its saved copies as is)
    void SaveData();
    // Restores the live values from the saved copies. Returns false, changing nothing,
    // when a changed slot lacks its list copies (a document this app never writes).
    bool SetData();

    // ---- saved copies, in document order
    int32_t bi = 0;
    std::optional<std::string> bs;
    std::optional<std::vector<int32_t>> arrayInt;
    std::optional<std::vector<std::string>> arrayStr;
    int32_t version = 0;      // changes of any kind over the life of the save
    int32_t version_int = 0;  // changes of the integer value over the life of the save

  private:
    void Counted(bool intChange);  // counters, then the event
    void SetInt(int32_t v) const { originInt = baseInt = v; }

    mutable int32_t originInt = 0;
    mutable int32_t baseInt = 0;  // mirrors originInt on every read and write
    std::optional<std::string> baseStr;
    std::vector<int32_t> baseIntList;
    std::vector<std::string> baseStrList;

    struct Subscription {
        int id;
        std::shared_ptr<const intChangeDel> fn;
    };
    std::vector<Subscription> IntEvent;
    int nextEventId_ = 1;
};
