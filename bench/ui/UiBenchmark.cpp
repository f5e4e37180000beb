// Frame cost of a busy interface (500 widgets: panels, pictures, labels,
// buttons, sliders, toggles and a scroll list), headless: with the null
// renderer (layout and draw lists alone) and through GL ES on the offscreen
// surface; and text layout of 1,000 glyphs.
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/NullRenderer.h"
#include "engine/gfx/TextLayout.h"
#include "engine/gfx/Utf8.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

#include <benchmark/benchmark.h>

#include <string>

namespace pagelift {
namespace {

// Twenty panels of twenty-five widgets each; every control counts its
// parts (a button is a picture and a label).
int BuildBusyScreen()
{
    UiFactory::CreateEventSystem();
    GameObject* root = &UiFactory::CreateCanvas()->GetGameObject();
    // Each panel adds 1 for itself, 4 x 2 for buttons, 2 x 3 for sliders, 1 for the label, 2 for
    // the list and 7 for its tiles: 25, so twenty panels return 500. Keep the increments in step
    // with any change to the layout.
    int widgets = 0;
    for (int p = 0; p < 20; ++p) {
        Image* panel = UiFactory::CreateImage("Panel" + std::to_string(p), root, {360, 200}, {0.9f, 0.9f, 0.95f, 0.9f});
        // Five columns 380 apart and four rows 260 apart: panel 7 lands in column 2, row 1, at
        // (780, -280). The last column ends at 20 + 4 * 380 + 360 = 1900 and the last row at 20 +
        // 3 * 260 + 240 = 1040, which fits 1920 x 1080.
        panel->GetGameObject().GetComponent<RectTransform>()->Place({0, 1}, {0, 1},
            {20.0f + float(p % 5) * 380.0f, -20.0f - float(p / 5) * 260.0f}, {360, 240});
        GameObject* parent = &panel->GetGameObject();
        ++widgets;
        for (int i = 0; i < 4; ++i) {
            auto* button = UiFactory::CreateButton("Button" + std::to_string(i), parent, "Nút bấm " + std::to_string(i), {80, 40});
            button->GetGameObject().GetComponent<RectTransform>()->Place({0, 1}, {0, 1}, {8.0f + float(i) * 88.0f, -8.0f}, {80, 40});
            widgets += 2;
        }
        for (int i = 0; i < 2; ++i) {
            auto* slider = UiFactory::CreateSlider("Slider" + std::to_string(i), parent, {340, 20});
            slider->GetGameObject().GetComponent<RectTransform>()->Place({0, 1}, {0, 1}, {10.0f, -60.0f - float(i) * 30.0f}, {340, 20});
            slider->SetValueWithoutNotify(0.3f + 0.2f * float(i));
            widgets += 3;
        }
        auto* text = UiFactory::CreateText("Label", parent, "Tô màu và quét trang giấy để xem mô hình", 16, {340, 40});
        text->GetGameObject().GetComponent<RectTransform>()->Place({0, 1}, {0, 1}, {10.0f, -120.0f}, {340, 40});
        ++widgets;
        ScrollRect* list = UiFactory::CreateScrollList("List", parent, UiFactory::ListLayout::Horizontal, {340, 60});
        list->GetGameObject().GetComponent<RectTransform>()->Place({0, 1}, {0, 1}, {10.0f, -170.0f}, {340, 60});
        widgets += 2;
        // Seven tiles of 50 make 350, wider than the list's 340 even before any spacing.
        for (int i = 0; i < 7; ++i) {
            UiFactory::CreateImage("Tile" + std::to_string(i), &list->content->GetGameObject(), {50, 50}, {0.3f, 0.6f, 0.9f, 1});
            ++widgets;
        }
    }
    return widgets;
}

// The clock is advanced by hand, so each frame sees the same 1/60 s step however long it really
// took, and runs stay comparable.
void RunFrames(benchmark::State& state, Engine& engine, ManualClock& clock, int widgets)
{
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    }
    state.counters["widgets"] = widgets;
}

void BM_BusyScreenNullRenderer(benchmark::State& state)
{
    // Input is reached through static calls, so it is reset before each scene is built rather than
    // carried over from an earlier benchmark in the same process.
    Input::Reset();
    ManualClock clock;
    Engine engine(clock);
    NullRenderer renderer;
    // No window here, so the size is given outright. The display is declared last and therefore
    // destroyed first, before the renderer and engine it refers to.
    Display display(engine, renderer, nullptr, 1920, 1080);
    const int widgets = BuildBusyScreen();
    // One frame outside the timed loop keeps first-frame work out of the figure.
    engine.RunFrame();
    RunFrames(state, engine, clock, widgets);
    // Read once after the loop, so these describe a frame, not a total over the iterations.
    state.counters["triangles"] = renderer.FrameStats().triangles;
    state.counters["draw_calls"] = renderer.FrameStats().drawCommands;
}
BENCHMARK(BM_BusyScreenNullRenderer)->Unit(benchmark::kMillisecond);

void BM_BusyScreenGles(benchmark::State& state)
{
    Input::Reset();
    auto window = Window::Open({"bench", int(state.range(0)), int(state.range(1)), true});
    // No renderer is attempted without a window, so one null check covers both failures.
    auto renderer = window ? GlesRenderer::Create() : nullptr;
    if (!renderer) {
        state.SkipWithError("no GL ES context");
        // SkipWithError only marks the run as skipped; the function has to return by itself.
        return;
    }
    ManualClock clock;
    Engine engine(clock);
    Display display(engine, *renderer, window.get());
    // With busy=0 the scene stays empty and the widgets counter reads 0.
    const int widgets = state.range(2) ? BuildBusyScreen() : 0;
    engine.RunFrame();
    // Ten frames, then a read-back that waits until the GPU has drawn them
    // all; the read-back's own cost is measured alone below, and busy=0 runs
    // the same loop with no interface. Time is per iteration of ten frames.
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
        }
        benchmark::DoNotOptimize(renderer->ReadScreen().At(0, 0));
    }
    state.counters["widgets"] = widgets;
}
// Subtracting the busy=0 time from the busy=1 time at the same size leaves the cost of the
// interface over ten frames. The 320 x 180 run has no such baseline.
BENCHMARK(BM_BusyScreenGles)
    ->ArgNames({"width", "height", "busy"})
    ->Args({320, 180, 1})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ReadScreenAlone(benchmark::State& state)
{
    auto window = Window::Open({"bench", int(state.range(0)), int(state.range(1)), true});
    auto renderer = window ? GlesRenderer::Create() : nullptr;
    if (!renderer) {
        state.SkipWithError("no GL ES context");
        return;
    }
    // One empty frame is begun and ended before timing; nothing is drawn inside the loop, so an
    // iteration is a single read-back, against ten frames plus one read-back above.
    renderer->BeginFrame(int(state.range(0)), int(state.range(1)));
    renderer->EndFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer->ReadScreen().At(0, 0));
}
BENCHMARK(BM_ReadScreenAlone)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_TextLayout1000Glyphs(benchmark::State& state)
{
    FontPtr font = Font::Default();
    const std::string sentence = "Hãy tô màu bức tranh của bạn rồi quét nó. ";
    std::string text;
    // Decode moves `i` past the code point it has read, so the loop's last clause only wraps to
    // the start once the sentence is used up. The length is counted in code points because the
    // accented letters take several bytes each.
    for (std::size_t i = 0; Utf8::Length(text) < 1000; i = i < sentence.size() ? i : 0)
        Utf8::Append(text, Utf8::Decode(sentence, i, i));
    // The first layout rasterises the glyphs; the timed ones find them cached.
    TextLayout::Make(*font, text, {24, TextAnchor::UpperLeft, true}, {800, 2000});
    // The arguments must match those of the warm-up call, or glyphs of another size could be
    // rasterised inside the timing.
    for (auto _ : state) {
        TextLayout layout = TextLayout::Make(*font, text, {24, TextAnchor::UpperLeft, true}, {800, 2000});
        benchmark::DoNotOptimize(layout.Glyphs().data());
    }
    state.counters["codepoints"] = double(Utf8::Length(text));
}
BENCHMARK(BM_TextLayout1000Glyphs)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace pagelift

// Supplies main(), which runs the benchmarks registered above.
BENCHMARK_MAIN();
