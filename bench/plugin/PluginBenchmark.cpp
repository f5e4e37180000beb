/*
 * Times three jobs of the plugin helpers: writing a small record as XML and reading it back, the
 * same with a key, and parsing a generated icon style sheet. The two file benchmarks share one
 * temporary folder but use different file names, and each figure is the write and the read
 * together, file access included. The sheet is built before its loop, so only the parsing is
 * timed.
 */
#include "src/plugin/CssHelper.h"
#include "src/plugin/Vector3.h"
#include "src/plugin/XmlExtention.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <tuple>

namespace {

using namespace pagelift::plugin;

// The shape of a panel's layout file.
struct Layout {
    static constexpr std::string_view RecordName = "RectSize";
    data::Vector2 AnchorMin { 0, 1 };
    data::Vector2 AnchorMax { 0, 1 };
    data::Vector2 Pivot { 0.5f, 0.5f };
    data::Vector2 Position;
    data::Vector2 Size { 100, 100 };
    data::Vector3 Scale { 1, 1, 1 };
    data::Vector3 Rotation;
    // Pairs each member with its name in the file, as C++ cannot list members by itself. A member
    // added above needs an entry here too.
    static constexpr auto Fields()
    {
        return std::tuple { Field { "AnchorMin", &Layout::AnchorMin }, Field { "AnchorMax", &Layout::AnchorMax },
            Field { "Pivot", &Layout::Pivot }, Field { "Position", &Layout::Position }, Field { "Size", &Layout::Size },
            Field { "Scale", &Layout::Scale }, Field { "Rotation", &Layout::Rotation } };
    }
};

std::filesystem::path Folder()
{
    // The lambda runs on the first call only; later calls return the stored path. A folder left by
    // an earlier run is reused without error.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "pagelift-bench-plugin";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void PlainWriteAndRead(benchmark::State& state)
{
    const auto file = Folder() / "Panel.xml";
    for (auto _ : state) {
        static_cast<void>(XmlExtention::Write(Layout {}, file));
        benchmark::DoNotOptimize(XmlExtention::Read<Layout>(file));
    }
}
BENCHMARK(PlainWriteAndRead);

void EncryptedWriteAndRead(benchmark::State& state)
{
    const auto file = Folder() / "Panel.dat";
    for (auto _ : state) {
        // The key comes before the file when writing but after it when reading.
        static_cast<void>(XmlExtention::Write(Layout {}, "key", file));
        benchmark::DoNotOptimize(XmlExtention::Read<Layout>(file, "key"));
    }
}
BENCHMARK(EncryptedWriteAndRead);

// A sheet of the size of a full icon font: about 800 rules, some shared.
std::string Sheet()
{
    std::string sheet = ".fa{display:inline-block;font:normal normal normal 14px/1 Icons}";
    char code[8];
    for (int i = 0; i < 800; ++i) {
        // Three hex digits, padded with zeros: rule 5 becomes .fa-icon-5:before,.fa-alias-5:before
        // with content "\f005", and the last, 799, gets "\f31f".
        std::snprintf(code, sizeof code, "%03x", i);
        sheet += ".fa-icon-" + std::to_string(i) + ":before";
        sheet += i % 5 == 0 ? ",.fa-alias-" + std::to_string(i) + ":before" : "";
        sheet += "{content:\"\\f" + std::string(code) + "\"}";
    }
    return sheet;
}

void ParseIconSheet(benchmark::State& state)
{
    const std::string sheet = Sheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(CssHelper::Css2FontIcons(sheet));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sheet.size()));
}
BENCHMARK(ParseIconSheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
