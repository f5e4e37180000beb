// visitorflow: a visitor's whole flow through the real app, headless, against
// a running devserver whose big screen is in the demo room: login, download,
// menu, scan, hand-over, the operator's disable and enable, and a restart.
// Prints each step with its time and saves a screenshot of each, listed with
// their captions in OUT/steps.tsv.
//
//   visitorflow --rest-url URL --code LOGIN_CODE --page PAGE_IMAGE --model NAME
//               --operator-tool ADMIN_JS --server-data DIR --data-dir DIR --out DIR
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "tools/visitorflow/AppWorld.h"
#include "tools/visitorflow/VisitorFlow.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace pagelift;
    CLI::App cli { "visitorflow: a visitor's whole flow through the app" };
    VisitorFlow::Settings settings;
    std::filesystem::path out = "demo-out";
    cli.add_option("--rest-url", settings.restUrl, "the devserver's base URL")->required();
    cli.add_option("--code", settings.loginCode, "the demo device's login code")->required();
    cli.add_option("--page", settings.page, "the coloured page the camera films")->required();
    cli.add_option("--model", settings.model, "the model of that page")->required();
    cli.add_option("--operator-tool", settings.operatorTool, "devserver/bin/admin.js")->required();
    cli.add_option("--server-data", settings.serverData, "the devserver's data folder")->required();
    cli.add_option("--data-dir", settings.dataDir, "the app's data folder (emptied first)")->required();
    cli.add_option("--out", out, "folder for the screenshots");
    CLI11_PARSE(cli, argc, argv);

    std::filesystem::create_directories(out);
    settings.screenshots = out;
    // A real window where there is a display and the video driver is not
    // the offscreen one, as the app itself decides.
    auto window = Window::Open({ "visitorflow", AppWorld::Width, AppWorld::Height, Platform::NeedsOffscreenSurface() });
    auto renderer = window ? GlesRenderer::Create() : nullptr;
    if (!renderer) {
        std::cerr << "visitorflow: no GL ES context\n";
        return 1;
    }

    std::ofstream index(out / "steps.tsv");
    double total = 0;
    VisitorFlow flow(settings, *renderer, window.get());
    const auto steps = flow.Run([&](const VisitorFlow::Step& step) {
        total += step.seconds;
        std::printf("demo: %5.1f s  %-12s %s\n", step.seconds, step.name.c_str(), step.caption.c_str());
        if (!step.failure.empty())
            std::printf("demo: FAILED %s: %s\n", step.name.c_str(), step.failure.c_str());
        std::fflush(stdout);
        if (!step.screenshot.empty())
            index << step.screenshot << '\t' << step.caption << '\t' << step.seconds << '\n';
    });
    const bool passed = !steps.empty() && steps.back().failure.empty() && steps.back().name == "restart";
    std::printf("demo: %5.1f s  in the app, %zu steps\n", total, steps.size());
    return passed ? 0 : 1;
}
