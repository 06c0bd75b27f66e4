// Frame cost of a canvas full of images: one headless frame (updates, layout, a pointer event
// hit-tested) and building the draw list, at 200, 2,000 and 20,000 images (each should cost about
// ten times the one before), and drawing 2,000 with the SDL backend on the offscreen video driver.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace {

using namespace engine;

// Turns its object a little every frame (the scene's per-frame script work).
struct Spinner : Component {
    void Update() override {
        Vector3 e = transform()->localEulerAngles();
        transform()->SetLocalEulerAngles({e.x, e.y, e.z + 1});
    }
};

SpritePtr MakeSprite() {
    std::vector<unsigned char> px(32 * 32 * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = static_cast<unsigned char>(i % 256);
    auto s = std::make_shared<Sprite>();
    s->path = "bench/tile";
    s->texture = Resources::MakeTexture("bench/tile", 32, 32, std::move(px));
    return s;
}

Image* AddImage(GameObject* parent, const SpritePtr& sprite, int i, Vector2 at) {
    GameObject* go = GameObject::Create("img" + std::to_string(i), parent);
    go->transform()->SetAnchoredPosition(at);
    go->transform()->SetSizeDelta({40, 40});
    auto* img = go->AddComponent<Image>();
    img->sprite = sprite;
    if (i % 10 == 0) go->AddComponent<Spinner>();
    if (i % 25 == 0) go->AddComponent<Button>();
    return img;
}

// A canvas with n images: 40% in grid groups of 100 cells, 30% in horizontal rows of 50 and
// the rest placed freely.
void BuildScene(int n) {
    SpritePtr sprite = MakeSprite();
    GameObject* canvas = GameObject::Create("canvas");
    canvas->AddComponent<Canvas>();
    int gridCount = n * 4 / 10, rowCount = n * 3 / 10, i = 0;
    GameObject* group = nullptr;
    for (int k = 0; k < gridCount; ++k, ++i) {
        if (k % 100 == 0) {
            group = GameObject::Create("grid", canvas);
            group->transform()->SetSizeDelta({1000, 500});
            auto* g = group->AddComponent<GridLayoutGroup>();
            g->cellSize = {40, 40};
            g->spacing = {4, 4};
            g->columns = 20;
        }
        AddImage(group, sprite, i, {});
    }
    for (int k = 0; k < rowCount; ++k, ++i) {
        if (k % 50 == 0) {
            group = GameObject::Create("row", canvas);
            group->transform()->SetAnchoredPosition({0, -300.0f + static_cast<float>(k / 50) * 50});
            group->transform()->SetSizeDelta({1800, 40});
            group->AddComponent<HorizontalLayoutGroup>()->spacing = 2;
        }
        AddImage(group, sprite, i, {});
    }
    for (; i < n; ++i) {
        AddImage(
            canvas, sprite, i,
            {static_cast<float>(i % 40) * 45 - 900, static_cast<float>(i / 40 % 24) * 45 - 520});
    }
}

class Quiet {
  public:
    Quiet() { Log::SetQuiet(true); }
};

// One frame per iteration; every frame carries a press or a release at a point over images.
void HeadlessFrame(benchmark::State& state) {
    static Quiet quiet;
    Engine::Init(nullptr);
    Engine::backend()->Init(1920, 1080, "bench");
    BuildScene(static_cast<int>(state.range(0)));
    Engine::Step(Engine::kHeadlessFrame);  // starts and first layout
    bool down = false;
    for (auto _ : state) {
        InputEvent e;
        e.type = down ? InputEvent::Type::PointerUp : InputEvent::Type::PointerDown;
        e.screen = {700, 400};
        Input::Push(e);
        down = !down;
        Engine::Step(Engine::kHeadlessFrame);
    }
    state.SetComplexityN(state.range(0));
    state.counters["images"] = static_cast<double>(state.range(0));
    Engine::Shutdown();
}
BENCHMARK(HeadlessFrame)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The frame loop's form: the list of the last build is reused.
void BuildDrawList(benchmark::State& state) {
    static Quiet quiet;
    Engine::Init(nullptr);
    Engine::backend()->Init(1920, 1080, "bench");
    BuildScene(static_cast<int>(state.range(0)));
    Engine::Step(Engine::kHeadlessFrame);
    std::vector<DrawItem> list;
    for (auto _ : state) {
        Engine::BuildDrawList(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["items"] = static_cast<double>(list.size());
    Engine::Shutdown();
}
BENCHMARK(BuildDrawList)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The whole frame with drawing, on the offscreen window (SDL's preferred renderer there).
void SdlFrame2000(benchmark::State& state) {
    static Quiet quiet;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Init(MakeSdlBackend());
    if (!Engine::backend()->Init(1280, 720, "bench")) {
        state.SkipWithError("no offscreen window");
        Engine::Shutdown();
        return;
    }
    BuildScene(2000);
    Engine::Step(Engine::kHeadlessFrame);
    for (auto _ : state) Engine::Step(Engine::kHeadlessFrame);
    Engine::Shutdown();
}
BENCHMARK(SdlFrame2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
