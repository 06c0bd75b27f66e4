// The WAV reader: walks the RIFF chunks for "fmt " and "data" and converts the samples.
#include "engine/Wav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Loads a whole WAV file into memory, finds its format and sample chunks, and averages the
// channels into one float per frame. The two small readers assemble little-endian numbers byte by
// byte, so neither the machine's byte order nor alignment matters. ReadWav first checks size and
// header, then walks the chunks, and converts only after the format has been accepted.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// WAV files of speech are small; anything over this is not a clip to listen to.
constexpr std::uintmax_t kMaxBytes = 64u << 20;

}  // namespace

bool ReadWav(const std::filesystem::path& file, WavSamples& out, std::string& error) {
    // Cleared first, so a failed read leaves no samples from an earlier call.
    out = {};
    std::error_code ec;
    // The size is asked for before the file is opened, so an oversized file is refused without
    // being loaded.
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read " + file.string();
        return false;
    }
    if (size > kMaxBytes) {
        error = file.string() + " is too large for a spoken clip";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The length check must come first: the comparisons read up to byte 12.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = file.string() + " is not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0, rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        size_t len = U32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && len >= 16 && avail >= 16) {
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // The extensible format keeps the actual encoding at the start of its sub-format
            // field, 24 bytes into the chunk body.
            if (format == 0xFFFE && len >= 40 && avail >= 40) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A chunk that claims more than the file holds is cut to what is there, so a truncated
            // recording still plays up to its end.
            dataSize = len < avail ? len : avail;
            // The walk ends at the samples, so the format chunk has to come before them; otherwise
            // channels is still 0 and the file is refused below.
            break;
        }
        if (len > avail) break;
        // Chunks are padded to an even length: a body of 5 bytes is followed by one filler byte,
        // so the next header is 6 bytes on.
        pos = body + len + (len & 1);
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    // A rate too large for int turns negative in the cast above and is refused here too.
    if (!data || channels < 1 || rate < 1000 || rate > 384000 || (!pcm && !flt)) {
        error = file.string() + " is not a PCM or float WAV";
        return false;
    }
    size_t bytesPer = static_cast<size_t>(bits / 8);
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the last 2 bytes are
    // dropped.
    size_t frames = dataSize / (bytesPer * static_cast<size_t>(channels));
    out.sampleRate = rate;
    out.mono.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* p = data + (f * channels + c) * bytesPer;
            double v = 0;
            if (flt) {
                float x;
                std::memcpy(&x, p, 4);
                v = x;
            } else if (bits == 8) {
                // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 about
                // 0.992.
                v = (p[0] - 128) / 128.0;
            } else if (bits == 16) {
                v = static_cast<int16_t>(U16(p)) / 32768.0;
            } else if (bits == 24) {
                // The three bytes fill the top of the integer, so that the shift back down carries
                // the sign: FF FF FF gives -256, then -1.
                int32_t x = (p[0] << 8) | (p[1] << 16) | (static_cast<int32_t>(p[2]) << 24);
                v = (x >> 8) / 8388608.0;
            } else {
                v = static_cast<int32_t>(U32(p)) / 2147483648.0;
            }
            sum += v;
        }
        // Dividing by the channel count keeps loud passages in several channels from adding up
        // beyond full scale.
        out.mono[f] = static_cast<float>(sum / channels);
    }
    return true;
}

}  // namespace engine
