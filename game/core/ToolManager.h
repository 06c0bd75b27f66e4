// Small helpers shared by the screens: playing a list of sounds one after another; and
// developer text files in a folder of their own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"

class ToolManager {
  public:
    // Plays names[index], names[index + 1], ... back to back on the sound service, each
    // starting on the frame check after the previous one ended, then runs callback. Returns
    // the player of the first sound. With index at or past the end (or no sound service) it
    // runs callback at once and returns null. A negative index starts from the beginning.
    // With an owner, the list goes on only while the owner lives: once a screen is gone,
    // the sound playing then ends and neither the rest of its list nor callback follows.
    static engine::AudioSource* PlayListAudio(const std::vector<std::string>& names, int index,
                                              std::function<void()> callback = nullptr,
                                              engine::Component* owner = nullptr);

    // The folder of the text files; empty for the configured one (TEXT_FILE_DIR of the build
    // configuration, under the settings store's folder when relative).
    static inline std::filesystem::path _path;
    // The folder SaveTxt writes to.
    static std::filesystem::path TextFolder();

    // Writes <folder>/<fileName> anew as UTF-8, each string (or the single content) followed
    // by a line break, making the folder when missing, and logs
    // "----------- save <path>". False (one log line) when the folder or file cannot be made,
    // or the name would lead out of the folder (an absolute name, a ".." part).
    static bool SaveTxt(const std::string& fileName, const std::vector<std::string>& list);
    static bool SaveTxt(const std::string& fileName, const std::string& content);
    // The whole file at path; the empty text when there is no such file or it cannot be read.
    static std::string LoadTxt(const std::filesystem::path& path);
};
