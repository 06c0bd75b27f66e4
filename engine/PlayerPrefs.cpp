// The settings store: typed values in memory, one JSON file on disk, replaced atomically.
//
// File form (UTF-8 JSON):
//   {"format": "pinyin-pets settings", "version": 1,
//    "entries": [{"key": "name", "type": "string" | "int" | "float", "value": ...}, ...]}
// A key or string value that is not valid UTF-8 is written as "keyBase64" / "valueBase64"
// (the Base64 of its bytes) in place of "key" / "value", so every byte string round-trips.
// A float that is not finite is written as the text "NaN", "Infinity" or "-Infinity".
#include "engine/PlayerPrefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "BuildConfig.h"
#include "engine/AtomicFile.h"
#include "engine/Crypto.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Portability.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Value = std::variant<std::string, int32_t, float>;
using FileStep = PlayerPrefs::FileStep;

constexpr const char* kFormat = "pinyin-pets settings";
constexpr int kVersion = 1;

struct State {
    // Held across the disk work of a save (in that order before `mutex`), so that saves reach
    // the disk one at a time and in order; the values' lock is held only while the store is
    // put into its file form.
    std::mutex saveMutex;
    std::mutex mutex;
    std::optional<fs::path> folder;
    bool loaded = false;
    // Set when saving would overwrite a store file that could not be read, when another
    // process holds the folder, or when the folder's lock could not be taken.
    bool saveBlocked = false;
    std::string blockedWhy;
    // The open lock file while this process holds the folder, else -1.
    int lockFd = -1;
    // The store file moved aside as unreadable by the last load (empty when none was).
    fs::path movedAside;
    std::map<std::string, Value> values;
    // A store file being read on a worker (OpenInBackground): it holds both locks while it reads,
    // so that whatever needs the store waits for it; joined by the first call that takes the lock
    // after it.
    std::thread loader;
    // What that reading had to say, logged by the first call after it on its own thread.
    std::vector<std::string> loadLines;

    ~State() { JoinLoader(); }
    void JoinLoader() {
        if (loader.joinable()) loader.join();
    }
};

State& S() {
    static State s;
    return s;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// The errno value the test hook makes a step fail with, or 0.
int Fault(State&, FileStep step, const fs::path& file) {
    return AtomicFile::Fault(step, file);
}

void Block(State& s, std::string why) {
    s.saveBlocked = true;
    s.blockedWhy = std::move(why);
}

fs::path DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / buildconfig::DATA_FOLDER_NAME;
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] != '\0') {
        home = h;
    } else {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) {
        std::error_code ec;
        fs::path here = fs::current_path(ec);
        fs::path folder = here / buildconfig::DATA_FOLDER_NAME;
        Log::Info("settings store: no home folder known; using " + folder.string());
        return folder;
    }
    return fs::path(home) / ".local" / "share" / buildconfig::DATA_FOLDER_NAME;
}

fs::path FolderLocked(State& s) {
    if (!s.folder) s.folder = DefaultFolder();
    return *s.folder;
}

fs::path FilePathLocked(State& s) {
    return FolderLocked(s) / buildconfig::SETTINGS_FILE_NAME;
}

// ---------------------------------------------------------------- file form

// The end of the run of bytes of t from `from` that stand for themselves in a JSON string (no
// control character, quote or backslash), eight bytes at a time where it can.
size_t PlainEnd(std::string_view t, size_t from) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    while (t.size() - from >= 8) {
        uint64_t w = 0;
        std::memcpy(&w, t.data() + from, 8);
        // Some byte below 0x20, or equal to a quote or a backslash.
        if (((w - ones * 0x20) & ~w & highs) != 0 || hasZero(w ^ (ones * '"')) ||
            hasZero(w ^ (ones * '\\'))) {
            break;
        }
        from += 8;
    }
    while (from < t.size()) {
        const auto c = static_cast<unsigned char>(t[from]);
        if (c < 0x20 || c == '"' || c == '\\') break;
        ++from;
    }
    return from;
}

// Appends a JSON string as the library prints it (UTF-8 kept as it stands): text with nothing
// to escape is copied whole, anything else is printed by the library itself.
void AppendString(std::string& out, const std::string& utf8) {
    if (PlainEnd(utf8, 0) != utf8.size()) {
        out += Json(utf8).dump();
        return;
    }
    out += '"';
    out += utf8;
    out += '"';
}

// `"<field>": "<text>"` for UTF-8 text, else `"<field>Base64": "<its Base64>"`.
void AppendText(std::string& out, const char* field, const std::string& bytes) {
    out += '"';
    out += field;
    if (IsValidUtf8(bytes)) {
        out += "\": ";
        AppendString(out, bytes);
    } else {
        out += "Base64\": ";
        AppendString(out, crypto::Base64Encode(bytes));
    }
}

// The file form, byte for byte as the JSON library prints the document with an indent of two
// and a final line break, without building the document: the stored progress, megabytes long,
// is copied once.
std::string Serialize(const std::map<std::string, Value>& values) {
    size_t room = 128;
    for (const auto& [key, value] : values) {
        room += 80 + key.size();
        if (const auto* str = std::get_if<std::string>(&value)) room += str->size();
    }
    std::string out;
    out.reserve(room);
    out += "{\n  \"format\": \"";
    out += kFormat;
    out += "\",\n  \"version\": ";
    out += std::to_string(kVersion);
    out += ",\n  \"entries\": [";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n    {\n      " : ",\n    {\n      ";
        first = false;
        AppendText(out, "key", key);
        out += ",\n      \"type\": ";
        if (const auto* str = std::get_if<std::string>(&value)) {
            out += "\"string\",\n      ";
            AppendText(out, "value", *str);
        } else if (const auto* i = std::get_if<int32_t>(&value)) {
            out += "\"int\",\n      \"value\": ";
            out += std::to_string(*i);
        } else {
            const float f = std::get<float>(value);
            out += "\"float\",\n      \"value\": ";
            if (std::isnan(f)) {
                out += "\"NaN\"";
            } else if (std::isinf(f)) {
                out += f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
            } else {
                out += Json(static_cast<double>(f)).dump();  // exact, with round-trip digits
            }
        }
        out += "\n    }";
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Reads "<field>" (UTF-8 text) or "<field>Base64" (any bytes); exactly one must be there.
std::optional<std::string> GetText(const Json& entry, const std::string& field) {
    const auto plain = entry.find(field);
    const auto coded = entry.find(field + "Base64");
    if ((plain == entry.end()) == (coded == entry.end())) return std::nullopt;
    if (plain != entry.end()) {
        if (!plain->is_string()) return std::nullopt;
        return plain->get<std::string>();
    }
    if (!coded->is_string()) return std::nullopt;
    return crypto::Base64Decode(coded->get_ref<const std::string&>());
}

std::optional<Value> ParseValue(const Json& entry) {
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "string") {
        auto text = GetText(entry, "value");
        if (!text) return std::nullopt;
        return Value(std::move(*text));
    }
    const auto v = entry.find("value");
    if (v == entry.end()) return std::nullopt;
    if (name == "int") {
        if (v->is_number_unsigned()) {
            const auto u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return Value(static_cast<int32_t>(u));
        }
        if (v->is_number_integer()) {
            const auto x = v->get<int64_t>();
            if (x < std::numeric_limits<int32_t>::min() ||
                x > std::numeric_limits<int32_t>::max()) {
                return std::nullopt;
            }
            return Value(static_cast<int32_t>(x));
        }
        return std::nullopt;
    }
    if (name == "float") {
        if (v->is_string()) {
            const auto& t = v->get_ref<const std::string&>();
            if (t == "NaN") return Value(std::numeric_limits<float>::quiet_NaN());
            if (t == "Infinity") return Value(std::numeric_limits<float>::infinity());
            if (t == "-Infinity") return Value(-std::numeric_limits<float>::infinity());
            return std::nullopt;
        }
        if (!v->is_number()) return std::nullopt;
        const double d = v->get<double>();
        const auto f = static_cast<float>(d);
        if (!std::isfinite(f)) return std::nullopt;  // out of float range
        return Value(f);
    }
    return std::nullopt;
}

// Fills `out` from a parsed document; on a wrong shape says why and leaves `out` unchanged.
bool FromJson(const Json& doc, std::map<std::string, Value>& out, std::string& why) {
    if (!doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat) {
        why = "not a settings file";
        return false;
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() ||
        version->get<int64_t>() != kVersion) {
        why = "unknown version";
        return false;
    }
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array()) {
        why = "no entry list";
        return false;
    }
    std::map<std::string, Value> values;
    size_t index = 0;
    for (const auto& e : *entries) {
        const std::string where = "entry " + std::to_string(index++);
        if (!e.is_object()) {
            why = where + " is not an object";
            return false;
        }
        auto key = GetText(e, "key");
        if (!key) {
            why = where + " has no valid key";
            return false;
        }
        auto value = ParseValue(e);
        if (!value) {
            why = where + " has no valid typed value";
            return false;
        }
        if (!values.emplace(std::move(*key), std::move(*value)).second) {
            why = where + " repeats a key";
            return false;
        }
    }
    out = std::move(values);
    return true;
}

// Reads a store in exactly the layout Serialize writes, without building the JSON document.
// Anything else (another layout, a Base64 field, a value or string the general reading might
// judge otherwise) gives nullopt, and the general reading below then decides, errors and all;
// what this one takes reads exactly as the general one would read it.
class WrittenFormReader {
  public:
    explicit WrittenFormReader(std::string_view text) : t_(text) {}

    std::optional<std::map<std::string, Value>> Read() {
        std::map<std::string, Value> values;
        if (!Lit("{\n  \"format\": \"") || !Lit(kFormat) || !Lit("\",\n  \"version\": ") ||
            !Lit(std::to_string(kVersion)) || !Lit(",\n  \"entries\": [")) {
            return std::nullopt;
        }
        if (Lit("]\n}\n")) return End(std::move(values));
        do {
            std::string key, type, text;
            std::string_view number;
            bool isText = false;
            if (!Lit("\n    {\n      \"key\": ") || !String(key) || !Lit(",\n      \"type\": ") ||
                !String(type) || !Lit(",\n      \"value\": ")) {
                return std::nullopt;
            }
            if (Peek('"')) {
                if (!String(text)) return std::nullopt;
                isText = true;
            } else if (!Number(number)) {
                return std::nullopt;
            }
            if (!Lit("\n    }")) return std::nullopt;
            std::optional<Value> value;
            if (type == "string") {
                if (!isText) return std::nullopt;
                value = Value(std::move(text));
            } else {
                // The few numbers are read by the general path's own rules.
                Json entry = Json::object();
                entry["type"] = type;
                entry["value"] = isText ? Json(text) : Json::parse(number, nullptr, false);
                value = ParseValue(entry);
            }
            if (!value || values.size() >= PlayerPrefs::kMaxEntries) return std::nullopt;
            if (!values.emplace(std::move(key), std::move(*value)).second) return std::nullopt;
        } while (Lit(","));
        if (!Lit("\n  ]\n}\n")) return std::nullopt;
        return End(std::move(values));
    }

  private:
    std::optional<std::map<std::string, Value>> End(std::map<std::string, Value> values) {
        if (p_ != t_.size()) return std::nullopt;
        return values;
    }

    bool Lit(std::string_view s) {
        if (t_.compare(p_, s.size(), s) != 0) return false;
        p_ += s.size();
        return true;
    }
    bool Peek(char c) const { return p_ < t_.size() && t_[p_] == c; }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A JSON string holding UTF-8 text; escapes of surrogates are left to the general reading.
    bool String(std::string& out) {
        if (!Lit("\"")) return false;
        const size_t close = t_.find('"', p_);
        if (close == std::string_view::npos) return false;
        out.clear();
        out.reserve(close - p_);
        while (p_ < t_.size()) {
            const size_t run = PlainEnd(t_, p_);
            out.append(t_.data() + p_, run - p_);
            p_ = run;
            if (p_ >= t_.size()) return false;
            const char c = t_[p_++];
            if (c == '"') return IsValidUtf8(out);
            if (c != '\\' || p_ >= t_.size()) return false;  // a control character as it stands
            switch (t_[p_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (t_.size() - p_ < 4) return false;
                    uint32_t cp = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = Hex(t_[p_++]);
                        if (h < 0) return false;
                        cp = cp << 4 | static_cast<uint32_t>(h);
                    }
                    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | cp >> 6);
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | cp >> 12);
                        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // A JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number(std::string_view& out) {
        const size_t start = p_;
        auto digits = [this] {
            const size_t from = p_;
            while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
            return p_ > from;
        };
        if (Peek('-')) ++p_;
        if (Peek('0')) {
            ++p_;
        } else if (!digits()) {
            return false;
        }
        if (Peek('.')) {
            ++p_;
            if (!digits()) return false;
        }
        if (Peek('e') || Peek('E')) {
            ++p_;
            if (Peek('+') || Peek('-')) ++p_;
            if (!digits()) return false;
        }
        out = t_.substr(start, p_ - start);
        return true;
    }

    std::string_view t_;
    size_t p_ = 0;
};

// ---------------------------------------------------------------- loading

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames without replacing an existing file; true on success, else errno in `err`.
bool RenameNoReplace(const fs::path& from, const fs::path& to, int& err) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS) return false;  // else: file system without the flag
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        err = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

void MoveAside(State& s, const fs::path& file, const std::string& why) {
    const std::string base = file.string() + ".unreadable-" + TimeStamp();
    int err = 0;
    for (int n = 1; n <= 1000; ++n) {
        const fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (RenameNoReplace(file, aside, err)) {
            s.movedAside = aside;
            Log::Info("settings store " + file.string() + " could not be read (" + why +
                      "); moved it to " + aside.string() + " and started empty");
            return;
        }
        if (err != EEXIST) break;
    }
    Block(s, "the unreadable store file is still in place");
    Log::Info("settings store " + file.string() + " could not be read (" + why +
              ") nor moved aside (" + ErrnoText(err) +
              "); started empty and will not save over it");
}

void RemoveLeftoverTemps(const fs::path& folder) {
    const auto removed = AtomicFile::RemoveLeftovers(folder, [](const std::string& target) {
        return target == buildconfig::SETTINGS_FILE_NAME;
    });
    for (const auto& p : removed)
        Log::Info("settings store: removed unfinished save " + p.string());
}

void ReleaseLock(State& s) {
    if (s.lockFd >= 0) ::close(s.lockFd);  // closing the last descriptor drops the lock
    s.lockFd = -1;
}

enum class LockResult { Held, Busy, Failed };

// Takes the folder's lock, creating the folder (private to the user) and the lock file when
// missing; an existing lock file is opened as it is and never changed.
LockResult TakeLock(State& s, const fs::path& folder, std::string& why) {
    if (!AtomicFile::MakeFolder(folder, AtomicFile::Folder::AsGiven, why)) {
        return LockResult::Failed;
    }
    const fs::path file = folder / buildconfig::LOCK_FILE_NAME;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        why = "cannot open " + file.string() + ": " + ErrnoText(errno);
        return LockResult::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        ::close(fd);
        if (err == EWOULDBLOCK) return LockResult::Busy;
        why = "cannot lock " + file.string() + ": " + ErrnoText(err);
        return LockResult::Failed;
    }
    s.lockFd = fd;
    return LockResult::Held;
}

// Reads the whole store file. False with errno in `err` when it could not be opened or read;
// `missing` is set when there is no file, `tooLarge` when it is beyond what a store can be.
bool ReadStoreFile(State& s, const fs::path& file, std::string& text, int& err, bool& missing,
                   bool& tooLarge) {
    missing = false;
    tooLarge = false;
    err = Fault(s, FileStep::OpenStore, file);
    // Non-blocking, so that a pipe put in the store's place is not waited on.
    const int fd =
        err != 0 ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (err == 0) err = errno;
        missing = err == ENOENT;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (static_cast<uint64_t>(st.st_size) > PlayerPrefs::kMaxFileBytes) {
        err = EFBIG;
        tooLarge = true;
    }
    if (err != 0) {
        ::close(fd);
        return false;
    }
    text.clear();
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    bool first = true;
    while (true) {
        ssize_t n = 0;
        if (first && (err = Fault(s, FileStep::ReadStore, file)) != 0) {
            n = -1;
        } else {
            n = ::read(fd, buf, sizeof buf);
            if (n < 0) err = errno;
        }
        first = false;
        if (n < 0 && err == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > PlayerPrefs::kMaxFileBytes) {  // grew while being read
            ::close(fd);
            err = EFBIG;
            tooLarge = true;
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::string TooLargeText() {
    return "it is larger than a store can be (" + std::to_string(PlayerPrefs::kMaxFileBytes) +
           " bytes, " + std::to_string(PlayerPrefs::kMaxEntries) + " entries)";
}

// The first part of a load: takes the folder's lock and clears what a save left unfinished;
// `holder` says whether this process holds the folder.
PlayerPrefs::OpenResult LockFolderLocked(State& s, bool& holder) {
    s.values.clear();
    s.saveBlocked = false;
    s.blockedWhy.clear();
    s.movedAside.clear();
    s.loaded = true;
    ReleaseLock(s);
    const fs::path folder = FolderLocked(s);
    const fs::path file = FilePathLocked(s);

    std::string why;
    holder = true;
    switch (TakeLock(s, folder, why)) {
        case LockResult::Busy:
            // Another copy of the app owns everything in the folder: read and touch nothing.
            Block(s, "another running copy of the app holds the folder");
            return PlayerPrefs::OpenResult::Busy;
        case LockResult::Failed:
            // A folder that cannot be written (read-only, another user's): what it holds is
            // still read, and nothing in it is changed.
            Block(s, "the folder could not be locked");
            Log::Info("settings store folder " + folder.string() + " could not be locked (" + why +
                      "); nothing is saved this run");
            holder = false;
            break;
        case LockResult::Held:
            break;
    }
    if (holder) RemoveLeftoverTemps(folder);
    return PlayerPrefs::OpenResult::Ready;
}

// The second part: reads the store file into the values, or judges it.
void ReadLocked(State& s, bool holder) {
    const fs::path file = FilePathLocked(s);
    std::string why;
    std::string text;
    int err = 0;
    bool missing = false, tooLarge = false;
    if (!ReadStoreFile(s, file, text, err, missing, tooLarge)) {
        if (missing || !holder) return;  // said, or first start
        // It may be a good store that could not be read just now, or one too large to take:
        // it stays as it is.
        Block(s, "the store file could not be read");
        Log::Info("settings store " + file.string() + " could not be read (" +
                  (tooLarge ? TooLargeText() : ErrnoText(err)) +
                  "); it is left as it is and nothing is saved this run");
        return;
    }
    // Read whole: only now can it be judged not to be a store. The layout the store writes is
    // read directly; any other goes through the JSON library.
    if (auto written = WrittenFormReader(text).Read()) {
        s.values = std::move(*written);
        return;
    }
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        why = "not JSON";
    } else if (const auto e = doc.find("entries"); doc.is_object() && e != doc.end() &&
                                                   e->is_array() &&
                                                   e->size() > PlayerPrefs::kMaxEntries) {
        Block(s, "the store file has more entries than a store can hold");
        Log::Info("settings store " + file.string() + " could not be read (" + TooLargeText() +
                  "); it is left as it is and nothing is saved this run");
        return;
    } else {
        FromJson(doc, s.values, why);
    }
    if (!why.empty()) {
        s.values.clear();
        if (!holder) {
            Log::Info("settings store " + file.string() + " could not be read (" + why +
                      "); started empty");
            return;
        }
        MoveAside(s, file, why);
    }
}

PlayerPrefs::OpenResult LoadLocked(State& s) {
    s.JoinLoader();
    bool holder = true;
    if (LockFolderLocked(s, holder) == PlayerPrefs::OpenResult::Busy) {
        return PlayerPrefs::OpenResult::Busy;
    }
    ReadLocked(s, holder);
    return PlayerPrefs::OpenResult::Ready;
}

// Called with the values' lock held: a reading on a worker has ended (it held the lock).
void SettleBackgroundLoad(State& s) {
    if (!s.loader.joinable()) return;
    s.JoinLoader();
    for (const std::string& line : s.loadLines) Log::Info(line);
    s.loadLines.clear();
}

void EnsureLoaded(State& s) {
    SettleBackgroundLoad(s);
    if (s.loaded) return;
    if (LoadLocked(s) == PlayerPrefs::OpenResult::Busy) {
        Log::Info("settings store folder " + FolderLocked(s).string() +
                  " is in use by another running copy of the app; nothing is saved this run");
    }
}

// ---------------------------------------------------------------- saving

// Makes sure the lock this process holds is still the folder's own before a save writes into
// it: a folder deleted while the app ran is made again and its lock taken anew, so that a
// second copy that started on it meanwhile is not written over. False (saving off for the run,
// with why) when another copy holds the new folder. Called with the save lock held only.
bool StillHolder(State& s, const fs::path& folder, std::string& why) {
    const fs::path lockFile = folder / buildconfig::LOCK_FILE_NAME;
    struct stat held {
    }, there{};
    if (s.lockFd >= 0 && ::fstat(s.lockFd, &held) == 0 && ::lstat(lockFile.c_str(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
        return true;
    }
    // The folder (or its lock file) is not the one locked at start.
    int old = -1;
    {
        std::lock_guard lock(s.mutex);
        old = s.lockFd;
        s.lockFd = -1;
    }
    State fresh;  // only its lock is used
    const LockResult got = TakeLock(fresh, folder, why);
    std::lock_guard lock(s.mutex);
    if (old >= 0) ::close(old);
    if (got == LockResult::Held) {
        s.lockFd = fresh.lockFd;
        return true;
    }
    if (got == LockResult::Busy) {
        why = "the data folder was made again and another running copy of the app holds it";
    }
    Block(s, why);
    Log::Info("settings store folder " + folder.string() + ": " + why +
              "; nothing is saved this run");
    return false;
}

template <typename T>
T GetTyped(const std::string& key, T fallback) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    const auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;  // stored with another type
}

void SetValue(const std::string& key, Value value) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.insert_or_assign(key, std::move(value));
}

}  // namespace

PlayerPrefs::OpenResult PlayerPrefs::Open(const std::filesystem::path& folder) {
    auto& s = S();
    std::lock_guard disk(s.saveMutex);
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    return LoadLocked(s);
}

PlayerPrefs::OpenResult PlayerPrefs::OpenInBackground(const std::filesystem::path& folder) {
    if constexpr (!kHasThreads) return Open(folder);
    auto& s = S();
    std::unique_lock disk(s.saveMutex);
    std::unique_lock lock(s.mutex);
    s.JoinLoader();
    s.loadLines.clear();
    s.folder = folder;
    bool holder = true;
    if (LockFolderLocked(s, holder) == OpenResult::Busy) return OpenResult::Busy;
    // The worker takes both locks before this returns: nothing can see the store half read.
    std::promise<void> taken;
    std::future<void> hasLocks = taken.get_future();
    s.loader = std::thread([&s, holder, taken = std::move(taken)]() mutable {
        std::lock_guard workerDisk(s.saveMutex);
        std::lock_guard workerLock(s.mutex);
        taken.set_value();
        Log::CaptureOnThisThread(&s.loadLines);
        ReadLocked(s, holder);
        Log::CaptureOnThisThread(nullptr);
    });
    lock.unlock();
    disk.unlock();
    hasLocks.wait();
    return OpenResult::Ready;
}

bool PlayerPrefs::SavingOff() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.saveBlocked;
}

std::filesystem::path PlayerPrefs::Folder() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return FolderLocked(s);
}

std::filesystem::path PlayerPrefs::FilePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return FilePathLocked(s);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.values.count(key) != 0;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    return GetTyped<std::string>(key, fallback);
}
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t fallback) {
    return GetTyped<int32_t>(key, fallback);
}
float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
    return GetTyped<float>(key, fallback);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    SetValue(key, value);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    SetValue(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    SetValue(key, value);
}

void PlayerPrefs::SetStringWithInts(const std::string& key, const std::string& value,
                                    const std::vector<std::pair<std::string, int32_t>>& ints) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.insert_or_assign(key, Value(value));
    for (const auto& [k, v] : ints) s.values.insert_or_assign(k, Value(v));
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.erase(key);
}

void PlayerPrefs::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.clear();
}

bool PlayerPrefs::Save() {
    auto& s = S();
    std::lock_guard disk(s.saveMutex);
    std::string text;
    fs::path folder, file;
    auto fail = [&](const std::string& why) {
        Log::Info("settings store: could not save " + file.string() + ": " + why);
        return false;
    };
    {
        // Only the file form is made under the values' lock: the frame that sets a value
        // never waits for the disk.
        std::lock_guard lock(s.mutex);
        EnsureLoaded(s);
        folder = FolderLocked(s);
        file = FilePathLocked(s);
        if (s.saveBlocked) return fail(s.blockedWhy);
        if (s.values.size() > kMaxEntries) return fail(TooLargeText());
        try {
            text = Serialize(s.values);
        } catch (const std::exception& e) {
            return fail(std::string("cannot encode: ") + e.what());
        }
    }
    // A store that could not be read back is never written.
    if (text.size() > kMaxFileBytes) return fail(TooLargeText());
    std::string why;
    if (!StillHolder(s, folder, why)) return fail(why);
    const AtomicFile::Result r = AtomicFile::Write(folder, buildconfig::SETTINGS_FILE_NAME, text);
    if (!r.ok) return fail(r.why);
    return true;
}

bool PlayerPrefs::MovedAsideAtOpen(std::filesystem::path* aside) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    SettleBackgroundLoad(s);
    if (aside) *aside = s.movedAside;
    return !s.movedAside.empty();
}

void PlayerPrefs::SetFaultHookForTests(std::function<int(FileStep)> hook) {
    if (!hook) return AtomicFile::SetFaultHookForTests(nullptr);
    AtomicFile::SetFaultHookForTests(
        [hook = std::move(hook)](FileStep step, const fs::path&) { return hook(step); });
}

void PlayerPrefs::ResetForTests() {
    auto& s = S();
    std::lock_guard disk(s.saveMutex);
    std::lock_guard lock(s.mutex);
    s.JoinLoader();
    s.loadLines.clear();
    s.folder.reset();
    s.loaded = false;
    s.saveBlocked = false;
    s.blockedWhy.clear();
    ReleaseLock(s);
    s.values.clear();
    s.movedAside.clear();
    AtomicFile::SetFaultHookForTests(nullptr);
}

}  // namespace engine
