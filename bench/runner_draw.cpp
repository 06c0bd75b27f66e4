// Drawing the runner game with the SDL backend on the offscreen video driver (its software
// renderer): one frame of the draw list of a run in full swing (arg 0), against the baseline of
// the same list with every quad made a plain copy of the same size and place (arg 1). SDL draws
// plain and half-turned copies straight from the picture, any other quad through its triangle
// path. The "turned" counter is the number of quads of the run that are neither (the pet leans as
// it runs; the pooled items wait off the canvas); "quads" is the length of the list. The renderer
// is SDL's software one unless SDL_RENDER_DRIVER names another.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerLayout.h"
#include "game/save/DataManager.h"

namespace {

using namespace engine;

bool Turned(const Affine& m) {
    return std::fabs(m.b) > 1e-4f || std::fabs(m.c) > 1e-4f;
}

// The same rectangle on the canvas, drawn as an upright copy.
Affine Plain(const Affine& m, const Rect& r) {
    if (!Turned(m)) return m;
    const Vector2 centre = m.Apply({r.x + r.width / 2, r.y + r.height / 2});
    // Canvas extents of the local width and height.
    const float w = std::hypot(m.a, m.b) * r.width, h = std::hypot(m.c, m.d) * r.height;
    const bool swapped = std::fabs(m.b) > std::fabs(m.a);
    Affine p;
    p.a = r.width != 0 ? (swapped ? h : w) / r.width : 1;
    p.d = r.height != 0 ? (swapped ? w : h) / r.height : 1;
    p.b = p.c = 0;
    p.tx = centre.x - p.a * (r.x + r.width / 2);
    p.ty = centre.y - p.d * (r.y + r.height / 2);
    return p;
}

void RunnerDraw(benchmark::State& state) {
    const bool plain = state.range(0) == 1;
    bench_support::OpenScratchSave("pp_bench_runner_draw_", 3);
    Log::SetQuiet(true);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    Engine::Init(MakeSdlBackend());
    if (!Engine::backend()->Init(1280, 720, "bench")) {
        state.SkipWithError("no offscreen window");
        bench_support::Stop();
        return;
    }
    Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    Resources::ClearCaches(true);
    bench_support::RegisterShell();
    runner::RegisterRunner();
    if (!bench_support::LoadServices()) {
        state.SkipWithError("the services did not start");
        bench_support::Stop();
        return;
    }
    AllGameData& save = DataManager::Instance->MainData;
    save.PetName.AddKeyValue("puppy", 1);
    save.PetName.ChangeValue(std::string("puppy"));
    save.AlphabetLearnType.AddKeyValue("单韵母", 80);
    SceneManager::LoadScene("petGame");
    Engine::RunFor(12.0f);
    if (!PetGameScene::Instance || !PetGameScene::Instance->_ready) {
        state.SkipWithError("the run did not start");
        bench_support::Stop();
        return;
    }
    std::vector<DrawItem> items = Engine::lastDrawList();
    int turned = 0;
    for (DrawItem& item : items) {
        if (Turned(item.toCanvas)) ++turned;
        if (plain) item.toCanvas = Plain(item.toCanvas, item.local);
    }
    Backend* backend = Engine::backend();
    backend->Render(items);  // the pictures made into textures before timing
    for (auto _ : state) {
        backend->RequestRedraw();  // the same list again: drawn all the same
        backend->Render(items);
    }
    state.SetLabel(plain ? "plain copies" : "as laid out");
    state.counters["turned"] = turned;
    state.counters["quads"] = static_cast<double>(items.size());
    bench_support::Stop();
}
BENCHMARK(RunnerDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
