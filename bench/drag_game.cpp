// Frame cost of the drag game: one headless frame of the board with its seven items (without a
// pet, and with a pet walking), one frame of a drag over the board (a pointer move that hit-tests
// and moves the held item), against the baseline of a frame with an empty canvas.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"

namespace {

using namespace engine;

void Init() {
    bench_support::OpenScratchSave("pp_bench_drag_", 3);
    Engine::Init(nullptr);
    Engine::backend()->Init(1920, 1080, "bench");
}

// The services and the board for letter 34 (a pet when petName is not empty).
DragAlphabetGame* OpenBoard(const std::string& petName) {
    bench_support::RegisterShell();
    drag_game::RegisterDragGame();
    if (!bench_support::LoadServices() || !AlphabetManeger::Instance || !LetterWrite::Instance)
        return nullptr;
    DataManager::Instance->MainData.PetName.ChangeValue(std::string(petName));
    LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(34));
    SceneManager::LoadScene("dragGame");
    Engine::Step(Engine::kHeadlessFrame);
    Engine::Step(Engine::kHeadlessFrame);
    GameObject* board = GameObject::Find(drag_game::kBoard);
    return board ? board->GetComponent<DragAlphabetGame>() : nullptr;
}

// The baseline: a frame with nothing but an empty canvas.
void EmptyCanvasFrame(benchmark::State& state) {
    Init();
    GameObject::Create("Canvas")->AddComponent<Canvas>();
    Engine::Step(Engine::kHeadlessFrame);
    for (auto _ : state) Engine::Step(Engine::kHeadlessFrame);
    bench_support::Stop();
}
BENCHMARK(EmptyCanvasFrame)->Unit(benchmark::kMicrosecond);

// The board at rest (arg 0), or with the pet walking back and forth across it (arg 1).
void DragGameFrame(benchmark::State& state) {
    const bool withPet = state.range(0) != 0;
    Init();
    DragAlphabetGame* game = OpenBoard(withPet ? "puppy" : "");
    if (!game || game->itemObj.size() != 7 || game->hasPet() != withPet) {
        state.SkipWithError("the drag game did not open");
        bench_support::Stop();
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        if (withPet && frame++ % 240 == 0) {
            game->PetRandomMove({frame % 480 == 1 ? 600.0f : -600.0f, 200});
        }
        Engine::Step(Engine::kHeadlessFrame);
    }
    state.SetLabel(withPet ? "walking pet" : "no pet");
    bench_support::Stop();
}
BENCHMARK(DragGameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame in which the held item follows one pointer move.
void DragGameDragFrame(benchmark::State& state) {
    Init();
    DragAlphabetGame* game = OpenBoard("");
    if (!game || game->itemObj.empty()) {
        state.SkipWithError("the drag game did not open");
        bench_support::Stop();
        return;
    }
    Transform* t = game->transform();
    auto toScreen = [t](Vector2 board) {
        return Screen::CanvasToScreen(t->LocalToWorld().Apply(board + t->rect().center()));
    };
    Vector2 start = game->itemObj[0]->transform()->anchoredPosition();
    Input::Push({InputEvent::Type::PointerDown, toScreen(start)});
    Engine::Step(Engine::kHeadlessFrame);
    int k = 0;
    for (auto _ : state) {
        Vector2 to = start + Vector2(static_cast<float>(20 + k % 200), static_cast<float>(k % 50));
        ++k;
        Input::Push({InputEvent::Type::PointerMove, toScreen(to)});
        Engine::Step(Engine::kHeadlessFrame);
    }
    if (!game->_bDraging) state.SkipWithError("the item was not dragged");
    bench_support::Stop();
}
BENCHMARK(DragGameDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
