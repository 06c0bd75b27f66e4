// The developer text files: writing a file anew in the text folder, reading one back.
#include <fstream>
#include <sstream>
#include <system_error>

#include "BuildConfig.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/ToolManager.h"

namespace fs = std::filesystem;

namespace {

// A name that stays inside the text folder: relative, with no ".." part.
bool StaysInside(const fs::path& name) {
    // On Windows a path such as "\x" or "C:x" has a root without being absolute, hence the
    // separate root test.
    if (name.empty() || name.is_absolute() || name.has_root_path()) return false;
    // Whole parts are compared: "a..b.txt" passes, while "a/../b.txt" is refused although it would
    // end up inside.
    for (const auto& part : name) {
        if (part == "..") return false;
    }
    // A name ending in a separator, such as "notes/", has an empty file name and is refused.
    return name.has_filename() && name.filename() != ".";
}

bool Write(const std::string& fileName, const std::string& text) {
    const fs::path folder = ToolManager::TextFolder();
    if (!StaysInside(fileName)) {
        engine::Log::Info("SaveTxt: refused the name \"" + engine::Log::OneLine(fileName) +
                          "\": a file name inside " + folder.string() + " is needed");
        return false;
    }
    const fs::path file = folder / fileName;
    std::error_code ec;
    // The name may contain subfolders: "a/b.txt" also makes "a" under the text folder. A folder
    // that exists already is no error.
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        engine::Log::Info("SaveTxt: cannot make the folder " + folder.string() + ": " +
                          ec.message());
        return false;
    }
    const auto r = engine::AtomicFile::Write(file.parent_path(), file.filename().string(), text);
    if (!r.ok && !r.inPlace) {
        engine::Log::Info("SaveTxt: cannot write " + file.string() + ": " + r.why);
        return false;
    }
    engine::Log::Info("----------- save " + file.string());
    return true;
}

}  // namespace

fs::path ToolManager::TextFolder() {
    if (!_path.empty()) return _path;
    const fs::path configured = buildconfig::TEXT_FILE_DIR;
    // A relative setting goes under the settings folder, whereas a _path set by hand is returned
    // as it is.
    return configured.is_absolute() ? configured : engine::PlayerPrefs::Folder() / configured;
}

bool ToolManager::SaveTxt(const std::string& fileName, const std::vector<std::string>& list) {
    std::string text;
    // {"a", "b"} becomes two ended lines; an empty list writes an empty file.
    for (const std::string& line : list) text += line + "\n";
    return Write(fileName, text);
}

bool ToolManager::SaveTxt(const std::string& fileName, const std::string& content) {
    return Write(fileName, content + "\n");
}

std::string ToolManager::LoadTxt(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    // Binary mode keeps line ends exactly as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The input stream is what is tested: a failed open shows there, while copying an empty file
    // marks only the output stream as failed.
    return in ? text.str() : std::string();
}
