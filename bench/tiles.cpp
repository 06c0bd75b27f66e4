// Letter tile building cost: a whole chart of tiles (every letter of the content) from a cold
// picture pool and from a warm one, with the number of pictures each build had to create.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/widgets/Alphabet.h"

namespace {

using bench_support::gPicturesCreated;
using bench_support::kFrame;

// A headless world with the catalogue on the generated content and counting picture
// templates. Arg 0 of a benchmark: 0 shows the letters plainly, 1 gives every final a tone
// (1 to 4 in turn), as exam rows do.
class Chart {
  public:
    explicit Chart(bool tones) : tones_(tones) {
        bench_support::StartHeadless();
        bench_support::RegisterCountingPictures();
        catalogue_ = engine::GameObject::Create("services")->AddComponent<AlphabetManeger>();
        canvas_ = engine::GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        engine::Engine::Step(kFrame);
        for (int t = 0; t < 6; ++t) {
            const auto* dic = catalogue_->GetLetterDic(static_cast<GameDefine::LetterType>(t));
            for (const auto& [id, letter] : *dic)
                letters_.push_back(AlphabetManeger::CloneLetter(*letter));
        }
        int tone = 0;
        for (auto& letter : letters_) {
            if (tones_ && letter->letterType != GameDefine::LetterType::声母)
                letter->pitch = tone++ % 4 + 1;
        }
        gPicturesCreated = 0;
    }
    ~Chart() { engine::Engine::Shutdown(); }

    size_t letterCount() const { return letters_.size(); }

    // One tile per letter under the canvas, as the chart lays them out.
    void Build() {
        for (const LetterPtr& letter : letters_) {
            engine::GameObject* go = engine::Resources::Instantiate("alphabet", canvas_);
            go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
            go->GetComponent<Alphabet>()->SetLetter(letter, true);
            tiles_.push_back(go);
        }
    }
    // Destroys the tiles; their pictures go back to the pool at the end of the frame.
    void Clear() {
        for (engine::GameObject* go : tiles_) engine::GameObject::Destroy(go);
        tiles_.clear();
        engine::Engine::Step(kFrame);
    }

  private:
    bool tones_;
    AlphabetManeger* catalogue_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
    std::vector<LetterPtr> letters_;
    std::vector<engine::GameObject*> tiles_;
};

void BM_ChartColdPool(benchmark::State& state) {
    int created = 0;
    size_t letters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Chart chart(state.range(0) != 0);
            letters = chart.letterCount();
            state.ResumeTiming();
            chart.Build();
            state.PauseTiming();
            created = gPicturesCreated;
        }
        state.ResumeTiming();
    }
    state.counters["letters"] = static_cast<double>(letters);
    state.counters["pictures_created"] = created;
}

void BM_ChartWarmPool(benchmark::State& state) {
    Chart chart(state.range(0) != 0);
    chart.Build();  // fills the pool once
    chart.Clear();
    int created = 0;
    for (auto _ : state) {
        gPicturesCreated = 0;
        chart.Build();
        state.PauseTiming();
        created = gPicturesCreated;
        chart.Clear();
        state.ResumeTiming();
    }
    state.counters["letters"] = static_cast<double>(chart.letterCount());
    state.counters["pictures_created"] = created;
}

BENCHMARK(BM_ChartColdPool)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartWarmPool)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
