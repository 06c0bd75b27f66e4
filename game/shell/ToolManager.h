// Small helpers shared by the screens: playing a list of sounds one after another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"

class ToolManager {
  public:
    // Plays names[index], names[index + 1], ... back to back on the sound service, each
    // starting on the frame check after the previous one ended, then runs callback. Returns
    // the player of the first sound. With index at or past the end (or no sound service) it
    // runs callback at once and returns null. A negative index starts from the beginning.
    static engine::AudioSource* PlayListAudio(const std::vector<std::string>& names, int index,
                                              std::function<void()> callback = nullptr);
};
