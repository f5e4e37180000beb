// themeshots: draws each model of a generated theme folder headless, with
// one of its sample textures, and saves the frames as PNG files: one still
// frame per model in its idle pose and one frame of the first model part-way
// through its "move" clip. A look at the models without running the app.
//
//   themeshots THEMES_DIR OUT_DIR
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CameraPass.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/model/AssetBundle.h"
#include "engine/model/ModelAnimator.h"
#include "engine/platform/GlesRenderer.h"
#include "engine/platform/Window.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

using namespace pagelift;

constexpr int Width = 960, Height = 640;

struct Shot {
    std::string name;
    double seconds; // how far into the state to draw
    std::string state;
};

bool Draw(Engine& engine, ManualClock& clock, GlesRenderer& renderer, Camera& camera, double seconds, const std::filesystem::path& file)
{
    // Steps of a thirtieth of a second, as the app's frames would come.
    for (double t = 0.0; t < seconds; t += 1.0 / 30.0) {
        clock.Advance(1.0 / 30.0);
        engine.RunFrame();
    }
    engine.RunFrame();
    renderer.BeginFrame(Width, Height);
    renderer.DrawCamera(camera.BuildPass(Width, Height));
    renderer.EndFrame();
    return ImageCodec::SavePng(renderer.ReadScreen(), file);
}

bool ShootTheme(const std::filesystem::path& themeDir, const std::filesystem::path& out, bool withMoveFrame)
{
    std::filesystem::path archive;
    for (const auto& entry : std::filesystem::directory_iterator(themeDir / "1"))
        if (entry.path().extension() == ".thmarc")
            archive = entry.path();
    auto bundle = AssetBundle::Open(archive);
    if (!bundle)
        return false;
    ManualClock clock;
    Engine engine {clock};
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->GetTransform().SetLocalPosition({0.0f, 0.3f, 3.6f});
    camera->fieldOfView = 35.0f;
    camera->backgroundColour = {0.85f, 0.9f, 0.95f, 1.0f};
    auto renderer = GlesRenderer::Create();
    if (!renderer)
        return false;

    bool first = true;
    for (const std::string& path : bundle->AssetPaths()) {
        if (path.find("/model/") == std::string::npos || !path.ends_with(".glb"))
            continue;
        auto model = bundle->LoadModel(path);
        std::string name = model ? model->Name() : "";
        std::string sample;
        for (const std::string& p : bundle->AssetPaths())
            if (sample.empty() && p.find("/samples/" + name + "_sample_") != std::string::npos)
                sample = p;
        auto texture = sample.empty() ? nullptr : bundle->LoadTexture(sample);
        auto controller = bundle->LoadAnimatorController(name + "_animator");
        if (!model || !texture || !controller)
            return false;
        // As the app places its models: turned to show their painted side, twice the size.
        model->localEulerAngles = {0.0f, -90.0f, 0.0f};
        model->localScale = glm::vec3(2.0f);
        model->controller = controller;
        auto material = std::make_shared<Material>();
        material->SetMainTexture(texture);
        material->cull = CullMode::None;
        model->SetSharedMaterial(material);
        GameObject* clone = model->Instantiate();
        clone->GetTransform().SetLocalPosition({0.0f, -0.3f, 0.0f});
        std::string stem = name;
        std::replace(stem.begin(), stem.end(), ' ', '_');
        if (!Draw(engine, clock, *renderer, *camera, 0.0, out / (stem + ".png")))
            return false;
        if (withMoveFrame && first) {
            clone->GetComponent<ModelAnimator>()->Play("move");
            if (!Draw(engine, clock, *renderer, *camera, 0.25, out / (stem + "_move.png")))
                return false;
        }
        std::cout << "drew " << name << " with " << AssetArchive::BareName(sample) << "\n";
        GameObject::Destroy(clone);
        engine.RunFrame();
        first = false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app {"Draws the models of generated themes headless"};
    std::string themes, out;
    app.add_option("themes", themes, "folder the theme generator wrote")->required()->check(CLI::ExistingDirectory);
    app.add_option("out", out, "folder for the PNG files")->required();
    CLI11_PARSE(app, argc, argv);

    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = Window::Open({"themeshots", Width, Height, true});
    if (!window)
        return 1;
    std::filesystem::create_directories(out);
    bool first = true;
    for (const char* theme : {"animals", "garden"}) {
        if (!ShootTheme(std::filesystem::path(themes) / theme, out, first))
            return 1;
        first = false;
    }
    return 0;
}
