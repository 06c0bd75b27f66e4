// The save store: owns the live progress, loads it at start and writes it back enciphered.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveWriter.h"

class DataManager : public engine::Component {
  public:
    DataManager();
    // Finishes every save handed to the writer.
    ~DataManager() override;

    // The single store, set when it starts; cleared when that store goes away.
    static engine::Ref<DataManager> Instance;

    // When set before a store starts, that store reads the stored progress on a worker thread:
    // its first frame does not wait for it. MainData stays blank (and nothing is saved) until
    // it is installed: by the first frame after the worker is done, or by FinishLoad, which
    // SaveData, GetGameData and so the first scene change call. The app sets this; tests and
    // tools read at once.
    static inline bool loadOnWorker = false;

    // When set before a store goes away, the writes still on their way then (the settings
    // saved at quit) go on while the rest of the app closes, and FinishWritesAtExit waits for
    // them: the app sets this and calls that before it ends, so that the window's closing does
    // not wait for the disk and the process does not end before it is written. Without it (tests,
    // tools, the browser) a store that goes away waits for its writes.
    static inline bool finishWritesAtExit = false;
    // Waits until every write of a store that went away (see above) has reached the disk, and
    // logs what those writes said. Cheap when there is none.
    static void FinishWritesAtExit();

    void Start() override;
    // Installs a load on the worker that has finished; reports the saves the writer finished
    // since the last frame: a "save" trace line for each one that reached the disk, and the log
    // lines of any that failed.
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;  // losing focus saves
    void OnApplicationQuit() override;             // quitting saves, and waits for the disk

    // Loads the progress stored under key into MainData. A stored value that cannot be
    // decoded, decrypted, read or restored leaves MainData as it was, turns saving off for
    // the run (loadData false, so the stored text is never overwritten) and logs one line.
    // Saving is off as well when the settings store itself is off for the run (its file
    // could not be read; it has logged its own line).
    void GetGameData(const std::string& key);
    // Waits for a load begun on the worker (see loadOnWorker), if any, and installs its result
    // into MainData as GetGameData does. Cheap when there is none.
    void FinishLoad();
    // True while a load on the worker has not been installed yet.
    bool LoadPending() const { return _loadPending; }
    // Writes the progress under dataKey unless its document is the blank one; does nothing
    // before a successful load (it waits for a load on the worker first). The document's head
    // (the slots) is written here and the reports' kept texts are handed on with it; joining,
    // enciphering and the store write happen on the writer thread (FinishSaves waits for
    // them). A document that the store holds as it stands, as read at start or written since,
    // is not written again.
    void SaveData();
    // Writes a side record (one of the app's own settings keys beside the progress, such as the
    // practice state) through the same writer: its text is put in the store at once and the
    // store is written away from the frame, as a save of the progress is.
    void SaveSide(const std::string& key, std::string text);
    // Waits until every save handed to the writer has finished and reports them as Update does.
    void FinishSaves();

    // Runs disk work on the writer thread, after every save handed in before it (backups,
    // restores, resets); done runs on the main thread in a later frame's Update (or in
    // FinishSaves). Without threads (the browser) work runs at once. Work must not refer to
    // objects of the world: at quit it may run after they are gone (see finishWritesAtExit).
    void RunOnWriter(std::function<void()> work, std::function<void()> done = nullptr);
    // While held, saves are not handed to the writer (the stored progress is being replaced
    // on the writer thread); the hold ends with HoldSaves(false).
    void HoldSaves(bool hold) { _saveHeld = hold; }
    // Runs at the start of every save, before the document is made (the parents' corner
    // counts the stars there, so that its tallies are written with them).
    std::function<void()> beforeSave;
    // Settings kept in the same store save as the progress: the latest value of each key goes
    // with every document handed to the writer.
    void SetAlongside(const std::string& key, int32_t value);

    // Asks for a save at the end of the frame: however many requests a frame makes, they are
    // one save, run once the frame's work is done.
    void RequestSave() { _saveRequested = true; }
    bool saveRequested() const { return _saveRequested; }

    // True while the last attempt to write the progress failed (a full disk, a read-only
    // folder; each failure is logged) or saving is off for the run; shown to parents, never
    // to the child. A write's failure is known once the writer has reported it (the next
    // frame, or FinishSaves).
    bool LastSaveFailed() const { return _saveFailed; }
    // True when the stored progress was there but could not be read at the last load.
    bool readFailed() const { return _readFailed; }

    // Developer diagnostics.
    void TestData();     // logs each saved string of PetName
    void TestSave();     // adds "dog" and "pig" to PetName's string list and saves
    void TestGetData();  // loads again from dataKey

    std::string dataKey;
    bool loadData = false;
    AllGameData MainData;

  private:
    // A stored progress value read into a new record, with what the writer needs to know that
    // the store holds it.
    struct Loaded {
        std::string key;
        std::string stored;
        bool ok = false;
        std::string why;  // when not ok
        std::vector<std::string> logLines;
        AllGameData data;
        std::string head;                   // the document's head as the record writes it
        SaveDocument::ReportTexts reports;  // and its reports' texts
        bool asWritten = false;             // the stored document is exactly these pieces
    };
    static void Prepare(Loaded& out);
    void Install(Loaded& loaded);
    void ReportSaves();

    AllGameData _textData;   // never changed: the source of the blank document
    std::string _sTextData;  // the blank document
    std::string _blankHead;  // its head
    std::thread _loader;     // a load on the worker, until FinishLoad
    std::unique_ptr<Loaded> _loaded;
    bool _loadPending = false;
    std::atomic<bool> _loaderDone{false};
    std::unique_ptr<SaveWriter> _writer = std::make_unique<SaveWriter>();
    std::vector<SaveWriter::Event> _events;  // kept for its room: reporting allocates nothing
    bool _saveRequested = false;
    // The slots' change counters and the report count, summed: a change shows as a new stamp.
    int64_t ChangeStamp() const;
    int64_t _savedStamp = 0;
    int _endOfFrameHook = 0;
    bool _saveFailed = false;
    bool _saveHeld = false;
    bool _readFailed = false;
    std::vector<std::pair<std::string, int32_t>> _alongside;
};
