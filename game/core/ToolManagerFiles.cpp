// The developer text files: writing a file anew in the text folder, reading one back.
#include <fstream>
#include <sstream>
#include <system_error>

#include "BuildConfig.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/core/ToolManager.h"

namespace fs = std::filesystem;

namespace {

bool Write(const std::string& fileName, const std::string& text) {
    const fs::path folder = ToolManager::TextFolder();
    const fs::path file = folder / fileName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::Log::Info("SaveTxt: cannot make the folder " + folder.string() + ": " +
                          ec.message());
        return false;
    }
    fs::remove(file, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
        engine::Log::Info("SaveTxt: cannot write " + file.string());
        return false;
    }
    engine::Log::Info("----------- save " + file.string());
    return true;
}

}  // namespace

fs::path ToolManager::TextFolder() {
    if (!_path.empty()) return _path;
    const fs::path configured = buildconfig::TEXT_FILE_DIR;
    return configured.is_absolute() ? configured : engine::PlayerPrefs::Folder() / configured;
}

bool ToolManager::SaveTxt(const std::string& fileName, const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) text += line + "\n";
    return Write(fileName, text);
}

bool ToolManager::SaveTxt(const std::string& fileName, const std::string& content) {
    return Write(fileName, content + "\n");
}

std::string ToolManager::LoadTxt(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}
