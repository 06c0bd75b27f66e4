// The progress writer thread.
#include "game/save/SaveWriter.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Portability.h"
#include "game/save/AESEncryption.h"

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SaveWriter::Submit(std::string key, std::string document, bool plain) {
    if constexpr (!engine::kHasThreads) {
        // One thread only (the browser): the document is written here and now.
        Job job{std::move(key), std::move(document), plain};
        Event event;
        Write(job, event);
        std::lock_guard lock(mutex_);
        if (event.saved || event.failed) events_.push_back(std::move(event));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        auto same = std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Job& j) { return j.key == key; });
        if (same != pending_.end()) pending_.erase(same);
        pending_.push_back(Job{std::move(key), std::move(document), plain});
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void SaveWriter::TakeEvents(std::vector<Event>& out) {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return;
    for (Event& e : events_) out.push_back(std::move(e));
    events_.clear();
}

void SaveWriter::Finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !pending_.empty() || stop_; });
        if (pending_.empty()) break;  // stopping, and everything handed in is written
        Job job = std::move(pending_.front());
        pending_.erase(pending_.begin());
        busy_ = true;
        lock.unlock();
        Event event;
        Write(job, event);
        lock.lock();
        busy_ = false;
        if (event.saved || event.failed) events_.push_back(std::move(event));
        if (pending_.empty()) idle_.notify_all();
    }
}

void SaveWriter::Write(Job& job, Event& event) {
    auto last = written_.find(job.key);
    if (last != written_.end() && job.document == last->second.document &&
        engine::PlayerPrefs::GetString(job.key) == last->second.stored) {
        return;  // on disk as it stands
    }
    engine::Log::CaptureOnThisThread(&event.logLines);
    std::optional<std::string> stored = job.plain ? std::optional<std::string>(job.document)
                                                  : AESEncryption::Md5Encrypt(job.document);
    if (!stored) {
        engine::Log::Info("progress could not be enciphered; nothing was saved");
    } else {
        engine::PlayerPrefs::SetString(job.key, *stored);
        // A failed write has logged its own line.
        event.saved = engine::PlayerPrefs::Save();
    }
    engine::Log::CaptureOnThisThread(nullptr);
    event.failed = !event.saved;
    if (event.saved) {
        written_[job.key] = Written{std::move(job.document), std::move(*stored)};
    } else {
        // Nothing is known to be on disk: every key is written again next time.
        written_.clear();
    }
}
