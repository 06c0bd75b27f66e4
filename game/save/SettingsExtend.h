// Any record stored as plain JSON in the settings store, under its full type name and a name.
#pragma once

#include <concepts>
#include <string>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

// A record SettingsExtend can keep: its full type name, its JSON text, and a reader of that
// text that says whether it could be read.
template <typename T>
concept JsonRecord = requires(const T& t, const std::string& text, T& out) {
    { T::kFullTypeName } -> std::convertible_to<const char*>;
    { t.ToJson() } -> std::convertible_to<std::string>;
    { T::FromJson(text, out) } -> std::same_as<bool>;
};

class SettingsExtend {
  public:
    // The settings key of a record type and a name: "<full type name>.<objectName>".
    template <JsonRecord T>
    static std::string Key(const std::string& objectName) {
        return std::string(T::kFullTypeName) + "." + objectName;
    }

    // Stores the JSON text of o (not enciphered). A null o stores nothing and logs a line.
    template <JsonRecord T>
    static void Save(const std::string& objectName, const T* o) {
        if (!o) {
            engine::Log::Info("can not save null value at " + objectName);
            return;
        }
        engine::PlayerPrefs::SetString(Key<T>(objectName), o->ToJson());
    }

    // The record stored under the type of ob and objectName; the empty record when ob is
    // null (logged), when nothing is stored, or when the stored text does not read (logged).
    template <JsonRecord T>
    static T GetValue(const std::string& objectName, const T* ob) {
        if (!ob) {
            engine::Log::Info("object cant not be null " + objectName);
            return T{};
        }
        const std::string key = Key<T>(objectName);
        if (!engine::PlayerPrefs::HasKey(key)) return T{};
        T out{};
        if (!T::FromJson(engine::PlayerPrefs::GetString(key), out)) {
            engine::Log::Info("settings: \"" + key + "\" does not hold a readable record");
            return T{};
        }
        return out;
    }
};
