// Dated copies of the saved progress: writing, listing, checking, restoring and resetting.
#include "game/parents/Backups.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AllGameData.h"
#include "game/save/DataManager.h"
#include "game/save/StoredProgress.h"

namespace parents {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kPrefix = "progress-";
constexpr const char* kSuffix = ".json";
constexpr const char* kApp = "pinyin-pets";

std::string ProgressKey() {
    return DataManager::Instance ? DataManager::Instance->dataKey : std::string("pinyin0");
}

std::string Stamp(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

// "progress-20261224-103005-042-daily.json": names sort by the time they were made (the
// milliseconds keep two made within one second in order).
std::string FileName(std::time_t when, const std::string& kind) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count() %
                    1000;
    char part[8];
    std::snprintf(part, sizeof part, "-%03d-", static_cast<int>(ms));
    return kPrefix + Stamp(when, "%Y%m%d-%H%M%S") + part + kind + kSuffix;
}

bool IsBackupName(const std::string& name) {
    return name.size() > std::string(kPrefix).size() + std::string(kSuffix).size() &&
           name.rfind(kPrefix, 0) == 0 &&
           name.compare(name.size() - std::string(kSuffix).size(), std::string::npos, kSuffix) == 0;
}

bool ReadText(const fs::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        why = "不是文件";
        return false;
    }
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > Backups::kMaxFileBytes) {
        why = ec ? "读不出来" : "太大，不是备份";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    if (!in || in.bad()) {
        why = "读不出来";
        return false;
    }
    text = std::move(buf).str();
    return true;
}

// Flushes a file or a folder to the disk; false when it could not be opened or flushed.
bool SyncPath(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes text next to its place, flushes it and renames it there (then flushes the folder), so
// a backup is whole or absent, even across a power cut.
bool WriteWhole(const fs::path& file, const std::string& text, std::string& why) {
    const fs::path temp = file.string() + ".part";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            why = "写不进 " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    if (!SyncPath(temp, false)) {
        why = "写不进 " + temp.string();
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        why = "写不进 " + file.string() + "（" + ec.message() + "）";
        fs::remove(temp, ec);
        return false;
    }
    if (!SyncPath(file.parent_path(), true)) {
        engine::Log::Info("backups: the folder " + file.parent_path().string() +
                          " could not be flushed; the new backup may not be on the disk yet");
    }
    return true;
}

void KeepNewest() {
    std::vector<BackupEntry> all = Backups::List();
    for (size_t i = Backups::kKept; i < all.size(); ++i) {
        std::error_code ec;
        fs::remove(all[i].file, ec);
    }
}

}  // namespace

fs::path Backups::Folder() {
    return engine::PlayerPrefs::Folder() / "backups";
}

bool Backups::Make(const std::string& kind, std::time_t when, std::string& why) {
    const std::string key = ProgressKey();
    if (DataManager* dm = DataManager::Instance) {
        dm->SaveData();
        dm->FinishSaves();  // the copy is of the progress as it is now on disk
    }
    if (!engine::PlayerPrefs::HasKey(key)) {
        why = "还没有学习进度";
        return false;
    }
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    if (ec) {
        why = "不能建立文件夹 " + Folder().string() + "（" + ec.message() + "）";
        return false;
    }
    Json doc = {{"app", kApp},
                {"key", key},
                {"made", Stamp(when, "%Y-%m-%d %H:%M:%S")},
                {"kind", kind},
                {"progress", engine::PlayerPrefs::GetString(key)}};
    fs::path file = Folder() / FileName(when, kind);
    for (int n = 2; fs::exists(file, ec); ++n) {
        file = Folder() / (FileName(when, kind + "-" + std::to_string(n)));
    }
    if (!WriteWhole(file, doc.dump(1), why)) return false;
    KeepNewest();
    return true;
}

void Backups::MakeDaily(std::time_t when) {
    const std::string today = Stamp(when, "%Y-%m-%d");
    for (const BackupEntry& b : List()) {
        if (b.kind == "daily" && b.made.rfind(today, 0) == 0) return;
    }
    std::string why;
    if (!Make("daily", when, why) && engine::PlayerPrefs::HasKey(ProgressKey())) {
        engine::Log::Info("backups: the daily copy was not made: " + why);
    }
}

std::vector<BackupEntry> Backups::List() {
    std::vector<BackupEntry> out;
    std::error_code ec;
    for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsBackupName(name)) continue;
        std::string text, why;
        if (!ReadText(it->path(), text, why)) continue;
        const Json doc = Json::parse(text, nullptr, false);
        if (!doc.is_object() || !doc.contains("made") || !doc["made"].is_string()) continue;
        BackupEntry e;
        e.file = it->path();
        e.made = doc["made"].get<std::string>();
        if (doc.contains("kind") && doc["kind"].is_string())
            e.kind = doc["kind"].get<std::string>();
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
        return a.file.filename() > b.file.filename();
    });
    return out;
}

bool Backups::Read(const fs::path& file, std::string& stored, std::string& why) {
    std::string text;
    if (!ReadText(file, text, why)) return false;
    const Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("progress") || !doc["progress"].is_string()) {
        why = "不是学习进度的备份";
        return false;
    }
    stored = doc["progress"].get<std::string>();
    AllGameData check;
    std::string failure;
    if (!DecodeStoredProgress(stored, check, failure)) {
        engine::Log::Info("backups: " + file.filename().string() + ": the progress " + failure);
        why = "里的进度读不出来";
        return false;
    }
    return true;
}

bool Backups::Restore(const fs::path& file, std::time_t when, std::string& why) {
    std::string stored;
    if (!Read(file, stored, why)) return false;
    std::string ignored;
    Make("before-restore", when, ignored);  // nothing to keep on a blank progress
    const std::string key = ProgressKey();
    engine::PlayerPrefs::SetString(key, stored);
    if (DataManager::Instance) DataManager::Instance->GetGameData(key);
    if (!engine::PlayerPrefs::Save()) {
        why = "恢复的进度没能写入";
        return false;
    }
    return true;
}

bool Backups::Reset(std::time_t when, std::string& why) {
    const std::string key = ProgressKey();
    if (engine::PlayerPrefs::HasKey(key) && !Make("before-reset", when, why)) return false;
    engine::PlayerPrefs::DeleteKey(key);
    if (DataManager* dm = DataManager::Instance) {
        dm->MainData = AllGameData();
        dm->MainData.AddAllData();
        dm->loadData = true;
    }
    if (!engine::PlayerPrefs::Save()) {
        why = "没能写入";
        return false;
    }
    return true;
}

}  // namespace parents
