// The persistent key-value settings store: one file in the user's data folder, written
// whole and atomically on every save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/AtomicFile.h"

namespace engine {

class PlayerPrefs {
  public:
    // The largest store taken or written: room for stored progress of 12,000 exam reports
    // (about 25 KB each once enciphered) and the app's own few settings. A store file beyond
    // either limit is left as it is (saving off for the run); a save that would go beyond
    // either is refused.
    static constexpr uint64_t kMaxFileBytes = 320ull << 20;
    static constexpr size_t kMaxEntries = 10000;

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
    // one log line says so; so does a store file beyond the limits above. When the lock
    // cannot be taken at all (a read-only folder), the store is read all the same, nothing in
    // the folder is changed and saving is off for the run.
    static OpenResult Open(const std::filesystem::path& folder);
    // As Open, but the store file is read and judged on a worker thread: this returns once the
    // folder's lock is taken (Busy as Open does), and the first call that needs the store waits
    // for the reading to end; what it logs is logged by that call. Without threads (the
    // browser) it is Open.
    static OpenResult OpenInBackground(const std::filesystem::path& folder);
    // True when Save refuses for the rest of the run (see Open).
    static bool SavingOff();
    // True when the last Open found a store file that was not a store and moved it aside
    // (to *aside, when given).
    static bool MovedAsideAtOpen(std::filesystem::path* aside = nullptr);
    static std::filesystem::path Folder();
    static std::filesystem::path FilePath();

    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static int32_t GetInt(const std::string& key, int32_t fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    // Sets a string and integers at once: no save sees one without the others.
    static void SetStringWithInts(const std::string& key, const std::string& value,
                                  const std::vector<std::pair<std::string, int32_t>>& ints);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the whole store with the atomic writer (engine/AtomicFile.h). Returns false (and
    // logs one line) when it failed; the old file is then untouched, except when only the
    // final folder flush failed: the new file is then in place but may not yet be durable.
    // The values are put in their file form under the store's lock and written outside it,
    // so getting and setting values never waits for the disk. Saves run one at a time, in
    // the order they were called. Before it writes, a save checks that the folder is still
    // the one it locked: a folder deleted meanwhile is made again and locked anew (saving
    // goes off for the run when another running copy holds it).
    static bool Save();

    // The file operations of loading and saving, where tests can make them fail.
    using FileStep = engine::FileStep;
    // The hook is asked before each step; a non-zero result makes that step fail with that
    // errno value as if the system call had. An empty function removes it. It must not call
    // PlayerPrefs. It is the atomic writer's hook, so it is asked about every file written.
    static void SetFaultHookForTests(std::function<int(FileStep)> hook);

    // Forgets everything in memory, the chosen folder and the fault hook, and lets go of the
    // folder's lock (tests).
    static void ResetForTests();
};

}  // namespace engine
