// The progress writer thread.
#include "game/save/SaveWriter.h"

#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Portability.h"
#include "game/save/AESEncryption.h"

namespace {

// Whether two report lists hold the same texts: the same kept texts, or equal ones.
bool SameReports(const SaveDocument::ReportTexts& a, const SaveDocument::ReportTexts& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && a[i]->json != b[i]->json) return false;
    }
    return true;
}

}  // namespace

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SaveWriter::Submit(std::string key, std::string head, SaveDocument::ReportTexts reports,
                        std::vector<std::pair<std::string, int32_t>> alongside) {
    Queue(Job{std::move(key), std::move(head), std::move(reports), std::move(alongside), nullptr,
              nullptr});
}

void SaveWriter::SubmitPlain(std::string key, std::string document) {
    Job job{std::move(key), std::move(document), {}, {}, nullptr, nullptr};
    job.plain = true;
    Queue(std::move(job));
}

void SaveWriter::Queue(Job job) {
    if constexpr (!engine::kHasThreads) {
        // One thread only (the browser): the document is written here and now.
        Event event;
        Write(job, event);
        std::lock_guard lock(mutex_);
        if (event.saved || event.failed) events_.push_back(std::move(event));
        return;
    }
    {
        std::lock_guard lock(mutex_);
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
        pending_.push_back(Job{{}, {}, {}, {}, std::move(work), std::move(done)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void SaveWriter::Know(std::string key, std::string head, SaveDocument::ReportTexts reports,
                      std::string stored) {
    // Taken in on the writer's thread after what was handed in before: the frame that installs
    // the progress read at start does not wait for a backup being written.
    Post([this, key = std::move(key), head = std::move(head), reports = std::move(reports),
          stored = std::move(stored)]() mutable {
        lastKey_ = std::move(key);
        lastHead_ = std::move(head);
        lastReports_ = std::move(reports);
        lastStored_ = std::move(stored);
    });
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
    if (job.key == lastKey_ && job.head == lastHead_ && SameReports(job.reports, lastReports_) &&
        engine::PlayerPrefs::GetString(job.key) == lastStored_) {
        return;  // on disk as it stands
    }
    engine::Log::CaptureOnThisThread(&event.logLines);
    // A plain record is stored as it stands (its text is in head).
    auto stored = job.plain ? std::optional<std::string>(job.head)
                            : AESEncryption::Md5Encrypt(SaveDocument::Join(job.head, job.reports));
    if (!stored) {
        engine::Log::Info("progress could not be enciphered; nothing was saved");
    } else {
        // A side record is put in the store by its owner on the main thread when it is handed
        // in: setting it here again could put back an older one over a newer one still waiting.
        if (!job.plain) engine::PlayerPrefs::SetStringWithInts(job.key, *stored, job.alongside);
        // A failed write has logged its own line.
        event.saved = engine::PlayerPrefs::Save();
    }
    engine::Log::CaptureOnThisThread(nullptr);
    event.failed = !event.saved;
    if (event.saved) {
        lastKey_ = std::move(job.key);
        lastHead_ = std::move(job.head);
        lastReports_ = std::move(job.reports);
        lastStored_ = std::move(*stored);
    } else {
        lastKey_.clear();
        lastHead_.clear();
        lastReports_.clear();
        lastStored_.clear();
    }
}
