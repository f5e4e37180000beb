// The frame cost of the open log console while 10,000 log lines arrive, 100
// a frame: the immediate-mode pass that draws it (ImGui's own frame
// included; median of 200), measured at checkpoints as the log grows, against
// the same pass with the console closed; the whole frame in which 100 new
// lines are measured and drawn; and logging one line into the open console. Goal: at most 2 ms a frame at the end. For
// contrast, the cost of joining every entry into one text, which a console
// that rebuilt its text for each line would pay per line.
//
// build/bench/diagnostics/bench_console
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/platform/Input.h"
#include "engine/ui/Display.h"
#include "engine/ui/ImGuiOverlay.h"
#include "src/diagnostics/DebugOnGUI.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace pagelift;
using Wall = std::chrono::steady_clock;

constexpr int Lines = 10000;
constexpr int LinesPerFrame = 100;
constexpr int Samples = 200;

double Milliseconds(Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The median of `Samples` console passes, in milliseconds.
double PassCost(Engine& engine, Display& display)
{
    std::vector<double> costs;
    DrawList list;
    for (int i = 0; i < Samples; ++i) {
        list = DrawList();
        const auto start = Wall::now();
        display.Overlay().Frame(Input::Instance(), { 1920.0f, 1080.0f }, 1.0f / 30.0f, [&] { engine.InvokeOnGUI(); }, list);
        costs.push_back(Milliseconds(Wall::now() - start));
    }
    std::nth_element(costs.begin(), costs.begin() + Samples / 2, costs.end());
    return costs[Samples / 2];
}

void Step(ManualClock& clock, Engine& engine)
{
    clock.Advance(1.0 / 30.0);
    engine.RunFrame();
}

} // namespace

int main()
{
    // The lines go to the console, not to the terminal.
    Log::SetSink([](LogLevel, std::string_view) { });
    ManualClock clock;
    Engine engine(clock);
    NullRenderer renderer;
    Display display(engine, renderer, nullptr, 1920, 1080);
    auto* console = GameObject::Create("Diagnostics")->AddComponent<DebugOnGUI>();
    Step(clock, engine);
    const double closed = PassCost(engine, display);

    Input::Instance().PushKey(Key::F11, true);
    Step(clock, engine);
    Input::Instance().PushKey(Key::F11, false);
    Step(clock, engine);

    std::printf("log console, 1920x1080, word wrap on, font size 16, newest lines in view\n");
    std::printf("console closed: %.3f ms a pass\n", closed);
    std::printf("%8s %10s %12s %22s %14s\n", "lines", "entries", "pass (ms)", "frame, 100 new (ms)", "log a line (us)");
    const std::string text = "[ScanUploader] Upload: sent 48213 bytes to http://127.0.0.1:8080/api/file/geturl, answer 200";
    double perLine = 0.0;
    for (int logged = 0; logged < Lines;) {
        const auto start = Wall::now();
        for (int i = 0; i < LinesPerFrame; ++i, ++logged)
            Log::Info("Bench", text + " #" + std::to_string(logged));
        perLine = Milliseconds(Wall::now() - start) * 1000.0 / LinesPerFrame;
        const auto frameStart = Wall::now();
        Step(clock, engine);
        const double frame = Milliseconds(Wall::now() - frameStart);
        if (logged == 1000 || logged == 2000 || logged == 5000 || logged == Lines)
            std::printf("%8d %10zu %12.3f %22.3f %14.2f\n", logged, console->Column().Count(), PassCost(engine, display),
                frame, perLine);
    }

    // A style change measures every entry again, once.
    console->wordWrap = false;
    DrawList list;
    const auto relayout = Wall::now();
    display.Overlay().Frame(Input::Instance(), { 1920.0f, 1080.0f }, 1.0f / 30.0f, [&] { engine.InvokeOnGUI(); }, list);
    std::printf("the pass after word wrap goes off (all %zu entries measured again): %.3f ms\n", console->Column().Count(),
        Milliseconds(Wall::now() - relayout));

    const auto start = Wall::now();
    const std::string joined = console->Column().ShownText();
    std::printf("joining all %zu entries into one text (%zu bytes), once: %.3f ms\n", console->Column().Count(),
        joined.size(), Milliseconds(Wall::now() - start));
    Log::SetSink({});
    return 0;
}
