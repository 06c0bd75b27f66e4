// The SDL backend's text: fonts opened per face, size and weight, labels rendered once in
// white and kept, and drawn tinted in their rectangle by alignment.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <tuple>

#include "engine/Log.h"
#include "engine/SdlBackend.h"

namespace engine::sdl {
namespace {

constexpr const char* kKaiFile = "/usr/share/fonts/truetype/arphic/ukai.ttc";
constexpr const char* kAndikaFile = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
constexpr const char* kAndikaBoldFile = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf";
constexpr const char* kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// TextPixels clamps to this. DrawText divides by the clamped size, so larger text keeps its layout
// size and is stretched from a 512-pixel rendering.
constexpr int kMaxFontPixels = 512;

}  // namespace

// Returns a font still owned by fonts_, opening it on first use of the face, size and weight. A
// null result means text is not up or the face could not be opened.
TTF_Font* SdlBackend::FontFor(FontFace face, int pixels, bool bold) {
    auto k = std::make_tuple(static_cast<int>(face), pixels, bold);
    auto it = fonts_.find(k);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font.get();
    }
    // Checked after the cache, so sizes of a face that are already open keep working once another
    // size has failed.
    if (!ttfUp_ || missingFonts_.count(static_cast<int>(face))) return nullptr;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    auto exists = [&](const char* f) { return fs::exists(f, ec); };
    const char* file = nullptr;
    // Stays true only when bold is wanted and no bold file was chosen; the style is then
    // synthesised after opening.
    bool synthBold = bold;
    switch (face) {
        case FontFace::Kai:
            file = kKaiFile;
            break;
        case FontFace::Sans:
            if (exists(kSansFile)) {
                file = kSansFile;
                if (bold && exists(kSansBoldFile)) {
                    file = kSansBoldFile;
                    synthBold = false;
                }
                break;
            }
            // Without the sans file, the Andika case picks the file, bold variant included.
            [[fallthrough]];
        case FontFace::Andika:
            file = kAndikaFile;
            if (bold && exists(kAndikaBoldFile)) {
                file = kAndikaBoldFile;
                synthBold = false;
            }
            break;
    }
    // Index 0 takes the first face, which matters for the .ttc collection.
    FontPtr font(TTF_OpenFontIndex(file, pixels, 0));
    if (!font) {
        Log::Info(std::string("font could not be opened: ") + file + " (" + TTF_GetError() + ")");
        // Recorded by face alone, so one failure also stops new sizes and weights of it, and the
        // log line is not repeated at each draw.
        missingFonts_.insert(static_cast<int>(face));
        return nullptr;
    }
    if (synthBold) TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    FontEntry& e = fonts_[k];
    e.font = std::move(font);
    e.lastUsed = frame_;
    return e.font.get();
}

// Text is rendered once in white and tinted when drawn, so a colour change or a fade reuses
// the same texture.
SdlBackend::TextEntry* SdlBackend::TextFor(const DrawItem& item, int pixels, bool make) {
    // Alignment joins the key only for multi-line text, where it changes the rendered pixels. "Hi"
    // in font 1 at 24 pixels bold gives "Hi\x1f1:24b" for either alignment.
    bool leftAligned =
        item.alignment == TextAnchor::UpperLeft || item.alignment == TextAnchor::MiddleLeft;
    bool multiLine = item.text.find('\n') != std::string::npos;
    // "<text>\x1f<font>:<pixels>[b][l]", built in kept room.
    std::string& key = textKey_;
    key.assign(item.text);
    char tail[32];
    const int len =
        std::snprintf(tail, sizeof tail, "\x1f%d:%d%s%s", static_cast<int>(item.font), pixels,
                      item.bold ? "b" : "", multiLine && leftAligned ? "l" : "");
    key.append(tail, static_cast<size_t>(std::max(0, len)));
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        // An entry without a texture records an earlier failure, so the text is not rendered again
        // while the entry stays.
        return it->second.tex ? &it->second : nullptr;
    }
    // Leaves no entry behind, so a later call with make set can still render the text.
    if (!make) return nullptr;
    TextEntry* entry = nullptr;
    if (!spareTexts_.empty()) {
        // Reusing a map node saves an allocation. The lookup above found no such key, so the
        // insert succeeds and its position is the new entry.
        auto node = std::move(spareTexts_.back());
        spareTexts_.pop_back();
        node.key().assign(key);
        node.mapped() = TextEntry{};
        entry = &texts_.insert(std::move(node)).position->second;
    } else {
        entry = &texts_[key];
    }
    TextEntry& e = *entry;
    e.lastUsed = frame_;
    TTF_Font* font = FontFor(item.font, pixels, item.bold);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr s;
    if (multiLine) {
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
        // The font is shared by labels of both alignments, so this must be set before each wrapped
        // rendering.
        TTF_SetFontWrappedAlign(font,
                                leftAligned ? TTF_WRAPPED_ALIGN_LEFT : TTF_WRAPPED_ALIGN_CENTER);
#endif
        // A wrap width of 0 breaks lines only at newlines.
        s.reset(TTF_RenderUTF8_Blended_Wrapped(font, item.text.c_str(), white, 0));
    } else {
        s.reset(TTF_RenderUTF8_Blended(font, item.text.c_str(), white));
    }
    ++textsRendered_;
    if (!s) return nullptr;  // nothing to show (blank text) or a rendering fault
    e.tex.reset(SDL_CreateTextureFromSurface(renderer_.get(), s.get()));
    if (!e.tex) return nullptr;
    SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
    e.width = s->w;
    e.height = s->h;
    return &e;
}

int SdlBackend::TextPixels(const DrawItem& item) {
    // Rasterise at the size the text is shown: the screen's scale times the scale of the
    // objects above the label, so scaled-up labels stay sharp.
    const Affine& m = item.toCanvas;
    // The determinant is the area scale, so its root is the mean length scale: 2 by 2 gives 2, and
    // 4 by 1 also gives 2. Rotation does not affect it, and fabs allows for mirroring.
    float objectScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // A collapsed transform counts as scale 1.
    float scale = Screen::scale() * (objectScale > 1e-6f ? objectScale : 1.0f);
    // Zero tells the callers to skip the label. Otherwise font size 20 at screen scale 1.5 under
    // objects scaled by 2 gives 60 pixels.
    if (item.fontSize <= 0 || scale <= 0) return 0;
    return std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, kMaxFontPixels);
}

void SdlBackend::PrepareTexts(const std::vector<DrawItem>& texts) {
    if (!renderer_ || !ttfUp_) return;
    for (const DrawItem& item : texts) {
        if (item.kind == DrawItem::Kind::Text && !item.text.empty()) textsAhead_.push_back(item);
    }
}

void SdlBackend::MakeTextsAhead(std::chrono::steady_clock::time_point start) {
    const auto spent = [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    // Time is checked before each label, so the last one may run past the budget; the rest stay
    // queued for a later call.
    while (!textsAhead_.empty() && spent() < kAheadBudgetMs) {
        const DrawItem item = std::move(textsAhead_.front());
        textsAhead_.pop_front();
        // The size is worked out now, not when queued, so it follows the current screen scale. The
        // entry stays in texts_ for DrawText to find.
        if (const int pixels = TextPixels(item)) TextFor(item, pixels, true);
    }
}

void SdlBackend::DrawText(const DrawItem& item) {
    const int pixels = TextPixels(item);
    if (pixels <= 0) return;
    TextEntry* e = TextFor(item, pixels, makeNew_);
    if (!e) {
        // Notes that a label was skipped because new textures were not allowed during this draw.
        if (!makeNew_) leftOut_ = true;
        return;
    }
    // The rendered size in the item's local units (the font size is given in those units).
    float k = static_cast<float>(item.fontSize) / pixels;
    // Font size 20 rendered at 60 pixels gives k = 1/3, so a 90 by 60 texture is drawn 30 by 20.
    float w = e->width * k, h = e->height * k;
    const Rect& r = item.local;
    // Starts centred on both axes; the cases override only the axis that differs. Here y grows
    // upwards: in a rectangle at y 0, height 100, a label 20 high sits at 80 for the upper
    // anchors.
    float x = r.x + (r.width - w) / 2;
    float y = r.y + (r.height - h) / 2;
    switch (item.alignment) {
        case TextAnchor::UpperLeft:
            x = r.x;
            y = r.y + r.height - h;
            break;
        case TextAnchor::UpperCenter:
            y = r.y + r.height - h;
            break;
        case TextAnchor::MiddleLeft:
            x = r.x;
            break;
        case TextAnchor::MiddleCenter:
            break;
        case TextAnchor::LowerCenter:
            y = r.y;
            break;
    }
    DrawQuad(item, {x, y, w, h}, e->tex.get(), ToSdl(item.color));
}

}  // namespace engine::sdl
