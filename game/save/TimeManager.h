// Named countdown timers in minutes and seconds, ticking once a second, kept in the scoped
// settings store so that they survive a restart of the app.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"

// One countdown. Its JSON form holds TimeKey, Minute, Second and End.
struct TimeItem {
    static constexpr const char* kFullTypeName = "TimeItem";

    std::string TimeKey;
    int32_t Minute = 0;
    // Seconds of the current minute: from 60 down to 1 once a minute has rolled over.
    int32_t Second = 0;
    bool End = false;
    // Told minutes and seconds after every tick; not saved.
    std::function<void(int, int)> call;
    // The subscription of the tick to the service's per-second event; 0 when none.
    int tickId = 0;

    // One second less; reports unless the countdown had already reached 0:00.
    void Tick();

    std::string ToJson() const;
    // Reads the JSON form; false (out untouched) when the text is not an object with a text
    // TimeKey, whole numbers Minute and Second of 0 or more, and a truth value End.
    static bool FromJson(const std::string& text, TimeItem& out);

  private:
    // Stores the last tick under TimeKey and tells the callback.
    void Report();
};

// A list of handlers without arguments, raised in subscription order.
class PerSecond {
  public:
    int Subscribe(std::function<void()> fn);
    void Unsubscribe(int id);
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    // Calls every handler subscribed when the raise began and still subscribed at its turn.
    void Raise();

  private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int next_ = 1;
};

// Timers by name, in insertion order; a timer put under a name already present takes that
// timer's place.
class TimerMap {
  public:
    using Entries = std::vector<std::shared_ptr<TimeItem>>;

    std::shared_ptr<TimeItem> Find(const std::string& name) const;
    // Puts item under its TimeKey; returns the timer it replaced, if any.
    std::shared_ptr<TimeItem> InsertOrAssign(std::shared_ptr<TimeItem> item);
    // Removes the timer of that name; returns it, if there was one.
    std::shared_ptr<TimeItem> Erase(const std::string& name);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

  private:
    Entries entries_;
};

class TimeManager : public engine::Component {
  public:
    // The service, set when it starts; cleared when it goes away.
    static TimeManager* Instacne;
    // The settings name of the n-th saved timer: "timeItem_<n>".
    static std::string ItemName(size_t n);

    // The running timers in insertion order.
    TimerMap timeDic;
    // Raised once a second; every timer's tick is subscribed to it.
    PerSecond PerSecondEvent;

    ~TimeManager() override;
    // Registers the service and starts the per-second and restore routines.
    void Start() override;
    // Saves the list.
    void OnDisable() override;

    // A new timer under name, or, when one of that name runs, only its callback replaced.
    // Returns whether that timer has ended.
    bool AddTime(const std::string& name, int minute, int second,
                 std::function<void(int, int)> callback);
    // Stops the timer of that name and removes its last tick from the settings store.
    void RemoveTime(const std::string& name);
    // The timer keeps counting (and storing its ticks) but tells no one.
    void RemoveTimeCall(const std::string& name);
    void DeleAllTimeItem();
    // Stores every timer as "timeItem_0", "timeItem_1", ... in order, removes the entries a
    // longer list left behind, and writes the settings store. Nothing before the saved timers
    // have all been restored.
    void SaveTimeItem();

    bool loadAllItem() const { return _loadAllItem; }

  private:
    engine::Routine EverySecond();
    engine::Routine RestoreItems();
    // Puts a timer in timeDic under its name with its tick subscribed; the timer it replaces
    // stops ticking.
    void Insert(std::shared_ptr<TimeItem> item);

    bool _loadAllItem = false;
};
