// Resources by path: object templates (registered builders), sprites and textures (PNG files
// of the asset folder), audio clips (WAV files) and text resources. A missing resource is an
// empty result and one log line, never a crash.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

// Pixels live in the backend; the engine knows a texture's path and size.
struct Texture {
    std::string path;  // resource path
    std::filesystem::path file;
    int width = 0;
    int height = 0;
    // Procedural textures (made in code) carry their RGBA pixels here.
    std::shared_ptr<std::vector<unsigned char>> pixels;
    uint64_t version = 0;  // bumped when procedural pixels change
};
using TexturePtr = std::shared_ptr<Texture>;

struct Sprite {
    std::string path;
    TexturePtr texture;
    Vector2 size() const {
        return texture ? Vector2(static_cast<float>(texture->width),
                                 static_cast<float>(texture->height))
                       : Vector2();
    }
};
using SpritePtr = std::shared_ptr<Sprite>;

struct AudioClip {
    std::string name;            // sound name (resource path without "audio/")
    std::filesystem::path file;  // empty for clips registered in code
    float length = 0;            // seconds
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

struct TextResource {
    std::string name;  // file name without extension
    std::string text;
};

class Resources {
  public:
    using TemplateBuilder = std::function<GameObject*(GameObject* parent)>;

    // The asset folder found from the running program's own place (no build path is
    // compiled in): "../share/pinyin-pets" beside an installed program, else "assets".
    static std::filesystem::path DefaultRoot();
    static void SetRoot(const std::filesystem::path& root);
    static std::filesystem::path Root();

    static void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    static bool HasTemplate(const std::string& path);
    // A new instance of the template under parent (top level of the current scene when null).
    static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr);

    static SpritePtr LoadSprite(const std::string& path);
    static TexturePtr LoadTexture(const std::string& path);
    // All sprites of a folder, ordered by name.
    static std::vector<SpritePtr> LoadAllSprites(const std::string& folder);
    // A texture made in code (RGBA, row-major, top row first).
    static TexturePtr MakeTexture(const std::string& path, int width, int height,
                                  std::vector<unsigned char> rgba);

    // "audio/<name>" -> the clip; a registered clip takes precedence over a file.
    static AudioClipPtr LoadClip(const std::string& path);
    static void RegisterClip(const std::string& name, float seconds);

    static bool LoadText(const std::string& path, std::string& out);
    // Every .json/.txt file of a folder, ordered by file name.
    static std::vector<TextResource> LoadAllText(const std::string& folder);

    // Forgets caches and registrations (tests); templates stay unless all is true.
    static void ClearCaches(bool all = false);

    // Reads a PNG's size from its header; false when the file is not a PNG.
    static bool PngSize(const std::filesystem::path& file, int& width, int& height);
    // Reads a WAV's duration from its header; false when the file is not a WAV.
    static bool WavLength(const std::filesystem::path& file, float& seconds);
    // The length of an Ogg Vorbis file: its last granule position over its sample rate.
    static bool OggLength(const std::filesystem::path& file, float& seconds);
};

}  // namespace engine
