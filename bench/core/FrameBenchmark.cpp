// The cost of one frame of the loop itself: 1,000 active objects, each with
// one component whose Update does nothing. Goal: under 50 microseconds.
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <benchmark/benchmark.h>

namespace {

class Idle : public pagelift::Component {
protected:
    void Update() override { benchmark::ClobberMemory(); }
};

void EmptyFrame(benchmark::State& state)
{
    pagelift::ManualClock clock;
    pagelift::Engine engine(clock);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        pagelift::GameObject::Create("object")->AddComponent<Idle>();
    engine.RunFrame();
    for (auto _ : state) {
        clock.Advance(1.0 / 30.0);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(EmptyFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
