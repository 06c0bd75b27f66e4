// Materials: a shader name with named float and colour properties and a main texture. The
// "reveal" shader shows its main texture (a reveal field: RGB = reveal value in 0-255 units,
// A = coverage) in "_Color" where the value is at most "_Alpha", else in "_ColorBg".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Resources.h"

namespace engine {

class Material {
  public:
    explicit Material(std::string shader = "default") : shader_(std::move(shader)) {}

    const std::string& shader() const { return shader_; }
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    Color GetColor(const std::string& name) const {
        auto it = colors_.find(name);
        return it == colors_.end() ? Color::White() : it->second;
    }
    bool HasProperty(const std::string& name) const {
        return floats_.count(name) || colors_.count(name) || textures_.count(name);
    }
    void SetTexture(const std::string& name, TexturePtr t) { textures_[name] = std::move(t); }
    TexturePtr GetTexture(const std::string& name) const {
        auto it = textures_.find(name);
        return it == textures_.end() ? nullptr : it->second;
    }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

  private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TexturePtr> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
