// The colour emoji font (a bitmap font with one strike) rendered into painter images.
#pragma once

#include <filesystem>
#include <mutex>

#include "tools/art/Image.h"

typedef struct _TTF_Font TTF_Font;

namespace art {

class EmojiFont {
public:
    // Opens the font at its bitmap strike; throws tools::ToolError when it cannot.
    explicit EmojiFont(const std::filesystem::path& ttf);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    bool Has(char32_t codepoint) const;
    // The glyph cut to its ink; throws tools::ToolError when the font has no such glyph.
    Image Render(char32_t codepoint) const;

private:
    TTF_Font* font_ = nullptr;
    mutable std::mutex mutex_;  // the font's rasteriser is not safe to share between threads
};

}  // namespace art
