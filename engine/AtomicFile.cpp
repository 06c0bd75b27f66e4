// The atomic file writer: temporary file, flush, rename, folder flush.
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Replaces a file by writing a uniquely named temporary file in the same folder and renaming it
// over the target. Write opens the folder once and creates, renames and removes relative to that
// descriptor, so these steps act on the same folder even if its path changes meanwhile. Before
// creating, writing, flushing and renaming it asks Fault, which consults a process-wide hook
// guarded by a mutex. IsTempName recognises the names Write makes, and RemoveLeftovers uses it to
// find what an interrupted run left behind.
constexpr const char* kTempMark = ".tmp-";
// Shared by TempTail, which makes this many letters, and IsTempName, which demands exactly as
// many.
constexpr size_t kTempTail = 6;
constexpr const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::mutex& HookMutex() {
    // A static inside the function exists by its first use, whatever the order in which other
    // statics are initialised.
    static std::mutex m;
    return m;
}
std::function<int(FileStep, const fs::path&)>& Hook() {
    static std::function<int(FileStep, const fs::path&)> hook;
    return hook;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// A process size limit sends SIGXFSZ on a write past it, which would end the app; ignored,
// the write fails with EFBIG like any other failed write.
void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string TempTail() {
    static std::atomic<uint64_t> counter{0};
    // The counter separates calls within one clock tick and the process id separates processes. A
    // repeat is still possible, so Write creates the file exclusively and tries another name.
    uint64_t x =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string tail;
    for (size_t i = 0; i < kTempTail; ++i) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 29;
        // sizeof counts the closing zero of the string, so one is taken off to stay within the 62
        // letters and digits.
        tail += kLetters[x % (sizeof kLetters - 1)];
    }
    return tail;
}

bool WriteAll(int fd, std::string_view data, int& err) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // A write may take only part of the data: with 4 of 10 bytes taken, the next round offers
        // the other 6.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int OpenFolder(const fs::path& folder, AtomicFile::Folder how) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // This refuses a link only as the last part of the path; links further up are still followed.
    if (how == AtomicFile::Folder::RealOnly) flags |= O_NOFOLLOW;
    return ::open(folder.c_str(), flags);
}

}  // namespace

int AtomicFile::Fault(FileStep step, const fs::path& file) {
    std::function<int(FileStep, const fs::path&)> hook;
    {
        std::lock_guard lock(HookMutex());
        if (!Hook()) return 0;
        // The hook is copied under the lock and called outside it, so a hook that sets or removes
        // the hook does not deadlock.
        hook = Hook();
    }
    return hook(step, file);
}

void AtomicFile::SetFaultHookForTests(std::function<int(FileStep, const fs::path&)> hook) {
    std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

bool AtomicFile::MakeFolder(const fs::path& folder, Folder how, std::string& why) {
    std::error_code ec;
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        fs::create_directories(folder.parent_path(), ec);
        if (ec) {
            why = "cannot create the folder: " + ec.message();
            return false;
        }
    }
    // An existing entry is accepted here and keeps its mode; OpenFolder below then decides whether
    // it really is a folder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create the folder: " + ErrnoText(errno);
        return false;
    }
    const int fd = OpenFolder(folder, how);
    if (fd < 0) {
        const int err = errno;
        why = err == ELOOP || err == ENOTDIR ? "not a folder of its own (a link or a file)"
                                             : "cannot open the folder: " + ErrnoText(err);
        return false;
    }
    ::close(fd);
    return true;
}

bool AtomicFile::IsTempName(const std::string& name, std::string* target) {
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) return false;
    // For "save.dat.tmp-aB3xY9" the mark is at 8, and 8 + 5 + 6 is the whole length of 19.
    if (name.size() != mark + std::string_view(kTempMark).size() + kTempTail) return false;
    for (size_t i = name.size() - kTempTail; i < name.size(); ++i) {
        if (!IsLetter(name[i])) return false;
    }
    if (target) *target = name.substr(0, mark);
    return true;
}

std::vector<fs::path> AtomicFile::RemoveLeftovers(
    const fs::path& folder, const std::function<bool(const std::string&)>& which) {
    // Paths are gathered first and removed after the walk, so the iteration does not run over a
    // folder that is changing.
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string target;
        if (!IsTempName(name, &target)) continue;
        if (which && !which(target)) continue;
        stale.push_back(it->path());
    }
    std::vector<fs::path> removed;
    for (const auto& p : stale) {
        if (::unlink(p.c_str()) == 0) removed.push_back(p);
    }
    return removed;
}

AtomicFile::Result AtomicFile::Write(const fs::path& folder, const std::string& name,
                                     std::string_view bytes, Folder how) {
    IgnoreFileSizeSignal();
    Result r;
    const fs::path file = folder / name;
    auto fail = [&](const char* step, int err) {
        r.err = err;
        r.why = std::string(step) + ": " + ErrnoText(err);
        return r;
    };
    const int dir = OpenFolder(folder, how);
    if (dir < 0) return fail("cannot open the folder", errno);

    int err = Fault(FileStep::CreateTemp, file);
    int fd = -1;
    std::string temp;
    // Only a name already taken leads to another attempt; any other error sets err and ends the
    // loop.
    for (int attempt = 0; err == 0 && fd < 0 && attempt < 100; ++attempt) {
        temp = name + kTempMark + TempTail();
        fd =
            ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) err = errno;
    }
    if (fd < 0) {
        ::close(dir);
        // With err still 0, all 100 names were taken.
        return fail("cannot create temporary file", err != 0 ? err : EEXIST);
    }
    auto failAndRemove = [&](const char* step, int e) {
        ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return fail(step, e);
    };
    err = Fault(FileStep::WriteTemp, file);
    if (err != 0 || !WriteAll(fd, bytes, err)) {
        ::close(fd);
        return failAndRemove("write", err);
    }
    err = Fault(FileStep::SyncTemp, file);
    if (err != 0 || ::fsync(fd) != 0) {
        // The error is saved before close, which may overwrite errno.
        if (err == 0) err = errno;
        ::close(fd);
        return failAndRemove("flush", err);
    }
    // Close can report a late write error, so it is checked before the rename puts the file in
    // place.
    if (::close(fd) != 0) return failAndRemove("close", errno);

    err = Fault(FileStep::Rename, file);
    if (err != 0 || ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
        return failAndRemove("rename", err != 0 ? err : errno);
    }
    // From here the old file is gone, so a failure must not be reported as if nothing had changed;
    // full success clears the flag again.
    r.inPlace = true;
    err = Fault(FileStep::SyncFolder, file);
    if (err != 0 || ::fsync(dir) != 0) {
        if (err == 0) err = errno;
        ::close(dir);
        fail("folder flush", err);
        r.why += "; the new file is in place";
        return r;
    }
    ::close(dir);
    r.ok = true;
    r.inPlace = false;
    return r;
}

}  // namespace engine
