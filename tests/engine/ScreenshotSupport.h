// Screenshots in tests: SDL's offscreen video driver with silent sound, a saved frame read back
// as RGBA pixels and addressed in canvas units, and the build tree's folder for pictures that
// are kept for a look by eye.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

namespace screenshot {

// Points SDL at its offscreen video driver and its silent sound driver; a backend made after
// this opens no window and plays nothing.
inline void UseOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The SDL backend on the offscreen drivers, or null in a build without SDL.
inline std::unique_ptr<engine::Backend> OffscreenBackend() {
    UseOffscreenDrivers();
    return engine::MakeSdlBackend();
}

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// Whether a pixel's red, green and blue each lie within tolerance of a colour's (in bytes).
struct NearColor {
    engine::Color color;
    int tolerance;
    bool operator()(Pixel p) const {
        return std::abs(p.r - color.r * 255) <= tolerance &&
               std::abs(p.g - color.g * 255) <= tolerance &&
               std::abs(p.b - color.b * 255) <= tolerance;
    }
};

// A screenshot read back as RGBA.
class Shot {
  public:
    explicit Shot(const std::filesystem::path& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(
            IMG_Load(file.string().c_str()), SDL_FreeSurface);
        if (raw) surface_.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    // The pixel at screen coordinates, taken from the nearest edge outside the picture; all
    // zero when there is no picture.
    Pixel at(int x, int y) const {
        if (!surface_) return {};
        x = std::clamp(x, 0, surface_->w - 1);
        y = std::clamp(y, 0, surface_->h - 1);
        const auto* p =
            static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // The pixel at a canvas point (origin at the centre, y up).
    Pixel atCanvas(engine::Vector2 canvas) const {
        engine::Vector2 px = engine::Screen::CanvasToScreen(canvas);
        return at(static_cast<int>(px.x), static_cast<int>(px.y));
    }

    // Pixels of a canvas rectangle (centre, size) for which keep(pixel) holds.
    template <typename Keep>
    int CountWhere(engine::Vector2 centre, engine::Vector2 size, Keep keep) const {
        return CountBetween(
            engine::Screen::CanvasToScreen({centre.x - size.x / 2, centre.y + size.y / 2}),
            engine::Screen::CanvasToScreen({centre.x + size.x / 2, centre.y - size.y / 2}), keep);
    }
    // Pixels of a canvas rectangle (centre, size) within tolerance of a colour.
    int Count(engine::Vector2 centre, engine::Vector2 size, engine::Color c,
              int tolerance = 24) const {
        return CountWhere(centre, size, NearColor{c, tolerance});
    }
    // Pixels of the object's rectangle within tolerance of a colour.
    int Count(engine::GameObject* go, engine::Color c, int tolerance = 24) const {
        engine::Transform* t = go->transform();
        engine::Rect r = t->rect();
        engine::Affine m = t->LocalToWorld();
        return CountBetween(engine::Screen::CanvasToScreen(m.Apply({r.x, r.y + r.height})),
                            engine::Screen::CanvasToScreen(m.Apply({r.x + r.width, r.y})),
                            NearColor{c, tolerance});
    }

  private:
    // Pixels between the upper left corner a and the lower right corner b, in screen
    // coordinates, cut to the picture.
    template <typename Keep>
    int CountBetween(engine::Vector2 a, engine::Vector2 b, Keep keep) const {
        if (!surface_) return 0;
        int n = 0;
        for (int y = std::max(0, static_cast<int>(a.y));
             y < std::min(surface_->h, static_cast<int>(b.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x));
                 x < std::min(surface_->w, static_cast<int>(b.x)); ++x) {
                if (keep(at(x, y))) ++n;
            }
        }
        return n;
    }

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_{nullptr, SDL_FreeSurface};
};

// The build tree's screenshots/ folder, made when missing.
inline std::filesystem::path Folder() {
    std::filesystem::path out = std::filesystem::path(PP_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    return out;
}

// Saves the frame last drawn as screenshots/<name>.png (failing the test when it cannot) and
// reads it back.
inline Shot Save(const std::string& name) {
    std::filesystem::path file = Folder() / (name + ".png");
    EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
    return Shot(file);
}

}  // namespace screenshot
