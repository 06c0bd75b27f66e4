// Dated copies of the saved progress in the data folder's "backups" folder: made on demand or
// once a day, the newest seven kept, checked before they replace anything.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace parents {

struct BackupEntry {
    std::filesystem::path file;
    std::string made;  // "yyyy-MM-dd HH:mm:ss", local time
    std::string kind;  // "manual", "daily", "before-reset" or "before-restore"
};

class Backups {
  public:
    static constexpr size_t kKept = 7;
    static constexpr uintmax_t kMaxFileBytes = 4u << 20;

    // The folder of the backups: "backups" in the settings store's folder.
    static std::filesystem::path Folder();

    // Reasons (why) are short texts for the parent, in Chinese.
    // Writes the stored progress as a backup of that kind made at `when`; false (and why) when
    // there is no stored progress or the file could not be written. Keeps the newest kKept.
    static bool Make(const std::string& kind, std::time_t when, std::string& why);
    // A daily backup unless one was made on the day of `when`, or there is nothing stored.
    static void MakeDaily(std::time_t when);

    // The backups, newest first. Files that are not backups are left out.
    static std::vector<BackupEntry> List();

    // Reads the stored progress text out of a backup file and checks that it reads back as a
    // whole progress record; false with why otherwise.
    static bool Read(const std::filesystem::path& file, std::string& stored, std::string& why);

    // Puts the backup's progress in place of the live one (a backup of the live progress is
    // made first) and writes the store. Nothing changes when the backup does not read.
    static bool Restore(const std::filesystem::path& file, std::time_t when, std::string& why);
    // Blank progress in place of the live one, after a backup of it.
    static bool Reset(std::time_t when, std::string& why);
};

}  // namespace parents
