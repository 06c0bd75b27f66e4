// Reading a WAV file's samples: 8-, 16-, 24- or 32-bit PCM or 32-bit float, any channel count,
// mixed down to mono floats in [-1, 1].
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct WavSamples {
    int sampleRate = 0;
    std::vector<float> mono;
};

// False with a reason in `error` when the file cannot be read or is not a WAV of those kinds.
bool ReadWav(const std::filesystem::path& file, WavSamples& out, std::string& error);

}  // namespace engine
