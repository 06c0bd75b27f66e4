// The fuzz target bodies over the save decoder, the content loader and the settings store.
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
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/content/ContentLoader.h"
#include "game/save/AllGameData.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz target property broken: %s\n", what);
    std::abort();
}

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
    if (!loaded.GetData()) return;
    WriteAndReadBack(loaded);
}

// A scratch folder of this process, removed at exit.
const fs::path& Scratch() {
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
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
    auto letter = ParseLetter("letterJson/1.json", text);
    if (auto* parsed = std::get_if<Letter>(&letter)) {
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
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() != buildconfig::LOCK_FILE_NAME)
            fs::remove_all(entry.path(), ec);
    }
    {
        std::ofstream out(folder / buildconfig::SETTINGS_FILE_NAME,
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    if (engine::PlayerPrefs::SavingOff()) Broken("a readable store file turned saving off");
    if (!fs::exists(folder / buildconfig::SETTINGS_FILE_NAME)) return;  // moved aside
    // What a loaded store writes is what it writes again after a fresh load of that.
    const fs::path file = folder / buildconfig::SETTINGS_FILE_NAME;
    if (!engine::PlayerPrefs::Save()) Broken("a loaded store could not be saved");
    const std::string first = Bytes(file);
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(folder);
    if (!fs::exists(file)) Broken("a saved store was moved aside on the next load");
    if (!engine::PlayerPrefs::Save()) Broken("a reloaded store could not be saved");
    if (Bytes(file) != first) Broken("a store changed across a save and a fresh load");
    engine::PlayerPrefs::ResetForTests();
}

}  // namespace fuzz
