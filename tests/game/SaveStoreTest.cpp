// Tests of the save store: start-up loading, when it writes, refused stored values, the cipher.
#include "game/save/DataManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/Crypto.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"
#include "game/save/SaveDocument.h"
#include "game/save/SaveWriter.h"
#include "game/save/StoredProgress.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// The document inside a stored value.
std::string Decrypted(const std::string& stored) {
    auto text = AESEncryption::Md5Decrypt(stored);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

class SaveStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pp-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        engine::Log::SetQuiet(true);
        engine::Log::ClearLines();
        traceId_ = engine::Log::AddObserver([this](std::string_view kind, std::string_view) {
            if (kind == "save") ++saves_;
        });
        NewRun();
    }

    void TearDown() override {
        engine::Log::RemoveObserver(traceId_);
        engine::Engine::Init(nullptr);
        engine::Application::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A new run of the app: fresh world, the store file read again from disk.
    void NewRun() {
        engine::Engine::Init(nullptr);
        engine::Application::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(root_);
        ASSERT_EQ(DataManager::Instance, nullptr);
    }

    // Adds the store to an object and runs one frame so that it starts.
    DataManager* StartStore() {
        auto* go = engine::GameObject::Create("Managers");
        auto* store = go->AddComponent<DataManager>();
        engine::Engine::Step(engine::Engine::kHeadlessFrame);
        EXPECT_EQ(DataManager::Instance, store);
        return store;
    }

    // Puts a value under the progress key and onto disk, as an earlier run would have.
    void StoreValue(const std::string& value) {
        engine::PlayerPrefs::SetString("pinyin0", value);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        NewRun();
    }

    std::string Stored() const { return engine::PlayerPrefs::GetString("pinyin0"); }
    fs::path StoreFile() const { return engine::PlayerPrefs::FilePath(); }

    fs::path root_;
    int traceId_ = 0;
    int saves_ = 0;
};

TEST_F(SaveStoreTest, FirstStartIsBlankAndWritesNothingUntilSomethingChanges) {
    DataManager* store = StartStore();
    EXPECT_EQ(store->dataKey, "pinyin0");
    EXPECT_TRUE(store->loadData);
    for (int i = 0; i < AllGameData::kSlotCount; ++i) {
        EXPECT_EQ(store->MainData.Slot(i).version, 0) << AllGameData::kSlotNames[i];
    }
    EXPECT_EQ(store->MainData.AllData().size(), 9u);

    store->SaveData();
    engine::Application::SetFocus(false);
    engine::Application::Quit();
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("pinyin0"));
    EXPECT_FALSE(fs::exists(StoreFile()));
    EXPECT_EQ(saves_, 0);
    EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(SaveStoreTest, AfterTheFirstChangeEverySaveWritesTheWholeDocumentToDisk) {
    DataManager* store = StartStore();
    store->MainData.StarNum.ChangeValue(1);
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    ASSERT_TRUE(engine::PlayerPrefs::HasKey("pinyin0"));
    const std::string doc = Decrypted(Stored());
    EXPECT_NE(
        doc.find(
            R"("StarNum":{"bi":1,"bs":null,"arrayInt":[],"arrayStr":[],"version":1,"version_int":1})"),
        std::string::npos)
        << doc;
    // On disk at once, not only in memory.
    EXPECT_NE(ReadFile(StoreFile()).find(Stored()), std::string::npos);

    // Nothing changed in between: already on disk as it stands, not written again.
    fs::remove(StoreFile());
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    EXPECT_FALSE(fs::exists(StoreFile()));

    store->MainData.StarNum.ChangeValue(1);
    engine::Application::SetFocus(true);  // regaining focus does nothing
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    engine::Application::SetFocus(false);
    store->FinishSaves();
    EXPECT_EQ(saves_, 2);
    store->MainData.StarNum.ChangeValue(1);
    engine::Application::Quit();  // waits for the disk itself
    EXPECT_EQ(saves_, 3);
    EXPECT_NE(ReadFile(StoreFile()).find(Stored()), std::string::npos);
    EXPECT_NE(Decrypted(Stored()).find(R"("StarNum":{"bi":3,)"), std::string::npos);
}

TEST_F(SaveStoreTest, SavesReachTheDiskInOrderAndTheNewestDocumentWins) {
    DataManager* store = StartStore();
    for (int i = 0; i < 50; ++i) {
        store->MainData.StarNum.ChangeValue(1);
        store->SaveData();
    }
    store->FinishSaves();
    EXPECT_GE(saves_, 1);
    EXPECT_LE(saves_, 50);
    EXPECT_NE(Decrypted(Stored()).find(R"("StarNum":{"bi":50,)"), std::string::npos);
    // What the next run reads is the newest document too.
    NewRun();
    EXPECT_EQ(StartStore()->MainData.StarNum.DataInt(), 50);
}

// Stored progress with a star and two reports, as an earlier run wrote it; its stored text.
std::string StoreEarlierRun(DataManager* store) {
    store->MainData.StarNum.ChangeValue(7);
    store->MainData.ReportList.push_back({"2024/05/01 09:30", 90, {ExamData{}}});
    store->MainData.ReportList.push_back({"2024/05/02 10:00", 40, {}});
    store->SaveData();
    store->FinishSaves();
    return engine::PlayerPrefs::GetString("pinyin0");
}

TEST_F(SaveStoreTest, ProgressAsReadIsNotWrittenAgainUntilItChangesOrTheStoreLosesIt) {
    const std::string stored = StoreEarlierRun(StartStore());
    ASSERT_EQ(saves_, 1);
    NewRun();
    DataManager* store = StartStore();
    ASSERT_EQ(store->MainData.ReportList.size(), 2u);
    const auto written = fs::last_write_time(StoreFile());
    // The save of the first scene change, and a focus loss: the store holds this already.
    store->SaveData();
    engine::Application::SetFocus(false);
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(fs::last_write_time(StoreFile()), written);
    EXPECT_EQ(Stored(), stored);

    // The store lost the value (a parent's wipe of the settings): the next save puts it back.
    engine::PlayerPrefs::DeleteKey("pinyin0");
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 2);
    EXPECT_EQ(Stored(), stored);

    store->MainData.StarNum.ChangeValue(1);
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 3);
    EXPECT_NE(Decrypted(Stored()).find(R"("StarNum":{"bi":8,)"), std::string::npos);
}

TEST_F(SaveStoreTest, AStoredDocumentInAnotherFormIsWrittenInTheStoresOwnAtTheFirstSave) {
    // The same progress with its members spaced out: read alike, but other bytes.
    const std::string doc =
        R"({ "StarNum": {"bi":3,"bs":null,"arrayInt":[],"arrayStr":[],"version":1,"version_int":1} })";
    StoreValue(AESEncryption::Md5Encrypt(doc).value());
    DataManager* store = StartStore();
    ASSERT_EQ(store->MainData.StarNum.DataInt(), 3);
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(Decrypted(Stored()), SaveDocument::Write(store->MainData));
}

TEST_F(SaveStoreTest, OnAWorkerTheFirstFrameDoesNotWaitAndTheFirstSaveWaitsForTheLoad) {
    const std::string stored = StoreEarlierRun(StartStore());
    NewRun();
    DataManager::loadOnWorker = true;
    DataManager* store = StartStore();
    DataManager::loadOnWorker = false;
    // Until it is in, the progress is blank and nothing is saved, whatever the frames do.
    if (store->LoadPending()) {
        EXPECT_EQ(store->MainData.StarNum.DataInt(), 0);
        EXPECT_FALSE(store->loadData);
    }
    store->SaveData();  // the first scene change waits for the load
    EXPECT_FALSE(store->LoadPending());
    EXPECT_TRUE(store->loadData);
    EXPECT_EQ(store->MainData.StarNum.DataInt(), 7);
    ASSERT_EQ(store->MainData.ReportList.size(), 2u);
    EXPECT_EQ(store->MainData.AllData()[2], &store->MainData.StarNum);
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);  // as read: not written again
    EXPECT_EQ(Stored(), stored);

    // A finished load is taken in by a frame of its own; a stored value that does not read is
    // refused there as at once.
    NewRun();
    engine::PlayerPrefs::SetString("pinyin0", "not base64 !");
    DataManager::loadOnWorker = true;
    store = StartStore();
    DataManager::loadOnWorker = false;
    for (int i = 0; i < 1000 && store->LoadPending(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::Engine::Step(engine::Engine::kHeadlessFrame);
    }
    EXPECT_FALSE(store->LoadPending());
    EXPECT_FALSE(store->loadData);
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_NE(engine::Log::Lines()[0].find("nothing is saved this run"), std::string::npos);
}

TEST_F(SaveStoreTest, AFailedWriteIsLoggedOnTheFrameAndTriedAgainAtTheNextSave) {
    DataManager* store = StartStore();
    store->MainData.StarNum.ChangeValue(1);
    bool failing = true;
    engine::PlayerPrefs::SetFaultHookForTests(
        [&failing](engine::PlayerPrefs::FileStep) { return failing ? EIO : 0; });
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(saves_, 0);
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_NE(engine::Log::Lines()[0].find("could not save"), std::string::npos);
    EXPECT_FALSE(fs::exists(StoreFile()));

    failing = false;
    store->SaveData();  // the same document: not on disk yet, so written
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    EXPECT_NE(ReadFile(StoreFile()).find(Stored()), std::string::npos);
    engine::PlayerPrefs::SetFaultHookForTests(nullptr);
}

TEST_F(SaveStoreTest, AStoredDocumentRestoresChangedSlotsAndReports) {
    const std::string doc =
        R"({"StarNum":{"bi":12,"bs":null,"arrayInt":[],"arrayStr":[],"version":3,"version_int":2},)"
        R"("PetName":{"bi":12,"bs":"cat","arrayInt":[1],"arrayStr":["cat"],"version":0,"version_int":0},)"
        R"("AlphabetLearn":{"bi":0,"bs":null,"arrayInt":[1,2],"arrayStr":["24","25"],"version":2,"version_int":0},)"
        R"("ReportList":[{"examTime":"2024/05/01 09:30","grade":90,"exam":[]}]})";
    StoreValue(AESEncryption::Md5Encrypt(doc).value());
    DataManager* store = StartStore();
    EXPECT_TRUE(store->loadData);
    EXPECT_EQ(store->MainData.StarNum.DataInt(), 12);
    EXPECT_EQ(store->MainData.PetName.DataInt(), 0);  // version 0: nothing restored
    EXPECT_EQ(store->MainData.PetName.DataString(), "");
    EXPECT_TRUE(store->MainData.PetName.StringList().empty());
    int32_t lessons = 0;
    store->MainData.AlphabetLearn.GetIntListByName("25", lessons);
    EXPECT_EQ(lessons, 2);
    ASSERT_EQ(store->MainData.ReportList.size(), 1u);
    EXPECT_EQ(store->MainData.ReportList[0].grade, 90);
    // The loaded record is the live one: its slot list is its own.
    ASSERT_EQ(store->MainData.AllData().size(), 9u);
    EXPECT_EQ(store->MainData.AllData()[2], &store->MainData.StarNum);
    EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(SaveStoreTest, ProgressWithReportsAndChineseTextSurvivesARunByteForByte) {
    DataManager* store = StartStore();
    AllGameData& data = store->MainData;
    data.StarNum.ChangeValue(41);
    data.StarNum.ChangeValue(-30);
    data.PetName.ChangeValue(std::string("dog"));
    data.PetName.AddKeyValue("dog", 2);
    data.AlphabetLearn.AddKeyValue("24", 1);
    data.AlphabetLearnType.AddKeyValue("\xE5\xA3\xB0\xE6\xAF\x8D", 90);  // 声母
    data.LastLearnLetter.SetIntValue(24);
    data.ExamReport.AddKeyValue("\xE5\xA3\xB0\xE6\xAF\x8D", 90);
    data.LetterSprite.StringListAdd("4");
    auto letter = std::make_shared<Letter>();
    letter->letterType = GameDefine::LetterType::单韵母;
    letter->id = 24;
    letter->letter = "\xC3\xBC";  // ü
    letter->sprite = {"6"};
    letter->audio = "v";
    letter->pitch = 3;
    auto word = std::make_shared<Word>();
    word->id = 2;
    word->word = "\xE9\xB1\xBC <\"\\";  // 鱼 and characters that need escaping
    word->letter = {"24"};
    ExamData q;
    q.examType = 0;
    q.letter = letter;
    q.answerLetter = letter;
    q.answerWord = word;
    q.paramLetter = {letter, nullptr};
    q.paramWord = {word};
    q.result = 1;
    data.ReportList.push_back({"2024/12/31 23:59", 90, {q, ExamData{}}});
    store->SaveData();
    store->FinishSaves();
    const std::string firstStored = Stored();
    const std::string firstDoc = Decrypted(firstStored);

    NewRun();
    DataManager* again = StartStore();
    ASSERT_TRUE(again->loadData);
    EXPECT_EQ(again->MainData.StarNum.DataInt(), 11);
    EXPECT_EQ(again->MainData.PetName.DataString(), "dog");
    ASSERT_EQ(again->MainData.ReportList.size(), 1u);
    EXPECT_EQ(again->MainData.ReportList[0].exam[0].answerWord->word, word->word);
    again->SaveData();
    again->FinishSaves();
    EXPECT_EQ(Decrypted(Stored()), firstDoc);
    EXPECT_EQ(Stored(), firstStored);
}

struct BadStored {
    const char* name;
    std::function<std::string()> value;
    const char* says;  // part of the one log line
};

std::string StoredWithOtherKey(const std::string& doc) {
    auto cipher = engine::crypto::DesCbcEncrypt(doc, "otherKey", "otherIV!");
    return engine::crypto::Base64Encode(cipher.value());
}

const std::string kGoodDoc =
    R"({"StarNum":{"bi":5,"bs":null,"arrayInt":[],"arrayStr":[],"version":1,"version_int":1}})";

class SaveStoreBadValueTest : public SaveStoreTest,
                              public ::testing::WithParamInterface<BadStored> {};

TEST_P(SaveStoreBadValueTest, LeavesTheStoredTextUntouchedForTheWholeRun) {
    const std::string bad = GetParam().value();
    StoreValue(bad);
    const std::string fileBefore = ReadFile(StoreFile());

    DataManager* store = StartStore();
    EXPECT_FALSE(store->loadData);
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    const std::string& line = engine::Log::Lines()[0];
    EXPECT_NE(line.find("pinyin0"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().says), std::string::npos) << line;
    EXPECT_EQ(store->MainData.StarNum.DataInt(), 0);  // blank progress in place
    EXPECT_EQ(store->MainData.StarNum.version, 0);

    store->MainData.StarNum.ChangeValue(3);
    store->SaveData();
    engine::Application::SetFocus(false);
    engine::Application::Quit();
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(Stored(), bad);
    EXPECT_EQ(ReadFile(StoreFile()), fileBefore);
    EXPECT_EQ(engine::Log::Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SaveStoreBadValueTest,
    ::testing::Values(
        BadStored{"NotBase64", [] { return std::string("not base64!"); }, "not Base64"},
        BadStored{"Empty", [] { return std::string(); }, "does not decrypt"},
        BadStored{"CutShort",
                  [] {
                      std::string s = AESEncryption::Md5Encrypt(kGoodDoc).value();
                      return s.substr(0, s.size() - 12);  // still Base64, blocks missing
                  },
                  "does not decrypt"},
        BadStored{"OtherKey", [] { return StoredWithOtherKey(kGoodDoc); }, "pinyin0"},
        BadStored{"NotUtf8", [] { return AESEncryption::Md5Encrypt("{\"a\":\"\xFF\"}").value(); },
                  "UTF-8"},
        BadStored{"NotJson", [] { return AESEncryption::Md5Encrypt("hello\nworld").value(); },
                  "not a JSON document"},
        BadStored{"WrongType",
                  [] { return AESEncryption::Md5Encrypt(R"({"StarNum":{"bi":"5"}})").value(); },
                  "StarNum.bi"},
        BadStored{"ChangedSlotWithoutLists",
                  [] {
                      return AESEncryption::Md5Encrypt(
                                 R"({"StarNum":{"bi":5,"version":1,"version_int":1}})")
                          .value();
                  },
                  "cannot be restored: StarNum"}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that stays full: every save says so in the log, the app goes on, and the store
// tells whoever asks that progress is not being kept.
TEST_F(SaveStoreTest, PersistentSaveFailureIsLoggedPerSaveAndExposed) {
    DataManager* store = StartStore();
    EXPECT_FALSE(store->LastSaveFailed());
    store->MainData.StarNum.ChangeValue(1);
    engine::PlayerPrefs::SetFaultHookForTests([](engine::PlayerPrefs::FileStep step) {
        return step == engine::PlayerPrefs::FileStep::WriteTemp ? ENOSPC : 0;
    });
    engine::Log::ClearLines();
    for (int i = 0; i < 3; ++i) {
        store->SaveData();
        store->FinishSaves();  // the writer's report
        EXPECT_TRUE(store->LastSaveFailed());
        engine::Engine::Step(engine::Engine::kHeadlessFrame);
    }
    ASSERT_EQ(engine::Log::Lines().size(), 3u);
    for (const auto& line : engine::Log::Lines()) {
        EXPECT_NE(line.find("could not save"), std::string::npos) << line;
    }
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(fs::exists(StoreFile()));

    // Space again: the next save keeps everything and the failure is over.
    engine::PlayerPrefs::SetFaultHookForTests(nullptr);
    store->SaveData();
    store->FinishSaves();
    EXPECT_FALSE(store->LastSaveFailed());
    EXPECT_EQ(saves_, 1);
    NewRun();
    EXPECT_EQ(StartStore()->MainData.StarNum.DataInt(), 1);
}

// A good store file that cannot be read at start (a brief I/O error, no file handles left)
// keeps the child's progress: it is not moved aside and blank progress never replaces it.
TEST_F(SaveStoreTest, StoreFileThatCannotBeReadKeepsTheProgressAndSavesNothing) {
    {
        DataManager* store = StartStore();
        store->MainData.StarNum.ChangeValue(5);
        store->SaveData();
        store->FinishSaves();
        ASSERT_EQ(saves_, 1);
    }
    const std::string bytes = ReadFile(StoreFile());
    for (int err : {EIO, EMFILE, ENOMEM, EACCES}) {
        SCOPED_TRACE(err);
        NewRun();
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::SetFaultHookForTests([err](engine::PlayerPrefs::FileStep step) {
            return step == engine::PlayerPrefs::FileStep::OpenStore ? err : 0;
        });
        engine::Log::ClearLines();
        engine::PlayerPrefs::Open(root_);
        DataManager* store = StartStore();
        EXPECT_FALSE(store->loadData);
        EXPECT_EQ(store->MainData.StarNum.DataInt(), 0);
        store->MainData.StarNum.ChangeValue(1);
        store->SaveData();
        engine::Application::SetFocus(false);
        EXPECT_TRUE(store->LastSaveFailed());
        EXPECT_EQ(engine::Log::Lines().size(), 1u);
        EXPECT_EQ(ReadFile(StoreFile()), bytes);
    }
    NewRun();
    EXPECT_EQ(StartStore()->MainData.StarNum.DataInt(), 5);
}

TEST_F(SaveStoreTest, LogLineStaysOneLineWhateverTheDocumentHeld) {
    StoreValue(
        AESEncryption::Md5Encrypt(R"({"ReportList":[{"exam":[{"letter":{"letterType":"a\nb"}}]}]})")
            .value());
    DataManager* store = StartStore();
    EXPECT_FALSE(store->loadData);
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_EQ(engine::Log::Lines()[0].find('\n'), std::string::npos);
}

TEST_F(SaveStoreTest, DiagnosticsAddSaveListAndReload) {
    DataManager* store = StartStore();
    store->TestSave();
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    store->TestData();
    EXPECT_EQ(engine::Log::Lines(), (std::vector<std::string>{"dog", "pig"}));
    store->MainData.StarNum.ChangeValue(9);  // not saved: reloading drops it
    store->TestGetData();
    EXPECT_TRUE(store->loadData);
    EXPECT_EQ(store->MainData.StarNum.DataInt(), 0);
    EXPECT_EQ(store->MainData.PetName.StringList(), (std::vector<std::string>{"dog", "pig"}));
}

TEST(SaveCipherTest, RoundTripsAndPadsToWholeBlocks) {
    auto stored = AESEncryption::Md5Encrypt("abc");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(AESEncryption::Md5Decrypt(*stored), "abc");
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 100u}) {
        const std::string text(n, 'x');
        auto raw = engine::crypto::Base64Decode(AESEncryption::Md5Encrypt(text).value());
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(raw->size(), (n / 8 + 1) * 8) << n;  // a whole padding block on a multiple of 8
        EXPECT_EQ(AESEncryption::Md5Decrypt(engine::crypto::Base64Encode(*raw)), text);
    }
    const std::string chinese = "\xE5\xA3\xB0\xE6\xAF\x8D \xF0\x9F\x90\xB6";
    EXPECT_EQ(AESEncryption::Md5Decrypt(AESEncryption::Md5Encrypt(chinese).value()), chinese);
}

TEST(SaveCipherTest, DecryptFailuresAreReportedNotReturnedAsText) {
    std::string why;
    EXPECT_FALSE(AESEncryption::Md5Decrypt("@@@@", &why).has_value());
    EXPECT_EQ(why, "not Base64 text");
    EXPECT_FALSE(AESEncryption::Md5Decrypt("QUJD", &why).has_value());  // 3 bytes: no block
    EXPECT_NE(why.find("does not decrypt"), std::string::npos);
    EXPECT_FALSE(AESEncryption::Md5Decrypt(StoredWithOtherKey(std::string(40, 'a'))).has_value());
}

// Save requests made during a frame are one save at the end of that frame: written before the
// frame ends, and not again in a frame nobody asks.
TEST_F(SaveStoreTest, SaveRequestsOfOneFrameAreOneSaveAtItsEnd) {
    DataManager* store = StartStore();
    saves_ = 0;
    store->MainData.StarNum.ChangeValue(1);
    store->RequestSave();
    store->MainData.StarNum.ChangeValue(1);
    store->RequestSave();
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("pinyin0"));
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    EXPECT_FALSE(store->saveRequested());
    store->FinishSaves();  // handed to the writer at the frame's end; on disk now
    EXPECT_EQ(saves_, 1);
    AllGameData read;
    std::string error;
    ASSERT_TRUE(
        SaveDocument::Read(Decrypted(engine::PlayerPrefs::GetString("pinyin0")), read, error))
        << error;
    read.AddAllData();
    read.GetData();
    EXPECT_EQ(read.StarNum.DataInt(), 2);
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    EXPECT_EQ(saves_, 1);
}

// Screens that change the progress without asking (a pet bought, an exam's fee and grade) are
// saved at the end of that frame all the same; a frame without a change writes nothing.
TEST_F(SaveStoreTest, EveryChangeOfTheProgressIsSavedAtTheEndOfItsFrame) {
    DataManager* store = StartStore();
    saves_ = 0;
    store->MainData.StarNum.ChangeValue(40);
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    store->FinishSaves();
    EXPECT_EQ(saves_, 1);
    store->MainData.PetName.StringListAdd("puppy");
    store->MainData.StarNum.ChangeValue(-40);
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    store->FinishSaves();
    EXPECT_EQ(saves_, 2);
    store->MainData.ReportList.push_back(ExamReportData{"2026/12/24 10:00", 90, {}});
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    store->FinishSaves();
    EXPECT_EQ(saves_, 3);
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    store->FinishSaves();
    EXPECT_EQ(saves_, 3);
    NewRun();
    store = StartStore();
    EXPECT_EQ(store->MainData.StarNum.DataInt(), 0);
    EXPECT_EQ(store->MainData.PetName.StringList(), std::vector<std::string>{"puppy"});
    EXPECT_EQ(store->MainData.ReportList.size(), 1u);
}

// The writer skips a document it has written only while the store still holds what it wrote:
// once something else is there (a restore, another writer), the same document is written again.
TEST_F(SaveStoreTest, TheWriterWritesAgainWhenTheStoreHoldsSomethingElse) {
    SaveWriter writer;
    std::vector<SaveWriter::Event> events;
    writer.Submit("pinyin0", "{\"a\":[", {});
    writer.Finish();
    writer.TakeEvents(events);
    ASSERT_EQ(events.size(), 1u);
    const std::string written = Stored();
    ASSERT_EQ(Decrypted(written), "{\"a\":[]}");

    writer.Submit("pinyin0", "{\"a\":[", {});  // on disk as it stands: not written again
    writer.Finish();
    events.clear();
    writer.TakeEvents(events);
    EXPECT_TRUE(events.empty());

    engine::PlayerPrefs::SetString("pinyin0", "something else");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    writer.Submit("pinyin0", "{\"a\":[", {});
    writer.Finish();
    writer.TakeEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].saved);
    NewRun();
    EXPECT_EQ(Stored(), written);
}

// At quit the store goes without waiting for a write on its way (the window closes meanwhile),
// and the write is on the disk once the app has waited for it before ending.
TEST_F(SaveStoreTest, AStoreGoingAtQuitLeavesItsWriteToFinishBeforeTheAppEnds) {
    struct Restore {
        ~Restore() { DataManager::finishWritesAtExit = false; }
    } restore;
    DataManager::finishWritesAtExit = true;
    DataManager* store = StartStore();
    std::mutex m;
    std::condition_variable cv;
    bool inSync = false, released = false, waitedOut = false;
    engine::PlayerPrefs::SetFaultHookForTests([&](engine::PlayerPrefs::FileStep step) {
        if (step != engine::PlayerPrefs::FileStep::SyncTemp) return 0;
        std::unique_lock lock(m);
        inSync = true;
        cv.notify_all();
        // A slow disk: the write stays here until the store has gone.
        waitedOut = !cv.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        return 0;
    });
    engine::PlayerPrefs::SetInt("parents.playSeconds", 42);
    store->RunOnWriter([] { engine::PlayerPrefs::Save(); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return inSync; });
    }
    engine::Engine::Init(nullptr);  // the world goes, the store with it
    EXPECT_EQ(DataManager::Instance, nullptr);
    {
        std::lock_guard lock(m);
        EXPECT_FALSE(released);
        released = true;
    }
    cv.notify_all();
    DataManager::FinishWritesAtExit();
    EXPECT_FALSE(waitedOut) << "the store waited for the disk as it went";
    engine::PlayerPrefs::SetFaultHookForTests(nullptr);
    NewRun();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parents.playSeconds"), 42);
}

// Values out of their range in stored progress (or a backup) are brought into it when read,
// with one line; more reports than the app takes are refused, the stored text untouched.
TEST_F(SaveStoreTest, StoredValuesOutOfRangeAreHeldToItAndTooManyReportsAreRefused) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.SetIntValue(-1000);
    data.PetName.ChangeValue(std::string("unicorn"));
    data.PetName.AddKeyValue("dog", 99);
    data.PetName.AddKeyValue("cat", -4);
    data.AlphabetLearnType.AddKeyValue("声母", 1000);
    data.LastLearnLetter.SetIntValue(std::numeric_limits<int32_t>::min());
    ExamReportData report;
    report.examTime = "2026/12/24 10:30";
    report.grade = std::numeric_limits<int32_t>::max();
    data.ReportList.push_back(report);
    data.Save();
    data.StarNum.version = std::numeric_limits<int32_t>::max();
    const std::string stored = *AESEncryption::Md5Encrypt(SaveDocument::Write(data));

    AllGameData read;
    std::string why;
    engine::Log::ClearLines();
    ASSERT_TRUE(DecodeStoredProgress(stored, read, why)) << why;
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_NE(engine::Log::Lines()[0].find("stars"), std::string::npos) << engine::Log::Lines()[0];
    EXPECT_EQ(read.StarNum.DataInt(), 0);
    EXPECT_EQ(read.PetName.DataString(), "");
    EXPECT_EQ(read.PetName.IntList(), (std::vector<int32_t>{5, 1}));
    EXPECT_EQ(read.AlphabetLearnType.IntList(), std::vector<int32_t>{100});
    EXPECT_EQ(read.LastLearnLetter.DataInt(), 0);
    EXPECT_EQ(read.ReportList[0].grade, 100);
    // Counting on from the held counter does not overflow.
    read.StarNum.ChangeValue(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(read.StarNum.DataInt(), std::numeric_limits<int32_t>::max());
    EXPECT_LT(read.StarNum.version, std::numeric_limits<int32_t>::max());

    // Values in range are read as they are, quietly.
    AllGameData fine;
    fine.AddAllData();
    fine.StarNum.SetIntValue(kMaxStars);
    fine.PetName.ChangeValue(std::string("dog"));
    fine.PetName.AddKeyValue("dog", 5);
    fine.Save();
    engine::Log::ClearLines();
    AllGameData fineRead;
    ASSERT_TRUE(
        DecodeStoredProgress(*AESEncryption::Md5Encrypt(SaveDocument::Write(fine)), fineRead, why));
    EXPECT_TRUE(engine::Log::Lines().empty());
    EXPECT_EQ(fineRead.StarNum.DataInt(), kMaxStars);
    EXPECT_EQ(fineRead.PetName.DataString(), "dog");

    // Too many reports, even empty ones: refused whole.
    AllGameData many;
    many.AddAllData();
    many.ReportList.resize(kMaxStoredReports + 1);
    many.Save();
    const std::string manyStored = *AESEncryption::Md5Encrypt(SaveDocument::Write(many));
    StoreValue(manyStored);
    DataManager* store = StartStore();
    EXPECT_FALSE(store->loadData);
    EXPECT_TRUE(store->MainData.ReportList.empty());
    store->MainData.StarNum.ChangeValue(3);
    store->SaveData();
    store->FinishSaves();
    EXPECT_EQ(Stored(), manyStored);
}

}  // namespace
