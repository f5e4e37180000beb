#pragma once

#include "engine/gfx/MeshRenderer.h"
#include "src/scan/MainSampleTexture.h"
#include "src/scan/ModelSampleItem.h"
#include "src/scan/ModelSceneController.h"
#include "src/scan/ScrollSampleTexture.h"
#include "tests/app/scan/ScanSceneFixture.h"

#include <string>
#include <vector>

namespace pagelift::test {

// The model scene as the app opens it, on the "animals" sample theme (dog,
// cat, sea turtle, three samples each); a test may replace the sample table
// first with samples of its own, each a picture of one colour.
class ModelSceneTest : public ScanSceneTest {
protected:
    struct ModelSamples {
        std::string model;
        int count;
    };

    // The sample table: `count` samples per model, in order, captioned
    // "<model> <n>"; sample n of the k-th model is Colour(k, n).
    static void UseSamples(const std::vector<ModelSamples>& models)
    {
        ModelSampleTable table;
        for (std::size_t k = 0; k < models.size(); ++k) {
            std::vector<ModelSample>& list = table[models[k].model];
            for (int n = 0; n < models[k].count; ++n) {
                auto texture = std::make_shared<Texture>(Bitmap(96, 64, Colour(int(k), n)));
                list.push_back({ n, models[k].model + " " + std::to_string(n), std::move(texture) });
            }
        }
        BundleManager::DictionaryModelSamples = std::move(table);
    }
    static Rgba8 Colour(int model, int sample)
    {
        return { std::uint8_t(40 + 50 * model), std::uint8_t(230 - 35 * sample), std::uint8_t(60 + 30 * sample), 255 };
    }

    // Opens "Model" through the loader and waits until the loading panel has gone.
    void OpenModelScene(const std::function<void()>& beforeScene = {})
    {
        BootWithoutServer();
        if (beforeScene)
            beforeScene();
        LoadingScene::Instance->LoadScene("Model");
        ASSERT_TRUE(RunUntil([] { return LoadingScene::Instance->isReadyToCloseLoadingScene; }));
        ASSERT_TRUE(RunUntil([] { return !LoadingScene::Instance->PanelShown(); }));
        ASSERT_TRUE(UiDriver::Find("ModelSceneController"));
    }

    static ModelSceneController& Controller()
    {
        return *UiDriver::Find("ModelSceneController")->GetComponent<ModelSceneController>();
    }
    static MainSampleTexture& MainView() { return *Controller().mainSample; }
    static ScrollSampleTexture& Row() { return *Controller().scrollSample; }
    static GameObject* Copy(const std::string& model)
    {
        auto found = MainView().DictionarySampleModels.find(model);
        return found == MainView().DictionarySampleModels.end() ? nullptr : found->second.Get();
    }
    static const ModelSample& SampleOf(const std::string& model, int n)
    {
        return (*BundleManager::DictionaryModelSamples->Find(model))[std::size_t(n)];
    }
    // The textures on a model copy's renderers, in tree order.
    static std::vector<TexturePtr> TexturesOn(GameObject& object)
    {
        std::vector<TexturePtr> found;
        for (MeshRenderer* renderer : object.GetComponents<MeshRenderer>())
            found.push_back(renderer->Material()->GetMainTexture());
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            const auto below = TexturesOn(*object.Child(i));
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    static bool Wears(const std::string& model, const TexturePtr& texture)
    {
        GameObject* copy = Copy(model);
        const auto textures = copy ? TexturesOn(*copy) : std::vector<TexturePtr>();
        return !textures.empty() && std::all_of(textures.begin(), textures.end(), [&](const TexturePtr& t) { return t == texture; });
    }
    // The items of the row that are there to see, in order.
    static std::vector<ModelSampleItem*> Items()
    {
        std::vector<ModelSampleItem*> items;
        GameObject& row = *Controller().scrollSample->modelSampleContainer;
        for (std::size_t i = 0; i < row.ChildCount(); ++i) {
            GameObject* child = row.Child(i);
            if (child->IsAlive() && child->ActiveSelf())
                items.push_back(child->GetComponent<ModelSampleItem>());
        }
        return items;
    }
    static std::string Header() { return MainView().modelHeader->GetText(); }
    static bool Shown(const std::string& name)
    {
        GameObject* object = UiDriver::Find(name);
        return object && object->ActiveInHierarchy();
    }
};

} // namespace pagelift::test
