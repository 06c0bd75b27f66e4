// Dated copies of the saved progress: writing, listing, checking, restoring and resetting.
#include "game/parents/Backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <tuple>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "game/save/AllGameData.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"
#include "game/save/StoredProgress.h"

namespace parents {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::AtomicFile;

constexpr const char* kPrefix = "progress-";
constexpr const char* kSuffix = ".json";
constexpr const char* kApp = "pinyin-pets";
// What an interrupted backup of an earlier version left: "<backup>.json.part".
constexpr const char* kOldPartSuffix = ".json.part";

// The store key that holds the progress. Make, Restore and Reset all take it from here, so the
// copy made first and the replacement that follows concern the same entry.
std::string ProgressKey() {
    return DataManager::Instance ? DataManager::Instance->dataKey : std::string("pinyin0");
}

// Formats in local time. The result must fit 32 bytes with its closing null: the longest format
// used here, "%Y-%m-%d %H:%M:%S", gives 19 characters.
std::string Stamp(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The size test has to come first: for a shorter s the subtraction would wrap round and
    // compare would throw out_of_range.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// "progress-20261224-103005-042-daily.json" (the milliseconds keep two made within one second
// apart).
std::string FileName(std::time_t when, const std::string& kind) {
    // The milliseconds come from the clock at the call, since `when` counts whole seconds. A
    // remainder of 42 becomes "-042-". Two calls with the same arguments can differ, so a caller
    // has to hold on to the name it got.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count() %
                    1000;
    char part[8];
    std::snprintf(part, sizeof part, "-%03d-", static_cast<int>(ms));
    return kPrefix + Stamp(when, "%Y%m%d-%H%M%S") + part + kind + kSuffix;
}

bool IsBackupName(const std::string& name) {
    // The name must be longer than 9 + 5 = 14 characters, so "progress-.json", with nothing
    // between prefix and suffix, does not count. rfind from position 0 tests only the start.
    return name.size() > std::string(kPrefix).size() + std::string(kSuffix).size() &&
           name.rfind(kPrefix, 0) == 0 && EndsWith(name, kSuffix);
}

// Reads a whole regular file, not through a link, up to kMaxFileBytes.
bool ReadText(const fs::path& file, std::string& text, std::string& why) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a named pipe without a writer
    // from blocking the thread before fstat can turn it away.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = "读不出来";
        return false;
    }
    struct stat st {};
    // Asked of the open descriptor and not of the path, so the answer is about the very file that
    // is read, even if the name passes to another one meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "不是文件";
        return false;
    }
    if (static_cast<uintmax_t>(st.st_size) > Backups::kMaxFileBytes) {
        ::close(fd);
        why = "太大，不是备份";
        return false;
    }
    text.clear();
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The size is tested again with each piece, since the file may have grown after fstat. A
        // total of exactly kMaxFileBytes still passes.
        if (n < 0 || text.size() + static_cast<size_t>(n) > Backups::kMaxFileBytes) {
            ::close(fd);
            why = n < 0 ? "读不出来" : "太大，不是备份";
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The mark of this data folder, made once and kept in the settings store.
std::string FolderMark() {
    // Make writes this mark into the backup and List compares it to tell the app's own files from
    // others. Four numbers of eight hex digits give 32 characters, which fit the buffer with the
    // null.
    std::string mark = engine::PlayerPrefs::GetString(Backups::kFolderMarkKey);
    if (!mark.empty()) return mark;
    std::random_device rd;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
    mark = buf;
    engine::PlayerPrefs::SetString(Backups::kFolderMarkKey, mark);
    // Kept at once: a backup whose mark the store lost would never be pruned.
    engine::PlayerPrefs::Save();
    return mark;
}

// What a backup file holds, read once per version of the file.
struct Reading {
    bool ok = false;
    std::string made, kind, folder;
    int stars = 0, learned = 0;
};

// The app's records kept beside the progress under settings keys of their own, which a backup
// carries with it (only these keys are ever taken from a backup file).
constexpr const char* kSideKeys[] = {practice::kStoreKey};
using Sides = std::map<std::string, std::string>;

Sides LiveSides() {
    Sides out;
    for (const char* key : kSideKeys) {
        // A key missing from the store is left out, not entered as empty text, so that undoing
        // with PutSides removes it again instead of leaving an empty record.
        if (engine::PlayerPrefs::HasKey(key)) out[key] = engine::PlayerPrefs::GetString(key);
    }
    return out;
}

// Puts sides in place of the live ones: a key sides lacks is removed.
void PutSides(const Sides& sides) {
    // Walks kSideKeys and not the given map, so a key outside the list is never written, and
    // PutSides({}) clears all of them, as Reset needs. The caller still has to call
    // PlayerPrefs::Save.
    for (const char* key : kSideKeys) {
        auto it = sides.find(key);
        if (it != sides.end()) {
            engine::PlayerPrefs::SetString(key, it->second);
        } else {
            engine::PlayerPrefs::DeleteKey(key);
        }
    }
}

// The side records of a backup document; members that are not text are left out.
Sides SidesOf(const nlohmann::json& doc) {
    Sides out;
    const auto it = doc.find("sides");
    if (it == doc.end() || !it->is_object()) return out;
    for (const char* key : kSideKeys) {
        const auto v = it->find(key);
        if (v != it->end() && v->is_string()) out[key] = v->get<std::string>();
    }
    return out;
}
using FileVersion = std::tuple<std::string, uintmax_t, int64_t, int64_t>;

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
std::map<FileVersion, Reading>& Cache() {
    static std::map<FileVersion, Reading> cache;
    return cache;
}

// Parses a backup; the progress it holds goes into *stored when asked for.
Reading ReadBackup(const fs::path& file, std::string* stored, std::string& why,
                   Sides* sides = nullptr) {
    // Works in stages, each with its own reason: read the file, parse it, find the progress text,
    // decode it. *stored and *sides are written only at the end, so a failed read leaves the
    // caller's values alone.
    Reading r;
    std::string text;
    if (!ReadText(file, text, why)) return r;
    // With false as the third argument nothing is thrown: broken JSON gives a discarded value,
    // which fails the is_object test.
    const Json doc = Json::parse(text, nullptr, false);
    // The text may be as large as kMaxFileBytes and doc holds its own copy, so the memory goes
    // back before the progress is decoded.
    text.clear();
    text.shrink_to_fit();
    if (!doc.is_object() || !doc.contains("progress") || !doc["progress"].is_string()) {
        why = "不是学习进度的备份";
        return r;
    }
    const std::string& progress = doc["progress"].get_ref<const std::string&>();
    AllGameData check;
    std::string failure;
    if (!DecodeStoredProgress(progress, check, failure)) {
        engine::Log::Info("backups: " + file.filename().string() + ": the progress " + failure);
        why = "里的进度读不出来";
        return r;
    }
    auto field = [&](const char* name) {
        const auto it = doc.find(name);
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    r.ok = true;
    r.made = field("made");
    r.kind = field("kind");
    r.folder = field("folder");
    r.stars = check.StarNum.DataInt();
    r.learned = static_cast<int>(check.AlphabetLearn.StringList().size());
    if (stored) *stored = progress;
    if (sides) *sides = SidesOf(doc);
    return r;
}

// As ReadBackup, for listing: files already read are not decoded again while unchanged.
Reading ReadForList(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // Path, size and modification time stand for the content: a write that changes the size or the
    // time gives another key, and the file is decoded anew.
    const FileVersion version{file.string(), static_cast<uintmax_t>(st.st_size),
                              static_cast<int64_t>(st.st_mtim.tv_sec),
                              static_cast<int64_t>(st.st_mtim.tv_nsec)};
    {
        // Held only for the lookup, so the slow decode below runs unlocked. Two threads may decode
        // the same file; the second then stores its result over the first.
        std::lock_guard lock(CacheMutex());
        const auto it = Cache().find(version);
        if (it != Cache().end()) return it->second;
    }
    std::string why;
    Reading r = ReadBackup(file, nullptr, why);
    std::lock_guard lock(CacheMutex());
    // Entries of changed or deleted files are not removed singly, so the whole cache is dropped
    // once it passes 256. Failed readings are stored too, which spares a bad file a decode at each
    // listing.
    if (Cache().size() > 256) Cache().clear();
    Cache()[version] = r;
    return r;
}

bool Newer(const BackupEntry& a, const BackupEntry& b) {
    // `made` as Make writes it has the year first and fixed widths, so comparing text compares
    // times: "2026-12-24 10:30:05" is newer than "2026-12-24 09:59:59".
    if (a.made != b.made) return a.made > b.made;
    return a.file.filename() > b.file.filename();
}

// Keeps `kept` and the newest kKept - 1 other backups of the app's own that read.
void KeepNewest(const fs::path& kept) {
    std::vector<BackupEntry> own;
    for (BackupEntry& e : Backups::List()) {
        if (e.own && e.file != kept) own.push_back(std::move(e));
    }
    // List gives the newest first, so with kKept at 7 the entries 0 to 5 stay and deletion starts
    // at index 6; `kept` makes the seventh. A file that cannot be deleted is passed over and met
    // again at the next pruning.
    for (size_t i = Backups::kKept - 1; i < own.size(); ++i) {
        std::error_code ec;
        fs::remove(own[i].file, ec);
    }
}

bool MakeFolder(std::string& why) {
    std::string reason;
    if (!AtomicFile::MakeFolder(Backups::Folder(), AtomicFile::Folder::RealOnly, reason)) {
        why = "不能用文件夹 " + Backups::Folder().string() + "（" + reason + "）";
        return false;
    }
    return true;
}

}  // namespace

fs::path Backups::Folder() {
    return engine::PlayerPrefs::Folder() / "backups";
}

bool Backups::Make(const std::string& kind, std::time_t when, std::string& why,
                   bool keepUnreadable) {
    const std::string key = ProgressKey();
    if (!engine::PlayerPrefs::HasKey(key)) {
        why = "还没有学习进度";
        return false;
    }
    const std::string stored = engine::PlayerPrefs::GetString(key);
    {
        AllGameData check;
        std::string failure;
        if (!DecodeStoredProgress(stored, check, failure)) {
            engine::Log::Info("backups: the stored progress " + failure);
            if (!keepUnreadable) {
                why = "现在的进度读不出来";
                return false;
            }
        }
    }
    if (!MakeFolder(why)) return false;
    Json doc = {{"app", kApp},
                {"key", key},
                {"made", Stamp(when, "%Y-%m-%d %H:%M:%S")},
                {"kind", kind},
                {"folder", FolderMark()},
                {"progress", stored}};
    Json sides = Json::object();
    for (const auto& [k, v] : LiveSides()) sides[k] = v;
    doc["sides"] = std::move(sides);
    std::string text = doc.dump(1);
    // ReadText refuses anything larger, so a bigger file could be written but never restored.
    // Escaping and the added fields make this text longer than the progress itself.
    if (text.size() > kMaxFileBytes) {
        why = "进度太大，做不成能恢复的备份";
        return false;
    }
    std::error_code ec;
    std::string name = FileName(when, kind);
    // A taken name gets a number after its kind: "manual", then "manual-2", then "manual-3". The
    // kind recorded inside the file stays "manual".
    for (int n = 2; fs::exists(Folder() / name, ec) || ec; ++n) {
        name = FileName(when, kind + "-" + std::to_string(n));
    }
    const auto r = AtomicFile::Write(Folder(), name, text, AtomicFile::Folder::RealOnly);
    if (!r.ok && !r.inPlace) {
        why = "写不进 " + (Folder() / name).string() + "（" + r.why + "）";
        return false;
    }
    if (!r.ok) {
        engine::Log::Info("backups: " + r.why + "; the new backup may not be on the disk yet");
    }
    // Pruning waits until the new file is written, so a failed write costs no older backup.
    KeepNewest(Folder() / name);
    if (!fs::is_regular_file(Folder() / name, ec)) {
        why = "备份没有留下";
        return false;
    }
    return true;
}

void Backups::MakeDaily(std::time_t when) {
    // Stands before the early return below, so leftovers go even on a day that already has its
    // daily copy.
    RemoveLeftovers();
    const std::string today = Stamp(when, "%Y-%m-%d");
    for (const BackupEntry& b : List()) {
        if (b.own && b.kind == "daily" && b.made.rfind(today, 0) == 0) return;
    }
    std::string why;
    if (!Make("daily", when, why) && engine::PlayerPrefs::HasKey(ProgressKey())) {
        engine::Log::Info("backups: the daily copy was not made: " + why);
    }
}

std::vector<BackupEntry> Backups::List() {
    std::vector<BackupEntry> out;
    const std::string mark = engine::PlayerPrefs::GetString(kFolderMarkKey);
    std::error_code ec;
    for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsBackupName(name)) continue;
        const Reading r = ReadForList(it->path());
        if (!r.ok) continue;
        BackupEntry e;
        e.file = it->path();
        e.made = r.made;
        e.kind = r.kind;
        // Without the empty test, a store that has no mark yet would match files that record no
        // folder, and those would become open to pruning.
        e.own = !mark.empty() && r.folder == mark;
        e.stars = r.stars;
        e.learned = r.learned;
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), Newer);
    return out;
}

bool Backups::Read(const fs::path& file, std::string& stored, std::string& why) {
    return ReadBackup(file, &stored, why).ok;
}

bool Backups::Restore(const fs::path& file, std::time_t when, std::string& why) {
    std::string stored;
    Sides sides;
    // The backup is read fully into memory before the live progress is copied, because that copy
    // ends in KeepNewest, which may delete the very file being restored.
    if (!ReadBackup(file, &stored, why, &sides).ok) {
        why = "这个备份" + why;
        return false;
    }
    const std::string key = ProgressKey();
    const bool hadProgress = engine::PlayerPrefs::HasKey(key);
    // Kept for the undo below. hadProgress is needed beside it, since the text alone does not tell
    // a missing key from an empty value.
    const std::string before = engine::PlayerPrefs::GetString(key);
    if (hadProgress) {
        std::string copyWhy;
        if (!Make("before-restore", when, copyWhy, /*keepUnreadable=*/true)) {
            why = "现在的进度没能先备份（" + copyWhy + "）";
            return false;
        }
    }
    const Sides sidesBefore = LiveSides();
    engine::PlayerPrefs::SetString(key, stored);
    PutSides(sides);
    if (!engine::PlayerPrefs::Save()) {
        // Nothing is replaced: the store in memory holds what the disk holds.
        PutSides(sidesBefore);
        if (hadProgress) {
            engine::PlayerPrefs::SetString(key, before);
        } else {
            engine::PlayerPrefs::DeleteKey(key);
        }
        why = "恢复的进度没能写入";
        return false;
    }
    return true;
}

bool Backups::Reset(std::time_t when, std::string& why) {
    const std::string key = ProgressKey();
    if (!engine::PlayerPrefs::HasKey(key)) {
        if (engine::PlayerPrefs::Save()) return true;
        why = "没能写入";
        return false;
    }
    const std::string before = engine::PlayerPrefs::GetString(key);
    // Make has already filled `why` when it fails, and at this point nothing has been removed yet.
    if (!Make("before-reset", when, why, /*keepUnreadable=*/true)) return false;
    const Sides sidesBefore = LiveSides();
    engine::PlayerPrefs::DeleteKey(key);
    PutSides({});
    if (!engine::PlayerPrefs::Save()) {
        PutSides(sidesBefore);
        engine::PlayerPrefs::SetString(key, before);
        why = "没能写入";
        return false;
    }
    return true;
}

void Backups::RemoveLeftovers() {
    const fs::path folder = Folder();
    for (const auto& p : AtomicFile::RemoveLeftovers(
             folder, [](const std::string& target) { return IsBackupName(target); })) {
        engine::Log::Info("backups: removed unfinished backup " + p.string());
    }
    std::error_code ec;
    // The paths are gathered first and unlinked after the walk, since it is unspecified whether a
    // directory iterator sees changes made while it runs.
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EndsWith(name, kOldPartSuffix) &&
            IsBackupName(name.substr(0, name.size() - std::string(".part").size()))) {
            old.push_back(it->path());
        }
    }
    for (const auto& p : old) {
        if (::unlink(p.c_str()) == 0) {
            engine::Log::Info("backups: removed unfinished backup " + p.string());
        }
    }
}

}  // namespace parents
