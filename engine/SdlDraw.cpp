// The SDL backend's drawing: the frame's items (sprites, rounded panels, reveal materials)
// through SDL's geometry, the textures kept for them and swept when unused, and screenshots.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SdlBackend.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine::sdl {
namespace {

constexpr int kDiscSize = 128;  // the anti-aliased disc that rounded corners are cut from
// Frames an unused cached texture survives.
constexpr uint64_t kTextKeepFrames = 300;
constexpr uint64_t kRevealKeepFrames = 120;
constexpr uint64_t kSweepEvery = 60;
// Frames drawn after a screen change before what the new screen has not drawn is let go.
constexpr uint64_t kReleaseAfter = 30;
// Swept text entries kept for reuse: more than a counter changing every frame makes between
// two sweeps.
constexpr size_t kSpareTexts = 128;

}  // namespace

void SdlBackend::Render(const std::vector<DrawItem>& items) {
    if (!renderer_) return;
    // A still screen (the chart, the parents' corner) is not drawn again: the window keeps
    // the picture until the system asks for it anew.
    if (!redraw_ && SameAsShown(items)) {
        MakePrefetched(true);
        return;
    }
    const bool first = shown_ == 0;
    redraw_ = false;
    ++frame_;
    KeepLast(items);
    // The first frame goes out with what it can draw at once (its panels); its texts and
    // pictures follow in the next frame.
    makeNew_ = shown_ > 0;
    leftOut_ = false;
    DrawItems(items);
    SDL_RenderPresent(renderer_.get());
    ++shown_;
    if (!makeNew_) {
        makeNew_ = true;
        redraw_ = leftOut_;
        SetWindowIcon();
    }
    // Labels ahead not in the first frame: a program shown for one frame only pays for that.
    MakePrefetched(!first);
    if (releasePending_ && frame_ >= changedAt_ + kReleaseAfter) {
        releasePending_ = false;
        ReleaseUnused(changedAt_);
        GiveBackFreedMemory();
    }
    if (frame_ % kSweepEvery == 0) Sweep();
}

void SdlBackend::ScreenChanged() {
    changedAt_ = frame_;
    releasePending_ = true;
}

SdlBackend::ItemState SdlBackend::StateOf(const DrawItem& item) {
    ItemState s;
    const Material* mat = item.material.get();
    const TexturePtr& tex = mat && mat->mainTexture() ? mat->mainTexture()
                            : item.sprite             ? item.sprite->texture
                                                      : TexturePtr();
    if (tex) {
        s.texture = tex.get();
        s.version = tex->version;
    }
    if (mat && mat->shader() == "reveal") {
        s.alpha = mat->GetFloat("_Alpha");
        s.fg = Pack(ToSdl(mat->GetColor("_Color")));
        s.bg = Pack(ToSdl(mat->GetColor("_ColorBg")));
    }
    return s;
}

bool SdlBackend::SameAsShown(const std::vector<DrawItem>& items) const {
    if (shown_ == 0 || items.size() != lastCount_) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& a = items[i];
        const DrawItem& b = last_[i];
        if (a.kind != b.kind || a.sprite != b.sprite || a.material != b.material ||
            a.cornerRadius != b.cornerRadius || a.fontSize != b.fontSize || a.font != b.font ||
            a.alignment != b.alignment || a.bold != b.bold) {
            return false;
        }
        const Affine &m = a.toCanvas, &n = b.toCanvas;
        if (m.a != n.a || m.b != n.b || m.c != n.c || m.d != n.d || m.tx != n.tx || m.ty != n.ty)
            return false;
        if (a.local.x != b.local.x || a.local.y != b.local.y || a.local.width != b.local.width ||
            a.local.height != b.local.height) {
            return false;
        }
        if (a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b ||
            a.color.a != b.color.a || a.text != b.text) {
            return false;
        }
        if (!(StateOf(a) == lastState_[i])) return false;
    }
    return true;
}

void SdlBackend::KeepLast(const std::vector<DrawItem>& items) {
    if (last_.size() < items.size()) last_.resize(items.size());
    if (lastState_.size() < items.size()) lastState_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        last_[i] = items[i];
        lastState_[i] = StateOf(items[i]);
    }
    for (size_t i = items.size(); i < lastCount_; ++i) {
        last_[i].sprite.reset();
        last_[i].material.reset();
    }
    lastCount_ = items.size();
}

SDL_Rect SdlBackend::CanvasRect() const {
    const float s = Screen::scale();
    return {static_cast<int>(std::lround(pixelW_ / 2.0f - Screen::kReferenceWidth / 2 * s)),
            static_cast<int>(std::lround(pixelH_ / 2.0f - Screen::kReferenceHeight / 2 * s)),
            static_cast<int>(std::lround(Screen::kReferenceWidth * s)),
            static_cast<int>(std::lround(Screen::kReferenceHeight * s))};
}

void SdlBackend::DrawItems(std::span<const DrawItem> items) {
    SDL_Renderer* r = renderer_.get();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // What lies outside the canvas stays in the black bars.
    const SDL_Rect clip = CanvasRect();
    SDL_RenderSetClipRect(r, &clip);
    for (const DrawItem& item : items) {
        switch (item.kind) {
            case DrawItem::Kind::Sprite:
                DrawSprite(item);
                break;
            case DrawItem::Kind::Rect:
                DrawRect(item);
                break;
            case DrawItem::Kind::Text:
                DrawText(item);
                break;
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
}

SDL_FPoint SdlBackend::ToScreen(const DrawItem& item, Vector2 local) const {
    Vector2 p = Screen::CanvasToScreen(item.toCanvas.Apply(local));
    // The software renderer draws upright quads as whole-pixel copies, rounding each on its
    // own, which opens seams between neighbours; whole-pixel corners keep them closed.
    if (snapToPixels_) return {std::round(p.x), std::round(p.y)};
    return {p.x, p.y};
}

void SdlBackend::DrawQuad(const DrawItem& item, const Rect& r, SDL_Texture* tex, SDL_Color color) {
    auto at = [&](float x, float y) { return ToScreen(item, {x, y}); };
    // Local y grows upwards, texture rows downwards: the top edge takes the first row.
    std::array<SDL_Vertex, 4> v{{
        {at(r.x, r.y + r.height), color, {0, 0}},
        {at(r.x + r.width, r.y + r.height), color, {1, 0}},
        {at(r.x + r.width, r.y), color, {1, 1}},
        {at(r.x, r.y), color, {0, 1}},
    }};
    // The same two triangles listed clockwise on screen whether or not the item is mirrored:
    // the software renderer turns such quads into plain copies and gets mirrored ones wrong.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    static constexpr int kMirrored[6] = {1, 0, 3, 1, 3, 2};
    bool mirrored = item.toCanvas.a * item.toCanvas.d - item.toCanvas.b * item.toCanvas.c < 0;
    SDL_RenderGeometry(renderer_.get(), tex, v.data(), 4, mirrored ? kMirrored : kIndices, 6);
}

void SdlBackend::DrawSprite(const DrawItem& item) {
    const MaterialPtr& mat = item.material;
    TexturePtr main = mat ? mat->mainTexture() : nullptr;
    if (!main && item.sprite) main = item.sprite->texture;
    if (!main) return;
    if (mat && mat->shader() == "reveal") {
        int w = 0, h = 0;
        SDL_Texture* tex = RevealTexture(main, mat, w, h);
        if (!tex) return;
        SDL_Color c{255, 255, 255, ToByte(item.color.a)};
        DrawQuad(item, item.local, tex, c);
        return;
    }
    SDL_Texture* tex = TextureFor(main, makeNew_);
    if (!tex) {
        if (!makeNew_) leftOut_ = true;
        return;
    }
    DrawQuad(item, item.local, tex, ToSdl(item.color));
}

void SdlBackend::DrawRect(const DrawItem& item) {
    SDL_Color c = ToSdl(item.color);
    const Rect& r = item.local;
    float radius = std::min({item.cornerRadius, std::fabs(r.width) / 2, std::fabs(r.height) / 2});
    SDL_Texture* disc = radius > 0 ? Disc() : nullptr;
    if (!disc) {
        DrawQuad(item, r, nullptr, c);
        return;
    }
    // Nine cells: the corners are quarters of the disc, the edges its middle row or column
    // (which gives them the same soft border), the centre its solid middle.
    const float xs[4] = {r.x, r.x + radius, r.x + r.width - radius, r.x + r.width};
    const float ys[4] = {r.y + r.height, r.y + r.height - radius, r.y + radius, r.y};  // top down
    const float us[4] = {0, 0.5f, 0.5f, 1};
    std::array<SDL_Vertex, 16> v;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            v[static_cast<size_t>(j * 4 + i)] = {ToScreen(item, {xs[i], ys[j]}), c, {us[i], us[j]}};
        }
    }
    std::array<int, 54> idx;
    size_t n = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            int a = j * 4 + i, b = a + 1, d = a + 4, e = a + 5;
            for (int k : {a, b, e, a, e, d}) idx[n++] = k;
        }
    }
    SDL_RenderGeometry(renderer_.get(), disc, v.data(), 16, idx.data(), 54);
}

SDL_Texture* SdlBackend::Disc() {
    if (disc_) return disc_.get();
    std::vector<uint32_t> px(static_cast<size_t>(kDiscSize) * kDiscSize);
    const float c = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y) {
        for (int x = 0; x < kDiscSize; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            auto a = static_cast<uint32_t>(std::lround(std::clamp(c - d, 0.0f, 1.0f) * 255));
            px[static_cast<size_t>(y * kDiscSize + x)] = 0x00FFFFFFu | a << 24;  // ARGB
        }
    }
    disc_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STATIC, kDiscSize, kDiscSize));
    if (!disc_) return nullptr;
    SDL_UpdateTexture(disc_.get(), nullptr, px.data(), kDiscSize * 4);
    SDL_SetTextureBlendMode(disc_.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(disc_.get(), SDL_ScaleModeLinear);
    return disc_.get();
}

SDL_Texture* SdlBackend::TextureFor(const TexturePtr& t, bool make) {
    if (const unsigned char* px = ProceduralPixels(*t)) {
        ProceduralTexture& e = procTextures_[t.get()];
        if (e.owner.lock() != t) e = ProceduralTexture{};  // a new texture at a freed address
        e.owner = t;
        e.lastUsed = frame_;
        if (e.tex && e.version == t->version && e.width == t->width && e.height == t->height) {
            return e.tex.get();
        }
        if (!e.tex || e.width != t->width || e.height != t->height) {
            e.tex.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STATIC, t->width, t->height));
            if (!e.tex) return nullptr;
            SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
            e.width = t->width;
            e.height = t->height;
        }
        SDL_UpdateTexture(e.tex.get(), nullptr, px, t->width * 4);
        e.version = t->version;
        return e.tex.get();
    }
    if (t->file.empty()) return nullptr;
    auto known = fileTextureOf_.find(t.get());
    if (known != fileTextureOf_.end() && !known->second.owner.owner_before(t) &&
        !t.owner_before(known->second.owner)) {
        known->second.entry->lastUsed = frame_;
        return known->second.entry->tex.get();  // the same object as last time
    }
    std::string key = t->file.string();
    auto it = fileTextures_.find(key);
    if (it == fileTextures_.end()) {
        if (!make) return nullptr;
        AddFileTexture(key, DecodePicture(key, t->file));
        it = fileTextures_.find(key);
    }
    it->second.lastUsed = frame_;
    fileTextureOf_[t.get()] = FileTextureOf{t, &it->second};
    return it->second.tex.get();
}

SdlBackend::FileTexture& SdlBackend::AddFileTexture(const std::string& key, SurfacePtr surface) {
    FileTexture& e = fileTextures_[key];
    e.lastUsed = frame_;
    if (surface) e.tex.reset(SDL_CreateTextureFromSurface(renderer_.get(), surface.get()));
    if (!e.tex) {
        Log::Info("picture could not be loaded: " + key + " (" + IMG_GetError() + ")");
    } else {
        SDL_SetTextureBlendMode(e.tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex.get(), SDL_ScaleModeLinear);
    }
    return e;
}

void SdlBackend::Prefetch(const std::vector<TexturePtr>& pictures) {
    if (!renderer_ || !imgUp_) return;
    PrefetchState& p = prefetch_;
    std::unique_lock lock(p.mutex);
    for (const TexturePtr& t : pictures) {
        if (!t || t->file.empty() || ProceduralPixels(*t)) continue;
        std::string key = t->file.string();
        if (fileTextures_.count(key) || key == p.busy) continue;
        const auto same = [&key](const auto& e) { return e.first == key; };
        if (std::any_of(p.queue.begin(), p.queue.end(), same) ||
            std::any_of(p.ready.begin(), p.ready.end(), same)) {
            continue;
        }
        p.queue.emplace_back(std::move(key), t->file);
    }
#if !defined(__EMSCRIPTEN__)
    if (p.running || p.queue.empty()) return;
    p.running = true;
    lock.unlock();
    if (p.worker.joinable()) p.worker.join();  // the last batch's worker, done
    p.worker = std::thread([&p] {
        std::unique_lock work(p.mutex);
        while (!p.queue.empty()) {
            auto [key, file] = std::move(p.queue.front());
            p.queue.pop_front();
            p.busy = key;
            work.unlock();
            SurfacePtr s = LoadRgba(file);
            work.lock();
            p.busy.clear();
            p.ready.emplace_back(std::move(key), std::move(s));
            p.done.notify_all();
        }
        // SDL keeps an error text per thread; one it did not start frees it only when asked.
        SDL_TLSCleanup();
        p.running = false;
    });
#endif
}

SurfacePtr SdlBackend::DecodePicture(const std::string& key, const fs::path& file) {
    PrefetchState& p = prefetch_;
    std::unique_lock lock(p.mutex);
    const auto same = [&key](const auto& e) { return e.first == key; };
    if (p.busy == key) p.done.wait(lock, [&] { return p.busy != key; });
    if (auto it = std::find_if(p.ready.begin(), p.ready.end(), same); it != p.ready.end()) {
        SurfacePtr s = std::move(it->second);
        p.ready.erase(it);
        return s;
    }
    // Not started: decoded here, and no longer by the worker.
    if (auto q = std::find_if(p.queue.begin(), p.queue.end(), same); q != p.queue.end()) {
        p.queue.erase(q);
    }
    lock.unlock();
    return LoadRgba(file);
}

void SdlBackend::MakePrefetched(bool texts) {
    const auto start = std::chrono::steady_clock::now();
    PrefetchState& p = prefetch_;
    std::vector<std::pair<std::string, SurfacePtr>> ready;
    {
        std::lock_guard lock(p.mutex);
#if defined(__EMSCRIPTEN__)
        // No worker: one picture a frame is decoded here.
        if (p.ready.empty() && !p.queue.empty()) {
            auto [key, file] = std::move(p.queue.front());
            p.queue.pop_front();
            p.ready.emplace_back(std::move(key), LoadRgba(file));
        }
#endif
        ready.swap(p.ready);
    }
    size_t made = 0;
    for (; made < ready.size(); ++made) {
        if (made > 0 &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() > kAheadBudgetMs) {
            break;
        }
        auto& [key, surface] = ready[made];
        if (!fileTextures_.count(key)) AddFileTexture(key, std::move(surface));
    }
    if (made < ready.size()) {
        std::lock_guard lock(p.mutex);
        for (size_t i = made; i < ready.size(); ++i) p.ready.push_back(std::move(ready[i]));
    }
    if (texts) MakeTextsAhead(start);
}

void SdlBackend::StopPrefetch() {
    PrefetchState& p = prefetch_;
    {
        std::lock_guard lock(p.mutex);
        p.queue.clear();
    }
    if (p.worker.joinable()) p.worker.join();
    std::lock_guard lock(p.mutex);
    p.ready.clear();
    p.running = false;
}

const SdlBackend::Field* SdlBackend::FieldPixels(const TexturePtr& t) {
    if (t->file.empty()) return nullptr;
    auto known = fieldOf_.find(t.get());
    if (known != fieldOf_.end() && !known->second.owner.owner_before(t) &&
        !t.owner_before(known->second.owner)) {
        return known->second.field;
    }
    std::string key = t->file.string();
    auto it = fields_.find(key);
    if (it != fields_.end()) {
        const Field* f = it->second.rgba.empty() ? nullptr : &it->second;
        fieldOf_[t.get()] = FieldOf{t, f};
        return f;
    }
    Field& f = fields_[key];
    SurfacePtr s = LoadRgba(t->file);
    if (!s) {
        Log::Info("reveal picture could not be loaded: " + key + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    f.width = s->w;
    f.height = s->h;
    f.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s.get());
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        std::copy(row, row + s->w * 4, f.rgba.begin() + static_cast<ptrdiff_t>(y) * s->w * 4);
    }
    SDL_UnlockSurface(s.get());
    return &f;
}

// A reveal field shown through its material: each pixel in "_Color" where its value (R) is
// at most "_Alpha", else in "_ColorBg", with the field's coverage (A) times that colour's
// alpha. Composed on the CPU into a streaming texture kept per (field, material) and
// recomposed only when the field, the threshold or the colours change.
SDL_Texture* SdlBackend::RevealTexture(const TexturePtr& field, const MaterialPtr& material, int& w,
                                       int& h) {
    const unsigned char* src = ProceduralPixels(*field);
    RevealKey key;
    if (src) {
        w = field->width;
        h = field->height;
        key.source = field->pixels.get();
        key.version = field->version;
    } else {
        const Field* f = FieldPixels(field);
        if (!f) return nullptr;
        src = f->rgba.data();
        w = f->width;
        h = f->height;
        key.source = f;
    }
    float alpha = material->GetFloat("_Alpha");
    key.threshold =
        std::isfinite(alpha) ? static_cast<int>(std::clamp(std::floor(alpha), -1.0f, 255.0f)) : -1;
    SDL_Color fg = ToSdl(material->GetColor("_Color"));
    SDL_Color bg = ToSdl(material->GetColor("_ColorBg"));
    key.fg = Pack(fg);
    key.bg = Pack(bg);

    RevealSlot& slot = reveals_[{field.get(), material.get()}];
    if (slot.texture.lock() != field || slot.material.lock() != material) {
        slot = RevealSlot{};
        slot.texture = field;
        slot.material = material;
    }
    slot.lastUsed = frame_;
    if (slot.valid && slot.key == key && slot.width == w && slot.height == h) return slot.tex.get();
    if (!slot.tex || slot.width != w || slot.height != h) {
        slot.tex.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!slot.tex) return nullptr;
        SDL_SetTextureBlendMode(slot.tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(slot.tex.get(), SDL_ScaleModeLinear);
        slot.width = w;
        slot.height = h;
    }
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot.tex.get(), nullptr, &dst, &pitch) != 0) return nullptr;
    const int threshold = key.threshold;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = src + static_cast<ptrdiff_t>(y) * w * 4;
        auto* out = static_cast<unsigned char*>(dst) + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x, in += 4, out += 4) {
            const SDL_Color& c = in[0] <= threshold ? fg : bg;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = static_cast<unsigned char>((in[3] * c.a + 127) / 255);
        }
    }
    SDL_UnlockTexture(slot.tex.get());
    slot.key = key;
    slot.valid = true;
    return slot.tex.get();
}

void SdlBackend::DropTextures() {
    fileTextureOf_.clear();
    fileTextures_.clear();
    procTextures_.clear();
    reveals_.clear();
    texts_.clear();
    disc_.reset();
}

// Pictures (and texts, reveal compositions, reveal fields) that the screen in place has not
// drawn since it came, while the ones it shares with the last screen (the glyphs, the pets)
// stay; a picture needed again later is loaded again then.
void SdlBackend::ReleaseUnused(uint64_t since) {
    const auto unused = [since](uint64_t lastUsed) { return lastUsed <= since; };
    std::erase_if(fileTextureOf_,
                  [&](const auto& kv) { return unused(kv.second.entry->lastUsed); });
    std::erase_if(fileTextures_, [&](const auto& kv) { return unused(kv.second.lastUsed); });
    for (auto it = texts_.begin(); it != texts_.end();) {
        auto next = std::next(it);
        if (unused(it->second.lastUsed)) {
            if (spareTexts_.size() < kSpareTexts) {
                spareTexts_.push_back(texts_.extract(it));
                spareTexts_.back().mapped().tex.reset();
            } else {
                texts_.erase(it);
            }
        }
        it = next;
    }
    std::erase_if(reveals_, [&](const auto& kv) { return unused(kv.second.lastUsed); });
    std::erase_if(procTextures_, [&](const auto& kv) { return unused(kv.second.lastUsed); });
}

// The C library keeps what is freed for later use: after a tour of every screen about half of
// what the process had taken on was free heap (pictures, texts and sounds of screens left).
// Giving it back walks the whole heap (about 3 ms), so a worker does it, off the frame; a
// frame's own allocations are not held up, as steady frames make none.
void SdlBackend::GiveBackFreedMemory() {
#if defined(__GLIBC__)
    if (!memoryGiven_) return;  // the last one is still at it
    JoinMemoryWorker();
    memoryGiven_ = false;
    memoryWorker_ = std::thread([this] {
        malloc_trim(0);
        memoryGiven_ = true;
    });
#endif
}

void SdlBackend::JoinMemoryWorker() {
    if (memoryWorker_.joinable()) memoryWorker_.join();
}

// Forgets textures nobody drew for a while (texts, reveal compositions, procedural pictures
// whose owner is gone) and fonts of sizes no longer in use.
void SdlBackend::Sweep() {
    auto stale = [this](uint64_t lastUsed, uint64_t keep) { return lastUsed + keep < frame_; };
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!stale(it->second.lastUsed, kTextKeepFrames)) {
            ++it;
            continue;
        }
        auto next = std::next(it);
        if (spareTexts_.size() < kSpareTexts) {
            spareTexts_.push_back(texts_.extract(it));
            spareTexts_.back().mapped().tex.reset();
        } else {
            texts_.erase(it);
        }
        it = next;
    }
    std::erase_if(reveals_, [&](const auto& kv) {
        return kv.second.texture.expired() || kv.second.material.expired() ||
               stale(kv.second.lastUsed, kRevealKeepFrames);
    });
    std::erase_if(fileTextureOf_, [](const auto& kv) { return kv.second.owner.expired(); });
    std::erase_if(fieldOf_, [](const auto& kv) { return kv.second.owner.expired(); });
    std::erase_if(procTextures_, [&](const auto& kv) {
        return kv.second.owner.expired() || stale(kv.second.lastUsed, kTextKeepFrames);
    });
    std::erase_if(fonts_,
                  [&](const auto& kv) { return stale(kv.second.lastUsed, kTextKeepFrames); });
}

// The frame loop draws and presents every frame; a screenshot draws the last frame's items
// again and reads them back before presenting, which works the same on every renderer.
bool SdlBackend::Screenshot(const fs::path& file) {
    if (!renderer_) return false;
    DrawItems(std::span<const DrawItem>(last_.data(), lastCount_));
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, pixelW_, pixelH_, 32, SDL_PIXELFORMAT_RGBA32));
    bool ok = s && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels,
                                        s->pitch) == 0;
    SDL_RenderPresent(renderer_.get());
    if (!ok) {
        Log::Info(std::string("screenshot could not be read: ") + SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(s.get(), file.string().c_str()) != 0) {
        Log::Info("screenshot could not be saved: " + file.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    return true;
}

}  // namespace engine::sdl
