// Writes progress documents on a thread of its own, away from the frame: each is enciphered and
// stored under its key with an atomic save of the settings store.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/save/SaveDocument.h"

class SaveWriter {
  public:
    SaveWriter() = default;
    // Finishes every document handed in, then stops the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Hands a document over to be written under key, in its pieces (SaveDocument::WriteHead
    // and the reports' kept texts): they are joined on the writer's thread. Documents are
    // written in the order they were handed in; one still waiting when a newer one comes is
    // dropped for it (the newer holds everything the older did). A document equal to the last
    // one written (or known, see Know) under the same key, while the store still holds that
    // stored form, is not enciphered or written again. `alongside` are settings written in the
    // same store save as the document.
    void Submit(std::string key, std::string head, SaveDocument::ReportTexts reports,
                std::vector<std::pair<std::string, int32_t>> alongside = {});
    // As Submit, for a side record kept as plain text (the practice state), which the caller
    // has already put in the store on its own thread: the writer only writes the store.
    void SubmitPlain(std::string key, std::string document);

    // Tells the writer that the store holds stored under key, the enciphered form of the
    // document in these pieces (the progress as it was read at start), so that the same
    // document is not written again. Taken in on the writer's thread in turn with what was
    // handed in before and after it; the caller does not wait.
    void Know(std::string key, std::string head, SaveDocument::ReportTexts reports,
              std::string stored);

    // Runs work on the writer thread once every document handed in before it is written (the
    // disk work of backups, restores and resets); `done`, when given, runs on the owner's
    // thread when it takes the events. Work runs in the order it was posted, between the
    // documents handed in before and after it.
    void Post(std::function<void()> work, std::function<void()> done = nullptr);

    // What the writer did, for the owner to report on its own thread, oldest first.
    struct Event {
        bool saved = false;                 // a document reached the disk
        bool failed = false;                // a document could not be enciphered or written
        std::vector<std::string> logLines;  // diagnostics lines of that write, if any
        std::function<void()> done;         // posted work finished: its owner's part
    };
    // Takes the events so far; allocates nothing when there are none.
    void TakeEvents(std::vector<Event>& out);

    // Blocks until every document handed in has been written or dropped, and all posted work
    // has run.
    void Finish();

  private:
    struct Job {
        std::string key;
        std::string head;
        SaveDocument::ReportTexts reports;
        std::vector<std::pair<std::string, int32_t>> alongside;
        std::function<void()> work;  // posted work in place of a document
        std::function<void()> done;
        bool plain = false;  // stored as it stands
    };
    void Queue(Job job);
    void Run();
    void Write(Job& job, Event& event);

    std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or the writer is to stop
    std::condition_variable idle_;  // nothing waiting and nothing being written
    std::deque<Job> pending_;
    bool busy_ = false;
    bool stop_ = false;
    std::vector<Event> events_;
    std::thread thread_;  // started with the first document

    // The writer thread's own: the last document that reached the disk (in pieces), its key and
    // its stored form (a document is not written again while the store still holds that form).
    std::string lastKey_;
    std::string lastHead_;
    SaveDocument::ReportTexts lastReports_;
    std::string lastStored_;
};
