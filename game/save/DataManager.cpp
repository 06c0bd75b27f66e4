// The save store: loading, saving, and the developer diagnostics.
#include "game/save/DataManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Portability.h"
#include "game/save/AESEncryption.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"

engine::Ref<DataManager> DataManager::Instance;

namespace {

// Keeps a diagnostics line on one line whatever the stored text held.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace

DataManager::DataManager() : dataKey("pinyin0") {}

namespace {

// The writers of stores that went away at quit, until FinishWritesAtExit. Should the process
// end without that call, their destructors still write everything handed in before it ends.
std::vector<std::unique_ptr<SaveWriter>>& Retired() {
    static std::vector<std::unique_ptr<SaveWriter>> writers;
    return writers;
}

// Waits for the writer, then logs what it said; the owners' finishing steps are not run, since
// those owners may be gone already.
void FinishAndLog(SaveWriter& writer) {
    writer.Finish();
    std::vector<SaveWriter::Event> events;
    writer.TakeEvents(events);
    for (const SaveWriter::Event& e : events) {
        for (const std::string& line : e.logLines) engine::Log::Info(line);
    }
}

}  // namespace

DataManager::~DataManager() {
    if (_loader.joinable()) _loader.join();
    if (finishWritesAtExit && engine::kHasThreads) {
        Retired().push_back(std::move(_writer));
    } else {
        FinishAndLog(*_writer);
    }
    if (Instance == this) Instance = nullptr;
}

void DataManager::FinishWritesAtExit() {
    for (const auto& writer : Retired()) FinishAndLog(*writer);
    Retired().clear();
}

void DataManager::Start() {
    Instance = this;
    _sTextData = SaveDocument::Write(_textData);
    _blankHead = SaveDocument::WriteHead(_textData);
    MainData.AddAllData();
    if (loadOnWorker && engine::kHasThreads && engine::PlayerPrefs::HasKey(dataKey)) {
        _loaded = std::make_unique<Loaded>();
        _loaded->key = dataKey;
        _loaded->stored = engine::PlayerPrefs::GetString(dataKey);
        _loadPending = true;
        _loaderDone = false;
        _loader = std::thread([out = _loaded.get(), done = &_loaderDone] {
            Prepare(*out);
            done->store(true, std::memory_order_release);
        });
    } else {
        GetGameData(dataKey);
    }
    _savedStamp = ChangeStamp();
    // Every change of the progress is written at the end of the frame it happened in: a star
    // paid in the zoo or an exam's grade is as safe as a lesson's. A frame never waits here
    // for the stored progress to be read.
    _endOfFrameHook = engine::Engine::AddEndOfFrame([this] {
        if (_loadPending) return;
        if (_saveRequested || ChangeStamp() != _savedStamp) SaveData();
    });
}

int64_t DataManager::ChangeStamp() const {
    int64_t stamp = static_cast<int64_t>(MainData.ReportList.size());
    for (int i = 0; i < AllGameData::kSlotCount; ++i) stamp += MainData.Slot(i).version;
    return stamp;
}

void DataManager::OnDestroy() {
    if (_endOfFrameHook != 0) engine::Engine::RemoveEndOfFrame(_endOfFrameHook);
    _endOfFrameHook = 0;
}

void DataManager::Update() {
    if (_loadPending && _loaderDone.load(std::memory_order_acquire)) FinishLoad();
    ReportSaves();
}

void DataManager::OnApplicationFocus(bool focus) {
    if (!focus) SaveData();
}

void DataManager::OnApplicationQuit() {
    SaveData();
    FinishSaves();
}

void DataManager::FinishSaves() {
    _writer->Finish();
    ReportSaves();
}

void DataManager::ReportSaves() {
    _writer->TakeEvents(_events);
    if (_events.empty()) return;
    for (const SaveWriter::Event& e : _events) {
        for (const std::string& line : e.logLines) engine::Log::Info(line);
        if (e.saved || e.failed) _saveFailed = e.failed;
        if (e.saved) engine::Log::Trace("save");
    }
    // Taken out first: a finishing step may start other work.
    std::vector<std::function<void()>> done;
    for (SaveWriter::Event& e : _events) {
        if (e.done) done.push_back(std::move(e.done));
    }
    _events.clear();
    for (auto& d : done) d();
}

void DataManager::RunOnWriter(std::function<void()> work, std::function<void()> done) {
    _writer->Post(std::move(work), std::move(done));
}

void DataManager::SetAlongside(const std::string& key, int32_t value) {
    for (auto& [k, v] : _alongside) {
        if (k == key) {
            v = value;
            return;
        }
    }
    _alongside.emplace_back(key, value);
}

void DataManager::Prepare(Loaded& out) {
    engine::Log::CaptureOnThisThread(&out.logLines);
    std::string document;
    out.ok = DecodeStoredProgress(out.stored, out.data, out.why, &document);
    engine::Log::CaptureOnThisThread(nullptr);
    if (!out.ok) return;
    // What a save would write of the record as read: when the stored document is exactly that,
    // the writer is told so and the first save of unchanged progress writes nothing.
    out.data.Save();
    out.head = SaveDocument::WriteHead(out.data);
    SaveDocument::GatherReportTexts(out.data, out.reports);
    out.asWritten = SaveDocument::JoinEquals(document, out.head, out.reports);
}

void DataManager::Install(Loaded& loaded) {
    for (const std::string& line : loaded.logLines) engine::Log::Info(line);
    _readFailed = !loaded.ok;
    if (!loaded.ok) {
        loadData = false;
        engine::Log::Info(OneLine("stored progress \"" + loaded.key + "\" " + loaded.why +
                                  "; it is kept as it is and nothing is saved this run"));
        return;
    }
    MainData = std::move(loaded.data);
    // With the store's saving off (a folder that cannot be locked), the progress is still
    // shown, and never written.
    loadData = !engine::PlayerPrefs::SavingOff();
    _savedStamp = ChangeStamp();
    if (loaded.asWritten) {
        _writer->Know(std::move(loaded.key), std::move(loaded.head), std::move(loaded.reports),
                      std::move(loaded.stored));
    }
}

void DataManager::FinishLoad() {
    if (!_loadPending) return;
    _loader.join();
    _loadPending = false;
    const std::unique_ptr<Loaded> loaded = std::move(_loaded);
    Install(*loaded);
}

void DataManager::GetGameData(const std::string& key) {
    FinishLoad();
    FinishSaves();  // read what is on disk, not what is on its way
    _readFailed = false;
    if (engine::PlayerPrefs::HasKey(key)) {
        Loaded loaded;
        loaded.key = key;
        loaded.stored = engine::PlayerPrefs::GetString(key);
        Prepare(loaded);
        Install(loaded);
        return;
    }
    loadData = !engine::PlayerPrefs::SavingOff();
    _savedStamp = ChangeStamp();
}

void DataManager::SaveData() {
    FinishLoad();
    _saveRequested = false;
    if (beforeSave) beforeSave();
    _savedStamp = ChangeStamp();
    if (!loadData) {
        _saveFailed = true;  // whatever this run earns is not kept
        return;
    }
    if (_saveHeld) return;
    if (MainData.ReportList.size() > kMaxStoredReports) {
        // Progress the app could not read back is never written over what it can.
        if (!_saveFailed) {
            engine::Log::Info("progress holds more than " + std::to_string(kMaxStoredReports) +
                              " exam reports; it is not saved");
        }
        _saveFailed = true;
        return;
    }
    MainData.Save();
    std::string head = SaveDocument::WriteHead(MainData);
    SaveDocument::ReportTexts reports;
    SaveDocument::GatherReportTexts(MainData, reports);
    if (reports.empty() && head == _blankHead) return;  // the blank document
    _writer->Submit(dataKey, std::move(head), std::move(reports), _alongside);
}

void DataManager::SaveSide(const std::string& key, std::string text) {
    engine::PlayerPrefs::SetString(key, text);
    _writer->SubmitPlain(key, std::move(text));
}

void DataManager::TestData() {
    if (!MainData.PetName.arrayStr) return;
    for (const std::string& s : *MainData.PetName.arrayStr) engine::Log::Info(s);
}

void DataManager::TestSave() {
    MainData.PetName.StringListAdd("dog");
    MainData.PetName.StringListAdd("pig");
    SaveData();
}

void DataManager::TestGetData() {
    GetGameData(dataKey);
}
