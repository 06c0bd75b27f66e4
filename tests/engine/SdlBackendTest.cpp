// The SDL backend on the offscreen video driver and the dummy sound driver: what a frame
// draws (sprites, text, reveal materials, rounded panels, mirroring), screenshots, events
// turned into input, and sound channels.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "tests/engine/ResidentMemory.h"
#include "tests/engine/ScreenshotSupport.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960;  // half the reference canvas: one canvas unit is half a pixel
constexpr int kHeight = 540;

using screenshot::Pixel;
using Picture = screenshot::Shot;

// Pixels of a canvas rectangle that are not black.
int Lit(const Picture& pic, float cx, float cy, float w, float h) {
    return pic.CountWhere({cx, cy}, {w, h}, [](Pixel p) { return p.r + p.g + p.b > 60; });
}

::testing::AssertionResult Near(Pixel p, Pixel want, int tolerance = 8) {
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << p.r << "," << p.g << "," << p.b << ") want (" << want.r << "," << want.g
           << "," << want.b << ")";
}

// RGBA pixels of a w x h picture whose left half is `left` and right half `right`.
std::vector<unsigned char> Halves(int w, int h, Pixel left, Pixel right) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Pixel c = x < w / 2 ? left : right;
            unsigned char* p = &px[static_cast<size_t>(y * w + x) * 4];
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
            p[3] = static_cast<unsigned char>(c.a);
        }
    }
    return px;
}

// An offscreen window with silent sound, on the named renderer ("": SDL's first choice).
class SdlBackendTest : public ::testing::Test {
  protected:
    virtual const char* RenderDriver() const { return ""; }
    void SetUp() override {
        screenshot::UseOffscreenDrivers();
        if (*RenderDriver()) {
            setenv("SDL_RENDER_DRIVER", RenderDriver(), 1);
        } else {
            unsetenv("SDL_RENDER_DRIVER");
        }
        Log::SetQuiet(true);
        Log::ClearLines();
        Engine::Init(MakeSdlBackend());
        ASSERT_NE(Engine::backend(), nullptr);
        ASSERT_STREQ(Engine::backend()->name(), "sdl");
        ASSERT_TRUE(Engine::backend()->Init(kWidth, kHeight, "test"));
        dir_ = fs::temp_directory_path() / ("pp-sdl-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        canvas_ = GameObject::Create("canvas");
        canvas_->AddComponent<Canvas>();
    }
    void TearDown() override {
        Engine::Shutdown();
        unsetenv("SDL_RENDER_DRIVER");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    GameObject* Place(const std::string& name, Vector2 at, Vector2 size) {
        GameObject* go = GameObject::Create(name, canvas_);
        go->transform()->SetAnchoredPosition(at);
        go->transform()->SetSizeDelta(size);
        return go;
    }
    Image* AddSprite(const std::string& name, Vector2 at, Vector2 size,
                     std::vector<unsigned char> px, int w, int h) {
        auto sprite = std::make_shared<Sprite>();
        sprite->path = name;
        sprite->texture = Resources::MakeTexture("test/" + name, w, h, std::move(px));
        auto* img = Place(name, at, size)->AddComponent<Image>();
        img->sprite = sprite;
        return img;
    }
    Picture Shot(const std::string& name) {
        fs::path file = dir_ / (name + ".png");
        EXPECT_TRUE(Engine::backend()->Screenshot(file));
        return Picture(file);
    }

    fs::path dir_;
    GameObject* canvas_ = nullptr;
};

// Drawing runs on the preferred renderer and on the software one (which machines without
// graphics drivers get).
class SdlDrawTest : public SdlBackendTest, public ::testing::WithParamInterface<const char*> {
  protected:
    const char* RenderDriver() const override { return GetParam(); }
};

TEST_P(SdlDrawTest, FrameShowsSpriteAndText) {
    const Pixel orange{255, 128, 0, 255};
    AddSprite("block", {-500, 0}, {400, 400}, Halves(8, 8, orange, orange), 8, 8);
    auto* text = Place("label", {400, 0}, {800, 300})->AddComponent<Text>();
    text->text = "拼音 ba";
    text->font = FontFace::Kai;
    text->fontSize = 120;
    // A picture from a PNG file, and one whose file is missing (drawn as nothing).
    const Pixel teal{0, 160, 160, 255};
    fs::path png = dir_ / "teal.png";
    {
        auto px = Halves(4, 4, teal, teal);
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
            SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 4, 4, 32, 16, SDL_PIXELFORMAT_RGBA32),
            SDL_FreeSurface);
        ASSERT_EQ(IMG_SavePNG(s.get(), png.string().c_str()), 0);
    }
    for (auto [name, file, y] :
         {std::tuple{"file", png, 400.f}, {"lost", dir_ / "lost.png", -400.f}}) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = std::make_shared<Texture>();
        sprite->texture->file = file;
        sprite->texture->width = sprite->texture->height = 4;
        Place(name, {-500, y}, {200, 200})->AddComponent<Image>()->sprite = sprite;
    }
    Engine::Step(Engine::kHeadlessFrame);
    Engine::Step(Engine::kHeadlessFrame);  // the missing file is not looked for again

    fs::path file = dir_ / "frame.png";
    ASSERT_TRUE(Engine::backend()->Screenshot(file));
    ASSERT_TRUE(fs::exists(file));
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.width(), kWidth);
    EXPECT_EQ(pic.height(), kHeight);
    for (auto [x, y] : {std::pair{-500.f, 0.f}, {-680.f, 180.f}, {-320.f, -180.f}}) {
        EXPECT_TRUE(Near(pic.atCanvas({x, y}), orange)) << x << "," << y;
    }
    // The text's area holds glyph pixels; the empty strip between the two items stays black.
    int area = 800 * 300 / 4;  // in pixels at half scale
    int lit = Lit(pic, 400, 0, 800, 300);
    EXPECT_GT(lit, area / 50);
    EXPECT_LT(lit, area / 2);
    EXPECT_EQ(Lit(pic, -150, 0, 100, 300), 0);
    EXPECT_TRUE(Near(pic.atCanvas({-500, 400}), teal));
    EXPECT_EQ(Lit(pic, -500, -400, 200, 200), 0);
    int lostLines = 0;
    for (const std::string& line : Log::Lines())
        lostLines += line.find("lost.png") != std::string::npos;
    EXPECT_EQ(lostLines, 1);
}

// The window a backend opened last: the one with the highest id.
SDL_Window* NewestWindow() {
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 4096; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
    }
    return found;
}

TEST_P(SdlDrawTest, AHiddenWindowShowsItsGroundAtOnceAndTheScreenFramesFollow) {
    const Color ground = Color::Bytes(206, 236, 250);
    const Pixel sky{206, 236, 250, 255}, black{0, 0, 0, 255};
    // A window of the canvas's shape is all ground; a squarer one has black bars above and
    // below the canvas, as the screen's own frames have.
    for (const auto& [w, h] : {std::pair{kWidth, kHeight}, std::pair{800, 600}}) {
        Engine::Shutdown();
        Engine::Init(MakeSdlBackend());
        Backend* backend = Engine::backend();
        backend->HideWindowUntilShown();
        ASSERT_TRUE(backend->Init(w, h, "test"));
        backend->ShowWindow(ground);
        SDL_Renderer* r = SDL_GetRenderer(NewestWindow());
        ASSERT_NE(r, nullptr);
        int pw = 0, ph = 0;
        ASSERT_EQ(SDL_GetRendererOutputSize(r, &pw, &ph), 0);
        std::vector<uint32_t> px(static_cast<size_t>(pw) * ph);
        ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), pw * 4), 0);
        auto at = [&](int x, int y) {
            const auto* b =
                reinterpret_cast<const unsigned char*>(&px[static_cast<size_t>(y) * pw + x]);
            return Pixel{b[0], b[1], b[2], b[3]};
        };
        const int bar = (ph - pw * 9 / 16) / 2;  // 0 when the shapes agree
        EXPECT_TRUE(Near(at(pw / 2, ph / 2), sky, 1)) << w << "x" << h;
        EXPECT_TRUE(Near(at(2, bar + 2), sky, 1)) << w << "x" << h;
        EXPECT_TRUE(Near(at(pw - 3, ph - bar - 3), sky, 1)) << w << "x" << h;
        if (bar > 2) {
            EXPECT_TRUE(Near(at(pw / 2, bar / 2), black, 1)) << w << "x" << h;
            EXPECT_TRUE(Near(at(pw / 2, ph - bar / 2), black, 1)) << w << "x" << h;
        }
        // The ground is not one of the screen's frames: the first of those still goes out
        // before its texts and pictures.
        EXPECT_EQ(backend->framesShown(), 0u);
        canvas_ = GameObject::Create("canvas");
        canvas_->AddComponent<Canvas>();
        auto* label = Place("label", {0, 0}, {800, 300})->AddComponent<Text>();
        label->text = "拼音";
        label->fontSize = 120;
        for (uint64_t shown : {1u, 2u, 2u}) {
            Engine::Step(1.0f / 60);
            EXPECT_EQ(backend->framesShown(), shown);
        }
    }
}

TEST_P(SdlDrawTest, TextSitsWhereItsAlignmentPutsIt) {
    // Each text in a 600 x 300 box; the box is cut into thirds across and down, and the test
    // looks at which of them hold glyph pixels.
    struct Case {
        const char* name;
        const char* text;
        TextAnchor anchor;
        Vector2 at;
        bool top, middleRow, bottom, left, right;
    };
    const std::vector<Case> cases = {
        {"upper left", "ba", TextAnchor::UpperLeft, {-620, 300}, true, false, false, true, false},
        {"upper centre", "ba", TextAnchor::UpperCenter, {0, 300}, true, false, false, false, false},
        {"middle left", "ba", TextAnchor::MiddleLeft, {620, 300}, false, true, false, true, false},
        {"middle centre",
         "ba",
         TextAnchor::MiddleCenter,
         {-620, -200},
         false,
         true,
         false,
         false,
         false},
        {"lower centre",
         "ba",
         TextAnchor::LowerCenter,
         {0, -200},
         false,
         false,
         true,
         false,
         false},
        {"two lines", "ba\nma", TextAnchor::UpperLeft, {620, -200}, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        auto* t = Place(c.name, c.at, {600, 300})->AddComponent<Text>();
        t->text = c.text;
        t->font = FontFace::Andika;
        t->fontSize = 60;
        t->alignment = c.anchor;
    }
    Engine::Step(Engine::kHeadlessFrame);
    Picture pic = Shot("aligned");
    for (const Case& c : cases) {
        auto lit = [&](float dx, float dy, float w, float h) {
            return Lit(pic, c.at.x + dx, c.at.y + dy, w, h) > 0;
        };
        EXPECT_EQ(lit(0, 100, 600, 100), c.top) << c.name;
        EXPECT_EQ(lit(0, 0, 600, 100), c.middleRow) << c.name;
        EXPECT_EQ(lit(0, -100, 600, 100), c.bottom) << c.name;
        EXPECT_EQ(lit(-200, 0, 200, 300), c.left) << c.name;
        EXPECT_EQ(lit(200, 0, 200, 300), c.right) << c.name;
        EXPECT_TRUE(lit(0, 0, 600, 300)) << c.name;
    }
}

TEST_P(SdlDrawTest, RevealMaterialShowsWrittenAndUnwrittenParts) {
    // Left half of the field at reveal value 50, right half at 200; full coverage except a
    // bottom strip that has none.
    const int w = 64, h = 32;
    auto px = Halves(w, h, {50, 50, 50, 255}, {200, 200, 200, 255});
    for (int y = h - 8; y < h; ++y) {
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x) * 4 + 3] = 0;
    }
    auto mat = std::make_shared<Material>("reveal");
    mat->SetMainTexture(Resources::MakeTexture("test/field", w, h, std::move(px)));
    mat->SetColor("_Color", Color(1, 0, 0));
    mat->SetColor("_ColorBg", Color(0, 0, 1));
    mat->SetFloat("_Alpha", 100);
    auto* img = Place("write", {0, 0}, {640, 320})->AddComponent<Image>();
    img->material = mat;

    // Field rows map onto the 320 units top down: coverage in the upper 240, none below.
    const Pixel red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    Engine::Step(Engine::kHeadlessFrame);
    Picture half = Shot("half");
    EXPECT_TRUE(Near(half.atCanvas({-160, 40}), red));
    EXPECT_TRUE(Near(half.atCanvas({160, 40}), blue));
    EXPECT_TRUE(Near(half.atCanvas({-160, -140}), black));

    // Raising the value past the right half writes it too; the cached picture follows.
    mat->SetFloat("_Alpha", 200);
    Engine::Step(Engine::kHeadlessFrame);
    Picture all = Shot("all");
    EXPECT_TRUE(Near(all.atCanvas({-160, 40}), red));
    EXPECT_TRUE(Near(all.atCanvas({160, 40}), red));

    // Just below a value the pixel is still unwritten; a colour change is seen at once; the
    // image's alpha fades the whole field.
    mat->SetFloat("_Alpha", 199.5f);
    mat->SetColor("_ColorBg", Color(0, 1, 0));
    img->color = Color(1, 1, 1, 0.5f);
    Engine::Step(Engine::kHeadlessFrame);
    Picture faded = Shot("faded");
    EXPECT_TRUE(Near(faded.atCanvas({-160, 40}), {128, 0, 0}));
    EXPECT_TRUE(Near(faded.atCanvas({160, 40}), {0, 128, 0}));
}

TEST_P(SdlDrawTest, RoundedPanelsMirroringAndRotation) {
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0};
    auto* panel = Place("panel", {-500, 200}, {400, 300})->AddComponent<Image>();
    panel->color = Color(1, 1, 1);
    panel->cornerRadius = 80;
    // Sprites whose left half is red and right half green: plain, mirrored, turned half round.
    AddSprite("plain", {0, 200}, {200, 200}, Halves(4, 4, red, green), 4, 4);
    AddSprite("mirrored", {400, 200}, {200, 200}, Halves(4, 4, red, green), 4, 4)
        ->transform()
        ->SetLocalEulerAngles({0, 180, 0});
    AddSprite("turned", {0, -250}, {200, 200}, Halves(4, 4, red, green), 4, 4)
        ->transform()
        ->SetLocalEulerAngles({0, 0, 180});
    auto* scaled = AddSprite("scaled", {400, -250}, {100, 100}, Halves(4, 4, red, green), 4, 4);
    scaled->transform()->SetLocalScale({2, 2, 1});
    // Round bubbles (radius half the size) at uneven positions: no seam down the middle.
    std::vector<float> bubbles;
    for (int i = 0; i < 8; ++i) {
        float x = -880 + i * 111.3f;
        bubbles.push_back(x);
        auto* b = Place("bubble", {x, -480}, {85, 85})->AddComponent<Image>();
        b->color = Color(1, 0, 0);
        b->cornerRadius = 42.5f;
    }
    Engine::Step(Engine::kHeadlessFrame);
    Picture pic = Shot("shapes");
    for (float x : bubbles) {
        Vector2 c = Screen::CanvasToScreen({x, -480});
        for (int dx = -2; dx <= 2; ++dx) {
            EXPECT_TRUE(Near(pic.at(static_cast<int>(c.x) + dx, static_cast<int>(c.y)), red))
                << x << " " << dx;
        }
    }

    const Pixel white{255, 255, 255};
    EXPECT_TRUE(Near(pic.atCanvas({-500, 200}), white));
    EXPECT_TRUE(Near(pic.atCanvas({-500, 340}), white));  // top edge, middle
    EXPECT_TRUE(Near(pic.atCanvas({-690, 200}), white));  // left edge, middle
    EXPECT_TRUE(Near(pic.atCanvas({-695, 345}), black));  // the rounded-off corner
    EXPECT_TRUE(Near(pic.atCanvas({-305, 55}), black));

    struct Case {
        const char* name;
        Vector2 centre;
        float half;
        Pixel left, right;
    };
    for (const Case& c :
         {Case{"plain", {0, 200}, 100, red, green}, Case{"mirrored", {400, 200}, 100, green, red},
          Case{"turned", {0, -250}, 100, green, red},
          Case{"scaled", {400, -250}, 100, red, green}}) {
        for (float f : {0.3f, 0.8f}) {
            EXPECT_TRUE(Near(pic.atCanvas({c.centre.x - c.half * f, c.centre.y}), c.left))
                << c.name << f;
            EXPECT_TRUE(Near(pic.atCanvas({c.centre.x + c.half * f, c.centre.y}), c.right))
                << c.name << f;
        }
        EXPECT_TRUE(Near(pic.atCanvas({c.centre.x + c.half * 1.2f, c.centre.y}), black)) << c.name;
    }
}

TEST_P(SdlDrawTest, SquareWindowKeepsBarsAboveAndBelowTheCanvas) {
    Engine::Init(MakeSdlBackend());
    ASSERT_TRUE(Engine::backend()->Init(800, 800, "square"));
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 800);
    canvas_ = GameObject::Create("canvas");
    canvas_->AddComponent<Canvas>();
    Place("huge", {0, 0}, {4000, 4000})->AddComponent<Image>();  // white, far past the canvas
    Engine::Step(Engine::kHeadlessFrame);
    Picture pic = Shot("square");
    ASSERT_EQ(pic.height(), 800);
    // The canvas is 800 x 450 pixels, centred: rows 175 to 624.
    for (auto [y, white] : {std::pair{100, false},
                            {170, false},
                            {180, true},
                            {400, true},
                            {620, true},
                            {630, false},
                            {790, false}}) {
        EXPECT_TRUE(Near(pic.at(400, y), white ? Pixel{255, 255, 255} : Pixel{0, 0, 0})) << y;
    }
}

TEST_F(SdlBackendTest, ScreenshotToAnUnwritablePlaceFails) {
    Engine::Step(Engine::kHeadlessFrame);
    EXPECT_FALSE(Engine::backend()->Screenshot(dir_ / "no-such-folder" / "shot.png"));
}

TEST_F(SdlBackendTest, WindowEventsBecomeInput) {
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch: not a pointer of its own
    e.button.x = 300;
    e.button.y = 300;
    push(e);
    e.button.which = 0;
    e.button.x = 100;
    e.button.y = 50;
    push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 110;
    e.motion.y = 60;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 70;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    push(e);
    e.tfinger.fingerId = 8;  // a second finger while the first is down is ignored
    push(e);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    push(e);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_a}) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        push(e);
    }
    e = {};
    e.type = SDL_QUIT;
    push(e);

    Engine::backend()->PollEvents();
    auto got = Input::TakeQueued();
    using T = InputEvent::Type;
    struct Want {
        T type;
        Vector2 at;
    };
    std::vector<Want> want = {{T::PointerDown, {100, 50}},
                              {T::PointerMove, {110, 60}},
                              {T::PointerUp, {120, 70}},
                              {T::PointerDown, {240, 270}},
                              {T::PointerUp, {480, 270}},
                              {T::KeyDown, {}},
                              {T::KeyDown, {}},
                              {T::Quit, {}}};
    // Window focus events may come in between; they are not part of this check.
    std::erase_if(got, [](const InputEvent& ev) {
        return ev.type == T::FocusGained || ev.type == T::FocusLost;
    });
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << i;
        EXPECT_EQ(got[i].screen, want[i].at) << i;
    }
}

// In full screen a window close (and SDL's quit that follows it) asks the quit dialog through
// the back key; in a window it quits. F11 switches full screen.
TEST_F(SdlBackendTest, CloseInFullScreenIsTheBackKey) {
    auto* backend = Engine::backend();
    auto closeWindow = [] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        e = {};
        e.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto polled = [&] {
        backend->PollEvents();
        auto got = Input::TakeQueued();
        std::vector<InputEvent::Type> types;
        for (const auto& ev : got) {
            if (ev.type != InputEvent::Type::FocusGained && ev.type != InputEvent::Type::FocusLost)
                types.push_back(ev.type);
        }
        return types;
    };
    using T = InputEvent::Type;
    ASSERT_FALSE(backend->fullscreen());
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    ASSERT_EQ(SDL_PushEvent(&f11), 1);
    EXPECT_TRUE(polled().empty());
    ASSERT_TRUE(backend->fullscreen());
    closeWindow();
    EXPECT_EQ(polled(), std::vector<T>{T::KeyDown});
    // A quit of its own (the session ending) still quits.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(polled(), std::vector<T>{T::Quit});

    ASSERT_EQ(SDL_PushEvent(&f11), 1);
    polled();
    ASSERT_FALSE(backend->fullscreen());
    closeWindow();
    EXPECT_EQ(polled(), std::vector<T>{T::Quit});
}

TEST_F(SdlBackendTest, LosingFocusEndsAPressWhoseReleaseNeverComes) {
    Engine::backend()->PollEvents();  // the window's own opening events
    Input::TakeQueued();
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    push(e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.75f;
    push(e);
    e = {};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;  // a new finger after coming back is a new press
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 4;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;
    push(e);
    Engine::backend()->PollEvents();
    auto got = Input::TakeQueued();
    using T = InputEvent::Type;
    std::vector<T> types;
    for (const InputEvent& ev : got) types.push_back(ev.type);
    std::vector<T> want = {T::PointerDown, T::PointerMove, T::PointerUp,
                           T::FocusLost,   T::FocusGained, T::PointerDown};
    ASSERT_EQ(types, want);
    EXPECT_EQ(got[2].screen, Vector2(720, 270));  // released where the finger was last
    EXPECT_EQ(got[5].screen, Vector2(240, 135));
}

// A short silent 16-bit mono WAV.
fs::path WriteWav(const fs::path& file, float seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(rate * seconds);
    const uint32_t data = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    std::vector<char> zeros(data, 0);
    out.write(zeros.data(), data);
    return file;
}

TEST_F(SdlBackendTest, AStillFrameIsShownOnceAndAgainWhenTheSystemAsks) {
    const Pixel orange{255, 128, 0, 255};
    Image* img = AddSprite("block", {0, 0}, {400, 400}, Halves(8, 8, orange, orange), 8, 8);
    Backend* backend = Engine::backend();
    auto shownAfterFrames = [backend](int n) {
        const uint64_t before = backend->framesShown();
        for (int i = 0; i < n; ++i) Engine::Step(1.0f / 60);
        return backend->framesShown() - before;
    };
    EXPECT_EQ(shownAfterFrames(1), 1u);
    EXPECT_EQ(shownAfterFrames(5), 0u);  // nothing moved
    // What the window shows is still the frame: a screenshot holds it.
    EXPECT_TRUE(Near(Shot("still").atCanvas({0, 0}), orange));

    // Each kind of change of the list or behind it is shown once.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved",
         [&] {
             img->transform()->SetAnchoredPosition({10, 0});
         }},
        {"colour", [&] { img->color.a = 0.5f; }},
        {"pixels", [&] { img->sprite->texture->version++; }},
        {"hidden", [&] { img->gameObject()->SetActive(false); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(shownAfterFrames(3), 1u) << what;
    }
    // The system asks for the picture again: exposed, resized, restored, a display change, the
    // renderer's textures lost; and the app's own asking.
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED,
                        SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_DISPLAY_CHANGED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(SDL_GetMouseFocus());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(shownAfterFrames(3), 1u) << static_cast<int>(event);
    }
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    ASSERT_EQ(SDL_PushEvent(&reset), 1);
    EXPECT_EQ(shownAfterFrames(3), 1u);
    backend->RequestRedraw();
    EXPECT_EQ(shownAfterFrames(3), 1u);
}

TEST_F(SdlBackendTest, TheFirstFrameIsShownBeforeItsTextsAreRendered) {
    const Pixel orange{255, 128, 0, 255};
    AddSprite("block", {-500, 0}, {400, 400}, Halves(8, 8, orange, orange), 8, 8);
    auto* text = Place("label", {400, 0}, {800, 300})->AddComponent<Text>();
    text->text = "拼音";
    text->fontSize = 120;
    Backend* backend = Engine::backend();
    // The first frame goes out without the text; the next, unchanged, is drawn with it.
    for (uint64_t shown : {1u, 2u, 2u, 2u}) {
        Engine::Step(1.0f / 60);
        EXPECT_EQ(backend->framesShown(), shown);
    }
    const Picture shot = Shot("whole");
    EXPECT_TRUE(Near(shot.atCanvas({-500, 0}), orange));
    EXPECT_GT(Lit(shot, 400, 0, 800, 300), 800 * 300 / 4 / 50);
}

TEST_F(SdlBackendTest, LabelsRenderedAheadAreDrawnWithoutRenderingThemAgain) {
    // Three labels of a hidden panel (one of them bold, one of two lines, one scaled up), and a
    // blank one.
    GameObject* panel = Place("panel", {0, 0}, {1600, 900});
    auto label = [&](const std::string& text, Vector2 at, bool bold) {
        GameObject* go = GameObject::Create("label", panel);
        go->transform()->SetAnchoredPosition(at);
        go->transform()->SetSizeDelta({700, 300});
        auto* t = go->AddComponent<Text>();
        t->text = text;
        t->fontSize = 80;
        t->bold = bold;
        return go;
    };
    label("拼音", {-400, 200}, true);
    label("ba\npa", {400, 200}, false);
    label("ma", {0, -200}, false)->transform()->SetLocalScale({2, 2, 1});
    label("", {0, 0}, false);
    panel->SetActive(false);
    Backend* backend = Engine::backend();
    std::vector<DrawItem> texts;
    Engine::CollectTexts(panel, texts);
    EXPECT_TRUE(texts.empty());  // hidden labels only when asked for
    Engine::CollectTexts(panel, texts, true);
    ASSERT_EQ(texts.size(), 3u);
    backend->PrepareTexts(texts);
    // Nothing ahead in the first frame; then a few in each frame until all are ready.
    Engine::Step(1.0f / 60);
    EXPECT_EQ(backend->textsRendered(), 0u);
    for (int i = 0; i < 100 && backend->textsRendered() < 3; ++i) Engine::Step(1.0f / 60);
    EXPECT_EQ(backend->textsRendered(), 3u);
    // Shown, they are drawn as rendered ahead.
    panel->SetActive(true);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(backend->textsRendered(), 3u);
    const Picture ahead = Shot("ahead");
    for (Vector2 at : {Vector2{-400, 200}, Vector2{400, 200}, Vector2{0, -200}}) {
        EXPECT_GT(Lit(ahead, at.x, at.y, 600, 260), 200) << at.x << "," << at.y;
    }
}

TEST_F(SdlBackendTest, PrefetchedPicturesAreReadAheadAndDrawnAsAnyOther) {
    // Pictures of six colours, and one whose file is missing.
    std::vector<fs::path> files;
    std::vector<Pixel> colours;
    for (int i = 0; i < 6; ++i) {
        const Pixel c{40 * i, 200 - 30 * i, 100, 255};
        files.push_back(dir_ / ("p" + std::to_string(i) + ".png"));
        colours.push_back(c);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
        ASSERT_EQ(IMG_SavePNG(s, files.back().string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    files.push_back(dir_ / "lost.png");
    auto textures = [&](size_t from, size_t to) {
        std::vector<TexturePtr> out;
        for (size_t i = from; i < to; ++i) {
            auto t = std::make_shared<Texture>();
            t->file = files[i];
            t->width = t->height = 4;
            out.push_back(t);
        }
        return out;
    };
    auto draw = [&](const std::vector<TexturePtr>& pictures, float y) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = pictures[i];
            Place("pic", {-800 + 250.0f * static_cast<float>(i), y}, {200, 200})
                ->AddComponent<Image>()
                ->sprite = sprite;
        }
    };
    Backend* backend = Engine::backend();
    Engine::Step(1.0f / 60);
    // Three pictures and the missing one, read ahead while the frames go on: the missing one
    // is named once, when the pictures before it are ready too.
    std::vector<TexturePtr> ahead = textures(0, 3);
    ahead.push_back(textures(6, 7)[0]);
    backend->Prefetch(ahead);
    auto named = [] {
        int n = 0;
        for (const std::string& line : Log::Lines())
            n += line.find("lost.png") != std::string::npos;
        return n;
    };
    for (int i = 0; i < 5000 && named() == 0; ++i) {
        backend->RequestRedraw();
        Engine::Step(1.0f / 60);
        SDL_Delay(1);
    }
    ASSERT_EQ(named(), 1);
    // Their files are not read again: gone now, they are drawn all the same.
    for (size_t i = 0; i < 3; ++i) fs::remove(files[i]);
    draw(ahead, 200);
    // Three more asked for and drawn in the very next frame.
    const std::vector<TexturePtr> now = textures(3, 6);
    backend->Prefetch(now);
    draw(now, -200);
    Engine::Step(1.0f / 60);
    const Picture shot = Shot("prefetched");
    for (size_t i = 0; i < 6; ++i) {
        const float x = -800 + 250.0f * static_cast<float>(i % 3);
        EXPECT_TRUE(Near(shot.atCanvas({x, i < 3 ? 200.0f : -200.0f}), colours[i])) << i;
    }
    EXPECT_EQ(Lit(shot, -800 + 250 * 3, 200, 200, 200), 0);
    EXPECT_EQ(named(), 1);
}

TEST_F(SdlBackendTest, AScreenChangeLetsGoOfPicturesTheNewScreenDoesNotDraw) {
    // Two picture files: one on both screens, one only on the first.
    const fs::path shared = dir_ / "shared.png", gone = dir_ / "gone.png";
    for (const fs::path& f : {shared, gone}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s, f.string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    auto picture = [&](const fs::path& file, Vector2 at) {
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = std::make_shared<Texture>();
        sprite->texture->file = file;
        sprite->texture->width = sprite->texture->height = 4;
        auto* img = Place(file.stem().string(), at, {200, 200})->AddComponent<Image>();
        img->sprite = sprite;
        return img;
    };
    Image* keep = picture(shared, {-300, 0});
    Image* drop = picture(gone, {300, 0});
    Engine::Step(1.0f / 60);
    Log::ClearLines();
    // The next screen: the shared picture stays, the other goes away.
    drop->gameObject()->SetActive(false);
    Engine::backend()->ScreenChanged();
    for (int i = 0; i < 60; ++i) {
        keep->color.a = i % 2 ? 1.0f : 0.9f;  // a frame drawn each time
        Engine::Step(1.0f / 60);
    }
    // Files are read again only for what was let go: remove both and draw both again.
    fs::remove(shared);
    fs::remove(gone);
    drop->gameObject()->SetActive(true);
    Engine::Step(1.0f / 60);
    const Picture shot = Shot("after");
    EXPECT_TRUE(Near(shot.atCanvas({-300, 0}), {0, 200, 0, 255}));  // still held
    EXPECT_FALSE(Near(shot.atCanvas({300, 0}), {0, 200, 0, 255}));  // let go, and its file is gone
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("gone.png"), std::string::npos);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PP_ASAN 1
#endif
// The C library's heap (a sanitizer's allocator keeps freed blocks aside on purpose).
#if defined(__GLIBC__) && !defined(PP_ASAN)
TEST_F(SdlBackendTest, WhatAScreenChangeLetGoOfGoesBackToTheSystem) {
    // 48 MiB in blocks the C library keeps in its heap, all freed but the last (which keeps
    // the heap from simply shrinking at its end), as a screen left behind leaves it.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 480; ++i) {
        blocks.emplace_back(new char[100 * 1024]);
        std::memset(blocks.back().get(), 1, 100 * 1024);
    }
    const double held = resident::Mib();
    std::swap(blocks.front(), blocks.back());
    blocks.resize(1);
    Backend* backend = Engine::backend();
    backend->ScreenChanged();
    for (int i = 0; i < 40; ++i) {
        backend->RequestRedraw();
        Engine::Step(1.0f / 60);
    }
    double now = resident::Mib();
    for (int i = 0; i < 200 && now > held - 30; ++i) {
        SDL_Delay(10);
        now = resident::Mib();
    }
    EXPECT_LT(now, held - 30) << "held " << held << " MiB";
}
#endif

TEST_F(SdlBackendTest, SoundChannels) {
    Backend* b = Engine::backend();
    AudioClip registered{"only/registered", {}, 1.0f};
    EXPECT_EQ(b->PlayClip(registered, false, 1.0f), -1);
    AudioClip missing{"missing", dir_ / "missing.wav", 1.0f};
    EXPECT_EQ(b->PlayClip(missing, false, 1.0f), -1);

    AudioClip clip{"long", WriteWav(dir_ / "long.wav", 5.0f), 5.0f};
    // More sounds at once than the mixer starts with: each gets a channel of its own.
    std::vector<int> handles;
    for (int i = 0; i < 40; ++i) handles.push_back(b->PlayClip(clip, true, 0.5f));
    for (int h : handles) EXPECT_GE(h, 0);
    EXPECT_EQ(Mix_Playing(-1), 40);
    for (int h : handles) b->StopChannel(h);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // A stopped sound's handle no longer reaches the channel once another sound has it.
    int first = b->PlayClip(clip, true, 1.0f);
    b->StopChannel(first);
    int second = b->PlayClip(clip, true, 1.0f);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    b->SetChannelVolume(first, 0.0f);
    b->StopChannel(first);
    EXPECT_EQ(Mix_Playing(-1), 1);
    b->SetChannelVolume(second, 0.25f);
    b->StopChannel(second);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // Freeing a clip's sound while it plays does not cut it off; it is freed once it stops,
    // and a later play decodes it again.
    int playing = b->PlayClip(clip, true, 1.0f);
    b->ReleaseClip(clip);
    b->PollEvents();
    EXPECT_EQ(Mix_Playing(-1), 1);
    b->StopChannel(playing);
    b->PollEvents();
    const int again = b->PlayClip(clip, false, 1.0f);
    EXPECT_GE(again, 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    b->StopChannel(again);
    b->ReleaseClip(clip);  // nothing plays it: freed at once
    b->ReleaseClip(registered);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlBackendTest, PrefetchedSoundsAreDecodedAheadAndPlayedAsAnyOther) {
    Backend* b = Engine::backend();
    auto ahead =
        std::make_shared<AudioClip>(AudioClip{"ahead", WriteWav(dir_ / "ahead.wav", 1.0f), 1.0f});
    auto missing = std::make_shared<AudioClip>(AudioClip{"missing", dir_ / "missing.wav", 1.0f});
    b->PrefetchClips({ahead, missing, nullptr, ahead});
    b->PrefetchClips({});  // waits for the batch before
    fs::remove(ahead->file);
    Log::ClearLines();

    const int played = b->PlayClip(*ahead, false, 1.0f);
    EXPECT_GE(played, 0);  // from the sound decoded ahead
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(b->PlayClip(*missing, false, 1.0f), -1);  // reported at its play, as usual
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("missing.wav"), std::string::npos);

    // Let go like any other: the next play decodes the file again (gone now).
    b->StopChannel(played);
    b->ReleaseClip(*ahead);
    EXPECT_EQ(b->PlayClip(*ahead, false, 1.0f), -1);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlDrawTest, ::testing::Values("", "software"),
                         [](const auto& info) {
                             return *info.param ? std::string(info.param)
                                                : std::string("preferred");
                         });

// A lost display connection is a quit: every quit hook runs (the save store saves there), once,
// and one line says why.
TEST(LostDisplayTest, QuitsWithEveryQuitHookOnce) {
    struct Hook : engine::Component {
        int quits = 0;
        void OnApplicationQuit() override { ++quits; }
    };
    engine::Log::SetQuiet(true);
    engine::Log::ClearLines();
    engine::Engine::Init(nullptr);
    engine::Application::ResetForTests();
    auto* hook = engine::GameObject::Create("hook")->AddComponent<Hook>();
    engine::Engine::Step(engine::Engine::kHeadlessFrame);
    engine::QuitForLostDisplay();
    engine::QuitForLostDisplay();  // Xlib may report the loss more than once
    EXPECT_TRUE(engine::Application::quitting());
    EXPECT_EQ(hook->quits, 1);
    ASSERT_FALSE(engine::Log::Lines().empty());
    EXPECT_NE(engine::Log::Lines()[0].find("display connection was lost"), std::string::npos);
    engine::Engine::Shutdown();
    engine::Application::ResetForTests();
}

}  // namespace
