// Resources by path: templates, sprites, textures, clips and text from the asset folder.
#include "engine/Resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Log.h"

namespace engine {
namespace {

// Finds resources by path and keeps them in one shared state. The texture, sprite and clip loaders
// look in their cache first, then under root, and store the outcome even when it is null, so a
// missing file is not looked for again until the cache is cleared. Sprites are built on cached
// textures, and clips prefer a registered length to a file. Text is read from disk at each call.
// The size and length readers parse headers only; no pixels or samples are decoded.
struct ResourceState {
    std::filesystem::path root = Resources::DefaultRoot();
    std::map<std::string, Resources::TemplateBuilder> templates;
    std::map<std::string, SpritePtr> sprites;
    std::map<std::string, TexturePtr> textures;
    std::map<std::string, AudioClipPtr> clips;
    std::map<std::string, float> registeredClips;
    std::set<std::string> reported;  // missing paths already logged
};

// Built on the first call, so registrations work however early they run. DefaultRoot runs while
// this static is being initialised and so must not call State() itself.
ResourceState& State() {
    static ResourceState s;
    return s;
}

// The key joins kind and path, so a path missing both as a texture and as a sprite is logged once
// for each.
void ReportMissing(const std::string& what, const std::string& path) {
    auto& s = State();
    if (s.reported.insert(what + ":" + path).second) Log::Info("missing " + what + ": " + path);
}

// Assembles the value byte by byte, so the host's byte order doesn't matter: 44 AC 00 00 (hex)
// gives 44100. The casts keep a high top byte out of a signed shift.
uint32_t ReadLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::filesystem::path Resources::DefaultRoot() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // This link exists only where /proc does; elsewhere ec is set and the current directory stands
    // in for the program's folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
    // Installed: P/bin/pinyin-pets reads P/share/pinyin-pets. From the build tree: the
    // assets folder beside the program.
    fs::path installed = (dir / PP_INSTALLED_ASSET_DIR).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
    return dir / "assets";
}

void Resources::SetRoot(const std::filesystem::path& root) {
    State().root = root;
    // Cache keys are relative to the root, so entries found under the old one would otherwise
    // still be returned. Templates and registered clips survive.
    ClearCaches();
}

std::filesystem::path Resources::Root() {
    return State().root;
}

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    State().templates[path] = std::move(builder);
}

bool Resources::HasTemplate(const std::string& path) {
    return State().templates.count(path) > 0;
}

GameObject* Resources::Instantiate(const std::string& path, GameObject* parent) {
    auto& s = State();
    auto it = s.templates.find(path);
    if (it == s.templates.end()) {
        ReportMissing("template", path);
        return nullptr;
    }
    // Called through a copy: a builder that registers templates or clears them could otherwise
    // replace the function while it is running.
    auto builder = it->second;
    return builder(parent);
}

bool Resources::PngSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width and height.
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    // PNG numbers are big-endian, unlike those ReadLE32 reads: 00 00 01 00 is 256. A set top bit
    // gives a negative number, which the final check rejects along with zero.
    auto be = [](const unsigned char* p) {
        return (static_cast<int>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    };
    width = be(h + 16);
    height = be(h + 20);
    return width > 0 && height > 0;
}

bool Resources::WavLength(const std::filesystem::path& file, float& seconds) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12)) return false;
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
    uint32_t byteRate = 0;
    // Walks the chunks until "data", giving up after 64 so that a malformed file cannot keep the
    // loop going.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char ch[8];
        if (!in.read(reinterpret_cast<char*>(ch), 8)) return false;
        uint32_t size = ReadLE32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            std::vector<unsigned char> fmt(size);
            if (!in.read(reinterpret_cast<char*>(fmt.data()), size) || size < 12) return false;
            // The byte rate sits at offset 8 of the format chunk, after format, channels and
            // sample rate, hence the minimum of 12 bytes. With 88200 bytes a second, 176400 bytes
            // of data last 2 seconds.
            byteRate = ReadLE32(fmt.data() + 8);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            // The format chunk has to come before the data; without a rate there is nothing to
            // divide by.
            if (byteRate == 0) return false;
            // espeak-ng writes 0x7fffffff as the size when streaming; use the file size.
            auto pos = static_cast<uint64_t>(in.tellg());
            uint64_t fileSize = std::filesystem::file_size(file);
            uint64_t avail = fileSize > pos ? fileSize - pos : 0;
            uint64_t bytes = std::min<uint64_t>(size, avail);
            seconds = static_cast<float>(static_cast<double>(bytes) / byteRate);
            return true;
        } else {
            // Chunks are padded to an even length, so one of 5 bytes is skipped as 6.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return false;
}

TexturePtr Resources::LoadTexture(const std::string& path) {
    auto& s = State();
    auto it = s.textures.find(path);
    if (it != s.textures.end()) return it->second;
    auto file = s.root / (path + ".png");
    int w = 0, h = 0;
    if (!PngSize(file, w, h)) {
        ReportMissing("texture", path);
        // Remembers the failure, so later calls return null without opening the file.
        s.textures[path] = nullptr;
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->path = path;
    t->file = file;
    t->width = w;
    t->height = h;
    s.textures[path] = t;
    return t;
}

// Stored in the cache LoadTexture reads, so that path then needs no PNG. An earlier entry is
// replaced, but whoever holds the old texture keeps it.
TexturePtr Resources::MakeTexture(const std::string& path, int width, int height,
                                  std::vector<unsigned char> rgba) {
    auto t = std::make_shared<Texture>();
    t->path = path;
    t->width = width;
    t->height = height;
    t->pixels = std::make_shared<std::vector<unsigned char>>(std::move(rgba));
    State().textures[path] = t;
    return t;
}

SpritePtr Resources::LoadSprite(const std::string& path) {
    auto& s = State();
    auto it = s.sprites.find(path);
    if (it != s.sprites.end()) return it->second;
    TexturePtr t = LoadTexture(path);
    SpritePtr sp;
    if (t) {
        sp = std::make_shared<Sprite>();
        sp->path = path;
        sp->texture = t;
    } else {
        ReportMissing("sprite", path);
    }
    s.sprites[path] = sp;
    return sp;
}

std::vector<SpritePtr> Resources::LoadAllSprites(const std::string& folder) {
    std::vector<SpritePtr> out;
    std::error_code ec;
    auto dir = State().root / folder;
    std::vector<std::string> names;
    // With ec given, a folder that can't be opened yields no entries instead of throwing; the
    // result is then empty.
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".png") names.push_back(e.path().stem().string());
    }
    if (ec) ReportMissing("folder", folder);
    // Directory order is unspecified. The sort compares text, so "10" comes before "2".
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        if (auto sp = LoadSprite(folder + "/" + n)) out.push_back(sp);
    }
    return out;
}

bool Resources::OggLength(const std::filesystem::path& file, float& seconds) {
    std::ifstream in(file, std::ios::binary);
    // The first page holds the identification header: "\x01vorbis", version, channels, rate.
    unsigned char h[58];
    if (!in.read(reinterpret_cast<char*>(h), 28)) return false;
    if (std::memcmp(h, "OggS", 4) != 0) return false;
    const int segments = h[26];
    // The segment table, one byte per segment, follows the 27-byte page header: with 1 segment the
    // packet starts at byte 28. Its first 16 bytes end with the sample rate, at offset 12.
    if (!in.seekg(27 + segments) || !in.read(reinterpret_cast<char*>(h), 16)) return false;
    if (h[0] != 1 || std::memcmp(h + 1, "vorbis", 6) != 0) return false;
    const uint32_t rate = ReadLE32(h + 12);
    if (rate == 0) return false;
    // The last page's granule position is the number of samples.
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return false;
    // An Ogg page is at most 65307 bytes, so the last 64 KiB are enough to hold the start of the
    // final page.
    const uint64_t tail = std::min<uint64_t>(size, 65536);
    std::vector<char> buf(tail);
    if (!in.seekg(static_cast<std::streamoff>(size - tail)) || !in.read(buf.data(), buf.size()))
        return false;
    if (buf.size() < 27) return false;
    // Searches backwards for the last page, starting where a whole 27-byte header still fits. The
    // index is unsigned, so the loop ends by the test for 0 below, before the decrement could
    // wrap.
    for (size_t i = buf.size() - 27;; --i) {
        if (std::memcmp(buf.data() + i, "OggS", 4) == 0) {
            uint64_t granule = 0;
            // The granule position is little-endian at bytes 6 to 13, so it is gathered from the
            // top byte down. 96000 samples at a rate of 48000 are 2 seconds.
            for (int b = 7; b >= 0; --b)
                granule = (granule << 8) | static_cast<unsigned char>(buf[i + 6 + b]);
            seconds = static_cast<float>(static_cast<double>(granule) / rate);
            // All ones means that no packet ends on this page, so it gives no length.
            return granule != ~uint64_t{0};
        }
        if (i == 0) return false;
    }
}

AudioClipPtr Resources::LoadClip(const std::string& path) {
    auto& s = State();
    auto it = s.clips.find(path);
    if (it != s.clips.end()) return it->second;
    // "audio/bell" is looked up among registered clips as "bell", but its file is sought under the
    // full path. The cache also uses the full path.
    std::string name = path.rfind("audio/", 0) == 0 ? path.substr(6) : path;
    AudioClipPtr clip;
    auto reg = s.registeredClips.find(name);
    if (reg != s.registeredClips.end()) {
        clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->length = reg->second;
    } else {
        // A clip is a WAV file, or Ogg Vorbis where the assets were packed smaller.
        auto file = s.root / (path + ".wav");
        float len = 0;
        bool found = WavLength(file, len);
        if (!found) {
            file = s.root / (path + ".ogg");
            found = OggLength(file, len);
        }
        if (found) {
            clip = std::make_shared<AudioClip>();
            clip->name = name;
            clip->file = file;
            clip->length = len;
        } else {
            ReportMissing("clip", path);
        }
    }
    s.clips[path] = clip;
    return clip;
}

void Resources::RegisterClip(const std::string& name, float seconds) {
    auto& s = State();
    s.registeredClips[name] = seconds;
    // Drops any cached result, even a null one from an earlier miss, so the next LoadClip sees
    // this registration.
    s.clips.erase("audio/" + name);
}

bool Resources::LoadText(const std::string& path, std::string& out) {
    auto& s = State();
    // The path as given wins, then .json, then .txt. On failure out is left untouched.
    for (const char* ext : {"", ".json", ".txt"}) {
        auto file = s.root / (path + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
        return true;
    }
    ReportMissing("text", path);
    return false;
}

std::vector<TextResource> Resources::LoadAllText(const std::string& folder) {
    std::vector<TextResource> out;
    std::error_code ec;
    auto dir = State().root / folder;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".json" || ext == ".txt")) files.push_back(e.path());
    }
    if (ec) {
        ReportMissing("folder", folder);
        return out;
    }
    // Sorted with extensions, so a.json comes before a.txt; both are returned under the name "a".
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        out.push_back({f.stem().string(), ss.str()});
    }
    return out;
}

// Objects already handed out stay alive through their shared pointers, but a later load makes new
// ones. Missing paths are logged afresh. Registered clips, like templates, go only when all is
// true.
void Resources::ClearCaches(bool all) {
    auto& s = State();
    s.sprites.clear();
    s.textures.clear();
    s.clips.clear();
    s.reported.clear();
    if (all) {
        s.templates.clear();
        s.registeredClips.clear();
    }
}

}  // namespace engine
