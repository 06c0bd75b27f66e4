// The countdown timers: ticking, reporting, saving and restoring.
#include "game/save/TimeManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/Json.h"
#include "engine/Log.h"
#include "game/save/LocalDataManager.h"

// Counts named timers down once a second, keeps them in the settings through LocalDataManager and
// brings them back at the next start. One coroutine raises a handler list every second; a timer's
// handler there ticks it, stores the time left under the timer's own name and tells its callback.
// The list as a whole is stored apart from that, as JSON under numbered names, which a second
// coroutine reads back until a name is missing. A timer's map entry and its subscription have to
// come and go together, which Insert and RemoveTime see to. Saving does nothing until the read has
// reached its end.
TimeManager* TimeManager::Instacne = nullptr;

// ---------------------------------------------------------------- TimeItem

void TimeItem::Tick() {
    // The rollover keeps the total right: 1:01 goes to 0:60 and then 0:59, which is 61, 60 and 59
    // seconds. A timer at 1:00 takes the other branch and goes straight to 0:59.
    if (Second > 0) {
        --Second;
        if (Second == 0) {
            if (Minute >= 1) {
                --Minute;
                Second = 60;
            } else {
                // Set before Report, so a callback that looks the timer up at 0:00 already finds
                // it ended.
                End = true;
            }
        }
        Report();
    } else if (Second == 0 && Minute >= 1) {
        // A whole number of minutes left (as added or restored): the first second of the
        // last minute goes.
        --Minute;
        Second = 59;
        Report();
    }
    // 0:00: finished and silent.
}

void TimeItem::Report() {
    // Stored before the callback is told: if the callback removes the timer, RemoveTime also
    // deletes this value. In the other order the value would be written back after the removal.
    LocalDataManager::SetString(TimeKey, std::to_string(Minute) + "-" + std::to_string(Second));
    if (call) call(Minute, Second);
}

// The callback and tickId are left out because they mean something only in the running process;
// Insert gives a restored timer a new subscription.
std::string TimeItem::ToJson() const {
    engine::JsonWriter w;
    w.BeginObject()
        .Key("TimeKey")
        .String(TimeKey)
        .Key("Minute")
        .Int(Minute)
        .Key("Second")
        .Int(Second)
        .Key("End")
        .Bool(End)
        .EndObject();
    return w.Take();
}

bool TimeItem::FromJson(const std::string& text, TimeItem& out) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // refuses.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    const auto count = [&](const char* name, int32_t& value) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number_integer()) return false;
        // Read as 64 bits so that the range check sees the real number: 3000000000 is refused here
        // instead of wrapping into an int32_t.
        auto v = it->get<int64_t>();
        if (v < 0 || v > INT32_MAX) return false;
        value = static_cast<int32_t>(v);
        return true;
    };
    auto key = j.find("TimeKey");
    auto end = j.find("End");
    // Filled apart from out, so that a failure in any field leaves out as it was.
    TimeItem item;
    if (key == j.end() || !key->is_string() || end == j.end() || !end->is_boolean()) return false;
    if (!count("Minute", item.Minute) || !count("Second", item.Second)) return false;
    item.TimeKey = key->get<std::string>();
    item.End = end->get<bool>();
    out = std::move(item);
    return true;
}

// ---------------------------------------------------------------- PerSecond

int PerSecond::Subscribe(std::function<void()> fn) {
    handlers_.emplace_back(next_, std::move(fn));
    // Ids count up and are not reused, so an old id cannot remove a later handler.
    return next_++;
}

void PerSecond::Unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void PerSecond::Raise() {
    // Handlers may subscribe or unsubscribe while they run, which would invalidate an iterator
    // over the list. The raise therefore walks a copy of the ids and looks each one up again; a
    // handler added meanwhile waits for the next raise.
    std::vector<int> ids;
    ids.reserve(handlers_.size());
    for (const auto& h : handlers_) ids.push_back(h.first);
    for (int id : ids) {
        auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [id](const auto& h) { return h.first == id; });
        if (it == handlers_.end()) continue;
        auto fn = it->second;  // a handler may unsubscribe itself
        fn();
    }
}

// ---------------------------------------------------------------- TimerMap

std::shared_ptr<TimeItem> TimerMap::Find(const std::string& name) const {
    for (const auto& item : entries_) {
        if (item->TimeKey == name) return item;
    }
    return nullptr;
}

std::shared_ptr<TimeItem> TimerMap::InsertOrAssign(std::shared_ptr<TimeItem> item) {
    for (auto& slot : entries_) {
        // The new timer takes the old one's position, so the saved order does not change; the old
        // one goes back to the caller, who still has to unsubscribe it.
        if (slot->TimeKey == item->TimeKey) return std::exchange(slot, std::move(item));
    }
    entries_.push_back(std::move(item));
    return nullptr;
}

std::shared_ptr<TimeItem> TimerMap::Erase(const std::string& name) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& item) { return item->TimeKey == name; });
    if (it == entries_.end()) return nullptr;
    auto item = std::move(*it);
    entries_.erase(it);
    return item;
}

// ---------------------------------------------------------------- TimeManager

std::string TimeManager::ItemName(size_t n) {
    return "timeItem_" + std::to_string(n);
}

TimeManager::~TimeManager() {
    // Another manager may have started since and registered itself; its pointer must not be
    // cleared here.
    if (Instacne == this) Instacne = nullptr;
}

void TimeManager::Start() {
    Instacne = this;
    StartCoroutine(EverySecond());
    StartCoroutine(RestoreItems());
}

void TimeManager::OnDisable() {
    SaveTimeItem();
}

engine::Routine TimeManager::EverySecond() {
    for (;;) {
        // The wait comes first, so the first tick falls about a second after the start.
        co_await engine::WaitForSeconds(1.0f);
        if (!PerSecondEvent.empty()) PerSecondEvent.Raise();
    }
}

engine::Routine TimeManager::RestoreItems() {
    for (size_t index = 0;; ++index) {
        const std::string name = ItemName(index);
        // The first missing number ends the list, so the stored names must run from 0 without a
        // gap.
        if (!LocalDataManager::HasKey(name)) {
            _loadAllItem = true;
            co_return;
        }
        auto item = std::make_shared<TimeItem>();
        if (!TimeItem::FromJson(LocalDataManager::GetString(name), *item)) {
            // Kept as it is: nothing is saved over the stored timers this run.
            engine::Log::Info("timers: the stored \"" + name +
                              "\" is not a readable timer; stored timers are left as they are "
                              "and not saved this run");
            // Timers read before this one stay and keep ticking; _loadAllItem stays false, and
            // that is what stops SaveTimeItem.
            co_return;
        }
        Insert(std::move(item));
        co_await engine::WaitForEndOfFrame();
    }
}

void TimeManager::Insert(std::shared_ptr<TimeItem> item) {
    // The handler holds the timer weakly, so a subscription does not keep it alive; the lock keeps
    // it alive through its own tick, even if its callback removes it.
    std::weak_ptr<TimeItem> weak = item;
    // Subscribed before the map takes the timer, as item is empty once moved.
    item->tickId = PerSecondEvent.Subscribe([weak] {
        if (auto t = weak.lock()) t->Tick();
    });
    if (auto replaced = timeDic.InsertOrAssign(std::move(item))) {
        PerSecondEvent.Unsubscribe(replaced->tickId);
        replaced->tickId = 0;
    }
}

bool TimeManager::AddTime(const std::string& name, int minute, int second,
                          std::function<void(int, int)> callback) {
    // A timer already present keeps its time: asking for 5:00 while 2:30 is left changes only the
    // callback. An ended timer stays in the map and gives true until it is removed.
    if (auto item = timeDic.Find(name)) {
        item->call = std::move(callback);
        return item->End;
    }
    auto item = std::make_shared<TimeItem>();
    item->TimeKey = name;
    item->Minute = minute;
    item->Second = second;
    item->call = std::move(callback);
    const bool end = item->End;
    Insert(std::move(item));
    return end;
}

void TimeManager::RemoveTime(const std::string& name) {
    auto item = timeDic.Find(name);
    if (!item) return;
    LocalDataManager::DeleteKey(name);
    PerSecondEvent.Unsubscribe(item->tickId);
    item->tickId = 0;
    timeDic.Erase(name);
}

void TimeManager::RemoveTimeCall(const std::string& name) {
    if (auto item = timeDic.Find(name)) item->call = nullptr;
}

void TimeManager::DeleAllTimeItem() {
    // RemoveTime erases from timeDic, so the names are copied first instead of removing while
    // walking it.
    std::vector<std::string> names;
    for (const auto& item : timeDic) names.push_back(item->TimeKey);
    for (const std::string& name : names) RemoveTime(name);
}

void TimeManager::SaveTimeItem() {
    // A save in the middle of restoring would write the part read so far and delete the stored
    // timers still to be read.
    if (!_loadAllItem) return;
    // Ends as the number of timers written. With one timer now and three stored before, timeItem_0
    // is written, then timeItem_1 and timeItem_2 are deleted, and the loop stops at the missing
    // timeItem_3.
    size_t n = 0;
    for (const auto& item : timeDic) LocalDataManager::SetString(ItemName(n++), item->ToJson());
    // A longer list saved before would otherwise come back on the next restore.
    for (size_t k = n; LocalDataManager::HasKey(ItemName(k)); ++k) {
        LocalDataManager::DeleteKey(ItemName(k));
    }
    LocalDataManager::Save();
}
