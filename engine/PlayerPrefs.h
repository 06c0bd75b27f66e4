// The persistent key-value settings store: one file in the user's data folder, written
// whole and atomically on every save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class PlayerPrefs {
  public:
    // Chooses the folder of the store file and loads it. Without a call the folder is
    // $XDG_DATA_HOME/pinyin-pets, else ~/.local/share/pinyin-pets, loaded on first use.
    // A store file that cannot be read is renamed aside with a ".unreadable-<time>"
    // suffix, one log line says so, and the store starts empty.
    static void Open(const std::filesystem::path& folder);
    static std::filesystem::path Folder();
    static std::filesystem::path FilePath();

    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static int32_t GetInt(const std::string& key, int32_t fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the whole store: temporary file in the same folder, flush, rename over the
    // old file, flush the folder. Returns false (and logs one line) when it failed; the
    // old file is then untouched, except when only the final folder flush failed: the new
    // file is then in place but may not yet be durable.
    static bool Save();

    // Points inside Save where tests can make it fail: after the temporary file is written
    // and flushed (before the rename), and after the rename (before the folder flush).
    enum class SaveStage { TempWritten, Renamed };
    // The hook is asked at each stage; returning false makes Save fail there as if the
    // system call had failed. An empty function removes it. It must not call PlayerPrefs.
    static void SetFaultHookForTests(std::function<bool(SaveStage)> hook);

    // Forgets everything in memory, the chosen folder and the fault hook (tests).
    static void ResetForTests();
};

}  // namespace engine
