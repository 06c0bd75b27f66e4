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
    // What Open found.
    enum class OpenResult {
        Ready,  // the folder is this process's; the store is loaded (or saving is off, below)
        Busy,   // another running copy holds the folder: nothing was read, nothing is saved
    };
    // Chooses the folder of the store file, takes the folder's lock and loads the store.
    // Without a call the folder is $XDG_DATA_HOME/pinyin-pets, else ~/.local/share/pinyin-pets,
    // opened on first use. Only one process at a time holds a folder: the lock is an advisory
    // lock on a file in it, released by the kernel when the holder ends, however it ends. Only
    // the holder removes the temporary files an interrupted save left behind.
    // A store file read whole that is not a valid store is renamed aside with an
    // ".unreadable-<time>" suffix, one log line says so, and the store starts empty. A store
    // file that cannot be opened or read (an I/O error, no file handles or memory left, no
    // permission) stays where it is: the store starts empty with saving off for this run, and
    // one log line says so. Saving is off as well when the lock cannot be taken at all.
    static OpenResult Open(const std::filesystem::path& folder);
    // True when Save refuses for the rest of the run (see Open).
    static bool SavingOff();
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

    // The file operations of loading and saving, where tests can make them fail.
    enum class FileStep {
        OpenStore,
        ReadStore,
        CreateTemp,
        WriteTemp,
        SyncTemp,
        Rename,
        SyncFolder
    };
    // The hook is asked before each step; a non-zero result makes that step fail with that
    // errno value as if the system call had. An empty function removes it. It must not call
    // PlayerPrefs.
    static void SetFaultHookForTests(std::function<int(FileStep)> hook);

    // Forgets everything in memory, the chosen folder and the fault hook, and lets go of the
    // folder's lock (tests).
    static void ResetForTests();
};

}  // namespace engine
