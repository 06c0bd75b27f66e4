// Rendering single emoji glyphs through SDL_ttf into painter images.
#include "tools/art/Emoji.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/ToolSupport.h"

namespace art {

namespace {

// The size of the font's only bitmap strike; other sizes give no glyphs.
constexpr int kStrikeSize = 109;

// Pads to four hex digits but does not cut longer values, so 0x1F34E prints as U+1F34E.
std::string CodeName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Lets unique_ptr release surfaces, including when Render leaves by an exception.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

EmojiFont::EmojiFont(const std::filesystem::path& ttf) {
    if (TTF_Init() != 0) throw tools::ToolError(std::string("TTF_Init: ") + TTF_GetError());
    font_ = TTF_OpenFont(ttf.c_str(), kStrikeSize);
    if (!font_) {
        // The message is copied before TTF_Quit. The library must be shut down here because the
        // destructor does not run when a constructor throws.
        std::string why = TTF_GetError();
        TTF_Quit();
        throw tools::ToolError("cannot open emoji font " + ttf.string() + ": " + why);
    }
}

EmojiFont::~EmojiFont() {
    // The font has to be closed while SDL_ttf is still running.
    TTF_CloseFont(font_);
    TTF_Quit();
}

bool EmojiFont::Has(char32_t cp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return TTF_GlyphIsProvided32(font_, static_cast<Uint32>(cp)) != 0;
}

Image EmojiFont::Render(char32_t cp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Asks the library directly: calling Has here would lock the same non-recursive mutex twice on
    // one thread.
    if (TTF_GlyphIsProvided32(font_, static_cast<Uint32>(cp)) == 0)
        throw tools::ToolError(CodeName(cp) + " is not in the emoji font");
    std::unique_ptr<SDL_Surface, SurfaceDeleter> raw(
        TTF_RenderGlyph32_Blended(font_, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255}));
    if (!raw) throw tools::ToolError("cannot render " + CodeName(cp) + ": " + TTF_GetError());
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which the q[0] to q[3]
    // reads below rely on.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> rgba(
        SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) throw tools::ToolError(std::string("surface: ") + SDL_GetError());
    // SDL_ttf hands colour glyphs over with premultiplied colour; a straight-alpha picture
    // would show some colour brighter than its alpha at the soft edges.
    const auto* px = static_cast<const uint8_t*>(rgba->pixels);
    // Assumed until a pixel disproves it: premultiplied colour cannot exceed its alpha, so a red
    // of 200 with alpha 128 proves straight alpha and ends both loops.
    bool premultiplied = true;
    for (int y = 0; y < rgba->h && premultiplied; ++y) {
        // Rows are stepped by pitch, since a surface may pad its rows beyond w * 4 bytes.
        const uint8_t* row = px + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* q = row + x * 4;
            if (q[0] > q[3] || q[1] > q[3] || q[2] > q[3]) {
                premultiplied = false;
                break;
            }
        }
    }
    Image img = Image::FromRgba(rgba->w, rgba->h, px, rgba->pitch, premultiplied).Trimmed();
    // Trimming a fully transparent glyph leaves nothing, so a glyph the font lists but draws as
    // blank is reported here.
    if (img.Empty()) throw tools::ToolError(CodeName(cp) + " renders blank");
    return img;
}

}  // namespace art
