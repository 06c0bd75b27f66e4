// Writes progress documents on a thread of its own, away from the frame: each is enciphered and
// stored under its key with an atomic save of the settings store.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SaveWriter {
  public:
    SaveWriter() = default;
    // Finishes every document handed in, then stops the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Hands a document over to be written under key: enciphered, or as it stands when plain
    // (a side record such as the practice state). Documents are written in the order they
    // were handed in; one still waiting when a newer one for the same key comes is dropped for
    // it (the newer holds everything the older did). A document equal to the last one written
    // under the same key, while the store still holds what was written, is not enciphered or
    // written again.
    void Submit(std::string key, std::string document, bool plain = false);

    // What the writer did, for the owner to report on its own thread, oldest first.
    struct Event {
        bool saved = false;                 // a document reached the disk
        bool failed = false;                // a document could not be enciphered or written
        std::vector<std::string> logLines;  // diagnostics lines of that write, if any
    };
    // Takes the events so far; allocates nothing when there are none.
    void TakeEvents(std::vector<Event>& out);

    // Blocks until every document handed in has been written or dropped.
    void Finish();

  private:
    struct Job {
        std::string key;
        std::string document;
        bool plain = false;
    };
    void Run();
    void Write(Job& job, Event& event);

    std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or the writer is to stop
    std::condition_variable idle_;  // nothing waiting and nothing being written
    std::vector<Job> pending_;      // at most one per key, oldest first
    bool busy_ = false;
    bool stop_ = false;
    std::vector<Event> events_;
    std::thread thread_;  // started with the first document

    // The writer thread's own: by key, the last document that reached the disk and its stored
    // form (a document is not written again while the store still holds that form).
    struct Written {
        std::string document;
        std::string stored;
    };
    std::map<std::string, Written> written_;
};
