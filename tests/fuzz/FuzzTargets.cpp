// The fuzz target bodies over the save decoder, the content loader, the settings store, the
// consumers of decoded progress, backup files, play scripts and the command line.
#include "tests/fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "BuildConfig.h"
#include "app/CommandLine.h"
#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayScript.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/ContentLoader.h"
#include "game/content/GameDefine.h"
#include "game/parents/Backups.h"
#include "game/parents/ParentsCorner.h"
#include "game/save/AllGameData.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"
#include "game/widgets/PetManeger.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Runs raw input bytes through the game's parsers and the state they feed, and aborts when a
// property fails, so that a fuzzer sees the failure as a crash. Input that a parser refuses is a
// normal outcome and returns quietly; only a contradiction, such as a written document that does
// not read back, ends here. The settings store, the engine and the game's managers live for the
// whole process, so one input can leave state for the next. The targets that use the store
// therefore choose its folder under Scratch() and reset it before opening another.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz target property broken: %s\n", what);
    std::abort();
}

// The static initialiser silences the log on the first call only, while the lines are cleared on
// each call, so they do not pile up over a long run in one process.
void QuietLog() {
    static const bool once = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)once;
    engine::Log::ClearLines();
}

// A restored record is written again, and what it writes reads back to the same text.
void WriteAndReadBack(AllGameData& loaded) {
    std::string error;
    loaded.Save();
    // The first written text is the baseline, not the input, because an input may spell the same
    // document in another way.
    const std::string again = SaveDocument::Write(loaded);
    AllGameData reread;
    if (!SaveDocument::Read(again, reread, error)) Broken("a written document does not read back");
    if (SaveDocument::Write(reread) != again) Broken("a document changes when read and written");
}

// Restores a document into slots, as the stored progress is restored after its cipher.
void Document(std::string_view text) {
    AllGameData loaded;
    std::string error;
    if (!SaveDocument::Read(text, loaded, error)) return;
    loaded.AddAllData();
    // A document can parse and still fail to give usable data once its slots are filled, and that
    // counts as a refusal, not as a broken property.
    if (!loaded.GetData()) return;
    WriteAndReadBack(loaded);
}

// A scratch folder of this process, removed at exit.
const fs::path& Scratch() {
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string, and the folder's real name is read from it after the call.
        std::string tmpl = (base / "pp-fuzz-store-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) Broken("no scratch folder");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return fs::path(tmpl);
    }();
    return folder;
}

// Empties a scratch folder but for its lock file.
void Empty(const fs::path& folder) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() != buildconfig::LOCK_FILE_NAME)
            fs::remove_all(entry.path(), ec);
    }
}

// Decodes an input as SaveDecoder does; false when it does not decode.
bool DecodeInput(const uint8_t* data, size_t size, AllGameData& out) {
    // An empty input has no selector byte, and size - 1 would wrap round to a huge length.
    if (size == 0) return false;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string why;
    // The parity of the first byte picks the path: 48 is even and goes through the stored value's
    // decoding, 49 is odd and is read as a plain document.
    if (data[0] % 2 == 0) return DecodeStoredProgress(rest, out, why);
    if (!SaveDocument::Read(rest, out, why)) return false;
    // This path does not pass through DecodeStoredProgress, so it applies the limit on reports
    // itself: exactly kMaxStoredReports are accepted, one more is refused.
    if (out.ReportList.size() > kMaxStoredReports) return false;
    out.AddAllData();
    // The clamp comes after the slots are filled and before the caller makes this the live
    // progress.
    ClampReadProgress(out);
    return out.GetData();
}

// Reads in binary so that comparisons are byte for byte; a file that cannot be opened gives an
// empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void SaveDecoder(const uint8_t* data, size_t size) {
    QuietLog();
    if (size == 0) return;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        Document(rest);
        return;
    }
    AllGameData loaded;
    std::string why;
    if (DecodeStoredProgress(std::string(rest), loaded, why)) WriteAndReadBack(loaded);
}

void ContentLoader(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text goes to both parsers under fixed file names, so the letter's result has no
    // influence on whether the word parser runs.
    auto letter = ParseLetter("letterJson/1.json", text);
    if (auto* parsed = std::get_if<Letter>(&letter)) {
        // The checks of a whole set get a set of one letter and no words; their findings are
        // dropped, since only a crash would matter here.
        std::vector<std::pair<std::string, Letter>> letters{{"letterJson/1.json", *parsed}};
        (void)ValidateContent(letters, {});
        (void)ExpectedPitchPos(parsed->letter);
        (void)GlyphPicturesOf(parsed->letter);
    } else {
        (void)std::get<ContentError>(letter).Message();
    }
    auto word = ParseWord("wordJson/1.json", text);
    if (auto* fault = std::get_if<ContentError>(&word)) (void)fault->Message();
}

void StoreFile(const uint8_t* data, size_t size) {
    QuietLog();
    const fs::path& folder = Scratch();
    std::error_code ec;
    // Whatever an earlier input left must go, or the existence checks below could answer for the
    // wrong input. This also removes the subfolders that other targets use under Scratch().
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() != buildconfig::LOCK_FILE_NAME)
            fs::remove_all(entry.path(), ec);
    }
    {
        // The inner block closes the stream, which flushes the bytes before the store opens the
        // file.
        std::ofstream out(folder / buildconfig::SETTINGS_FILE_NAME,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    // Holds for garbage as well as for a valid store: bad content may cost the file its place, but
    // must not stop later saves.
    if (engine::PlayerPrefs::SavingOff()) Broken("a readable store file turned saving off");
    if (!fs::exists(folder / buildconfig::SETTINGS_FILE_NAME)) return;  // moved aside
    // What a loaded store writes is what it writes again after a fresh load of that.
    const fs::path file = folder / buildconfig::SETTINGS_FILE_NAME;
    if (!engine::PlayerPrefs::Save()) Broken("a loaded store could not be saved");
    // The first save sets the text to compare with. The input itself is not compared, as its
    // spacing or order may differ.
    const std::string first = Bytes(file);
    // Without the reset, the second save could write values still in memory and prove nothing
    // about loading.
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    if (!fs::exists(file)) Broken("a saved store was moved aside on the next load");
    if (!engine::PlayerPrefs::Save()) Broken("a reloaded store could not be saved");
    if (Bytes(file) != first) Broken("a store changed across a save and a fresh load");
    engine::PlayerPrefs::ResetForTests();
}

void ProgressConsumers(const uint8_t* data, size_t size) {
    QuietLog();
    // One headless game for the whole run: the services of every screen, on the content of
    // the source tree, with a store that never writes.
    const bool ready = DataManager::Instance != nullptr || [] {
        // Runs only while there is no DataManager, so later inputs reuse the game that the first
        // one started.
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(Scratch() / "consumers");
        engine::Engine::Init(nullptr);
        engine::Engine::backend()->Init(1920, 1080, "fuzz");
        engine::Resources::SetRoot(PP_SOURCE_DIR "/assets");
        engine::SceneManager::Register("boot", [] { shell::BuildManagers(); });
        engine::SceneManager::LoadSceneImmediate("boot");
        // The managers are looked for only after a frame has run on the boot scene.
        engine::Engine::Step(1.0f / 60.0f);
        return DataManager::Instance != nullptr && AlphabetManeger::Instance;
    }();
    // On later inputs ready rests on DataManager alone, so the catalogue is checked separately.
    if (ready && !AlphabetManeger::Instance) Broken("the catalogue went away");
    if (!ready) Broken("the game's services did not start");
    AllGameData loaded;
    if (!DecodeInput(data, size, loaded)) return;
    DataManager& dm = *DataManager::Instance;
    dm.loadData = false;  // nothing of this reaches the disk
    dm.MainData = std::move(loaded);

    AlphabetManeger& cat = *AlphabetManeger::Instance;
    for (int t = 0; t < 6; ++t) {
        const auto* dic = cat.GetLetterDic(static_cast<GameDefine::LetterType>(t));
        // A letter type without a dictionary is skipped.
        if (!dic) continue;
        for (const auto& [id, letter] : *dic) {
            (void)cat.JudgeLetterTime(*letter);
            (void)cat.NeedToExam(*letter);
        }
    }
    (void)cat.StartLearnLetterId();
    (void)cat.NotLearnType();
    (void)cat.GetFirstTypeLetter();
    for (int p = 0; p < GameDefine::kPetTypeCount; ++p) {
        (void)PetManeger::OwnedLevel(static_cast<GameDefine::PetType>(p));
    }
    if (auto* corner = parents::ParentsCorner::Instance.get()) {
        corner->OpenCorner();
        corner->ShowPage(2);
        corner->CloseCorner();
    }
    // The star counter with the largest changes a child can make.
    dm.MainData.StarNum.ChangeValue(kMaxStars);
    // A frame after each change lets the game run at the raised count before it is lowered again.
    engine::Engine::Step(1.0f / 60.0f);
    dm.MainData.StarNum.ChangeValue(-kMaxStars);
    engine::Engine::Step(1.0f / 60.0f);
}

void BackupFile(const uint8_t* data, size_t size) {
    QuietLog();
    // The store stays open between inputs and is reopened only when another folder is in use, for
    // instance after a different target ran in this process.
    if (engine::PlayerPrefs::Folder() != Scratch() / "backups-store") {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(Scratch() / "backups-store");
    }
    const fs::path folder = parents::Backups::Folder();
    fs::create_directories(folder);
    // With the folder emptied first, the list can hold at most the one file written below, which
    // the size check relies on.
    Empty(folder);
    const fs::path file = folder / "progress-20261224-103005-042-manual.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto list = parents::Backups::List();
    std::string stored, why;
    const bool reads = parents::Backups::Read(file, stored, why);
    // Agreement means one entry and a successful read, or no entry and a failed read.
    if (reads != (list.size() == 1)) Broken("a backup is listed unless it reads");
    if (!reads) return;
    // The store is wiped so that the value compared after the restore can only have come from the
    // backup.
    engine::PlayerPrefs::DeleteAll();
    if (!parents::Backups::Restore(file, 1798100000, why))
        Broken("a backup that reads did not restore");
    if (engine::PlayerPrefs::GetString("pinyin0") != stored)
        Broken("a restore changed the progress");
}

void PlayScriptText(const uint8_t* data, size_t size) {
    QuietLog();
    engine::PlayScript script;
    std::string error;
    if (!script.Parse(std::string(reinterpret_cast<const char*>(data), size), error) &&
        error.rfind("script: line ", 0) != 0) {
        Broken("a refused script does not name its line");
    }
}

void CommandLine(const uint8_t* data, size_t size) {
    QuietLog();
    // Starts with one empty argument, so back() is valid from the first byte. The bytes a, NUL, b
    // give "a" and "b"; a trailing NUL adds an empty argument.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    AppOptions opt;
    std::string error;
    if (!ParseCommandLine(args, opt, error) && error.empty()) Broken("a refusal says nothing");
}

}  // namespace fuzz
