// Dated copies of the saved progress in the data folder's "backups" folder: made on demand or
// once a day, the newest seven of the app's own kept, checked before they replace anything.
// Everything here works on the disk: the corner runs it on the save writer's thread.
// A backup carries, beside the progress, the app's records kept under keys of their own (the
// practice record, under "sides"): a restore puts them back (a backup without one clears it)
// and a reset clears them, each after the copy of what it replaces.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"

namespace parents {

struct BackupEntry {
    std::filesystem::path file;
    std::string made;  // "yyyy-MM-dd HH:mm:ss", local time, as recorded inside
    std::string kind;  // "manual", "daily", "before-reset" or "before-restore"
    // Made by this app in this folder; only those are ever pruned. A backup copied in from
    // elsewhere (or made by an older version, which recorded no folder) is kept until a
    // parent deletes it.
    bool own = false;
    // What the progress in it holds: the star total and the letters learned at least once.
    int stars = 0;
    int learned = 0;
};

class Backups {
  public:
    static constexpr size_t kKept = 7;
    // A backup is the stored progress and a few fields: it is made, listed and read up to
    // what the settings store can hold, so that any backup made can be restored.
    static constexpr uintmax_t kMaxFileBytes = engine::PlayerPrefs::kMaxFileBytes;
    // The settings key of this folder's mark, written into every backup made here.
    static constexpr const char* kFolderMarkKey = "backups.folder";

    // The folder of the backups: "backups" in the settings store's folder.
    static std::filesystem::path Folder();

    // Reasons (why) are short texts for the parent, in Chinese.
    // Writes the stored progress as a backup of that kind made at `when`; false (and why) when
    // there is no stored progress, it does not read back as progress, or the file could not be
    // written. Then keeps the newest kKept of the app's own backups by the time recorded in
    // them, never the one just written. With keepUnreadable, progress that does not read is
    // copied all the same (before it is replaced; such a copy is never listed or pruned).
    static bool Make(const std::string& kind, std::time_t when, std::string& why,
                     bool keepUnreadable = false);
    // A daily backup unless a daily one was made on the day of `when`, or there is nothing
    // stored that reads. Also removes what an interrupted backup left behind.
    static void MakeDaily(std::time_t when);

    // The backups whose progress reads, newest first by the time recorded in them. Files that
    // are not backups, or do not read, are left out.
    static std::vector<BackupEntry> List();

    // Reads the stored progress text out of a backup file and checks that it reads back as a
    // whole progress record; false with why otherwise.
    static bool Read(const std::filesystem::path& file, std::string& stored, std::string& why);

    // Puts the backup's progress in place of the live one and writes the store. The live
    // progress is copied first ("before-restore"); when that copy cannot be made, nothing is
    // replaced. Nothing changes when the backup does not read or the store cannot be written.
    static bool Restore(const std::filesystem::path& file, std::time_t when, std::string& why);
    // Removes the live progress from the store, after a copy of it ("before-reset"); nothing
    // changes when the copy cannot be made or the store cannot be written.
    static bool Reset(std::time_t when, std::string& why);

    // Removes the temporary files of backups an interrupted write left behind.
    static void RemoveLeftovers();
};

}  // namespace parents
