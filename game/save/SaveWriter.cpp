// The progress writer thread.
#include "game/save/SaveWriter.h"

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

void SaveWriter::Submit(std::string key, std::string document,
                        std::vector<std::pair<std::string, int32_t>> alongside) {
    if constexpr (!engine::kHasThreads) {
        // One thread only (the browser): the document is written here and now.
        Job job{std::move(key), std::move(document), std::move(alongside), nullptr, nullptr};
        Event event;
        Write(job, event);
        std::lock_guard lock(mutex_);
        if (event.saved || event.failed) events_.push_back(std::move(event));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Job job{std::move(key), std::move(document), std::move(alongside), nullptr, nullptr};
        // A document still waiting holds nothing the newer one does not.
        if (!pending_.empty() && !pending_.back().work && pending_.back().key == job.key) {
            pending_.back() = std::move(job);
        } else {
            pending_.push_back(std::move(job));
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void SaveWriter::Post(std::function<void()> work, std::function<void()> done) {
    if constexpr (!engine::kHasThreads) {
        work();
        std::lock_guard lock(mutex_);
        if (done) events_.push_back(Event{false, false, {}, std::move(done)});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(Job{{}, {}, {}, std::move(work), std::move(done)});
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
        pending_.pop_front();
        busy_ = true;
        lock.unlock();
        Event event;
        if (job.work) {
            engine::Log::CaptureOnThisThread(&event.logLines);
            job.work();
            engine::Log::CaptureOnThisThread(nullptr);
            event.done = std::move(job.done);
        } else {
            Write(job, event);
        }
        lock.lock();
        busy_ = false;
        if (event.saved || event.failed || event.done || !event.logLines.empty()) {
            events_.push_back(std::move(event));
        }
        if (pending_.empty()) idle_.notify_all();
    }
}

void SaveWriter::Write(Job& job, Event& event) {
    if (job.key == lastKey_ && job.document == lastDocument_ &&
        engine::PlayerPrefs::GetString(job.key) == lastStored_) {
        return;  // on disk as it stands
    }
    engine::Log::CaptureOnThisThread(&event.logLines);
    auto stored = AESEncryption::Md5Encrypt(job.document);
    if (!stored) {
        engine::Log::Info("progress could not be enciphered; nothing was saved");
    } else {
        engine::PlayerPrefs::SetStringWithInts(job.key, *stored, job.alongside);
        // A failed write has logged its own line.
        event.saved = engine::PlayerPrefs::Save();
    }
    engine::Log::CaptureOnThisThread(nullptr);
    event.failed = !event.saved;
    if (event.saved) {
        lastKey_ = std::move(job.key);
        lastDocument_ = std::move(job.document);
        lastStored_ = std::move(*stored);
    } else {
        lastKey_.clear();
        lastDocument_.clear();
        lastStored_.clear();
    }
}
