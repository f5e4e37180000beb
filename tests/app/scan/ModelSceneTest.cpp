/*
 * Drives the model scene mostly through its buttons and checks what a visitor would see: the
 * active model copy, the texture it wears, the row of samples, the header and the buttons.
 * OpenModelScene boots the app and opens the scene, so a test that wants other samples changes
 * BundleManager::DictionaryModelSamples before that call. Handlers of buttons the scene has hidden
 * are called on the controller directly. Textures are compared as pointers, so a match means the
 * very texture of the sample table and not a picture that looks alike.
 */
#include "engine/ui/Image.h"
#include "src/scan/ModelSampleItem.h"
#include "tests/app/scan/ModelSceneFixture.h"
#include "tests/support/LogCapture.h"

#include <glm/gtc/quaternion.hpp>

namespace pagelift::test {
namespace {

// For a turn about the vertical axis alone the quaternion has y = sin(a / 2) and w = cos(a / 2),
// so twice their arc tangent is the angle: y = w = 0.7071 gives 2 x 45 = 90 degrees. With a tilt
// in x or z as well the result is no longer the plain yaw.
float Yaw(GameObject& object)
{
    const glm::quat rotation = object.GetTransform().LocalRotation();
    return glm::degrees(2.0f * std::atan2(rotation.y, rotation.w));
}

TEST_F(ModelSceneTest, TheBrowseButtonsStepThroughTheModelsEachShownWithItsFirstSample)
{
    OpenModelScene();
    struct Step {
        int index;
        const char* model;
        const char* header;
        bool previous, next;
    };
    const Step steps[] = {
        { 0, "dog", "Dog", false, true },
        { 1, "cat", "Cat", true, true },
        { 2, "sea turtle", "Sea Turtle", true, false },
    };
    GameObject& container = *Controller().modelContainer;
    const glm::vec3 mark = Controller().modelContainerPlacePosition->GetTransform().WorldPosition();
    // The container takes x and y from the place mark but keeps a fixed depth, so moving the mark
    // in z must not move the model.
    EXPECT_EQ(container.GetTransform().LocalPosition(), glm::vec3(mark.x, mark.y, ModelSceneController::ContainerDepth));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.model);
        // The first model is on show as soon as the scene opens; only the later steps drag and
        // press.
        if (step.index > 0) {
            // Turned by a drag first: each model starts facing the visitor.
            ASSERT_TRUE(driver.Drag("DragArea", { 120.0f, 0.0f }));
            // A drag to the right turns the container to a negative yaw. Without this check the
            // yaw of 0 expected below could pass simply because the drag had done nothing.
            ASSERT_LT(Yaw(container), -1.0f);
            ASSERT_TRUE(driver.Click("ButtonNext"));
        }
        EXPECT_EQ(Controller().CurrentIndex(), step.index);
        EXPECT_EQ(Controller().CurrentDisplayIndex(), 0);
        EXPECT_EQ(Header(), step.header);
        EXPECT_EQ(Shown("ButtonPrevious"), step.previous);
        EXPECT_EQ(Shown("ButtonNext"), step.next);
        EXPECT_NEAR(Yaw(container), 0.0f, 1e-4f);
        // Checks the copies that should be hidden as well as the one on show, so a step that
        // forgets to switch off the previous model fails here.
        for (const char* model : { "dog", "cat", "sea turtle" })
            EXPECT_EQ(Copy(model)->ActiveSelf(), std::string(model) == step.model) << model;
        EXPECT_TRUE(Wears(step.model, SampleOf(step.model, 0).SampleTexture));
        ASSERT_EQ(Items().size(), 3u);
        EXPECT_EQ(Items()[2]->Sample().SampleTexture, SampleOf(step.model, 2).SampleTexture);
    }
    // ButtonNext is hidden on the last model, so the handler is called directly to show that the
    // index stops at 2 by itself and does not rely on the hidden button.
    Controller().PressNext();
    EXPECT_EQ(Controller().CurrentIndex(), 2) << "nothing after the last model";
    EXPECT_EQ(Header(), "Sea Turtle");
    ASSERT_TRUE(driver.Click("ButtonPrevious"));
    EXPECT_EQ(Header(), "Cat");
    EXPECT_TRUE(Shown("ButtonNext"));

    ASSERT_TRUE(driver.Click("ButtonChange"));
    EXPECT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Main"; }));
}

// A single model is first and last at once, so both ends of the browsing rule apply together while
// sending stays possible.
TEST_F(ModelSceneTest, OneModelHidesBothBrowseButtons)
{
    UseSamples({ { "dog", 2 } });
    OpenModelScene();
    EXPECT_EQ(Header(), "Dog");
    EXPECT_FALSE(Shown("ButtonPrevious"));
    EXPECT_FALSE(Shown("ButtonNext"));
    EXPECT_TRUE(Shown("ButtonSend"));
    EXPECT_FALSE(Shown("EmptyNotice"));
}

TEST_F(ModelSceneTest, AChosenSampleIsWornAndTheNextModelStartsAgainAtItsFirst)
{
    UseSamples({ { "dog", 5 }, { "cat", 2 } });
    OpenModelScene();
    ASSERT_EQ(Items().size(), 5u);
    // Item names count from 0, so ItemName(4) is the fifth and last of the dog's samples.
    ASSERT_TRUE(driver.Click(ScrollSampleTexture::ItemName(4)));
    EXPECT_EQ(Controller().CurrentDisplayIndex(), 4);
    EXPECT_TRUE(Wears("dog", SampleOf("dog", 4).SampleTexture));

    ASSERT_TRUE(driver.Click("ButtonNext"));
    EXPECT_EQ(Controller().CurrentDisplayIndex(), 0);
    EXPECT_TRUE(Wears("cat", SampleOf("cat", 0).SampleTexture));
    ASSERT_TRUE(driver.Click("ButtonPrevious"));
    EXPECT_EQ(Controller().CurrentDisplayIndex(), 0);
    EXPECT_TRUE(Wears("dog", SampleOf("dog", 0).SampleTexture)) << "the dog's choice is not kept";

    // A sample the shown model has not (a stale row's) changes nothing.
    Controller().ScrollSample_OnModelSampleSelected(SampleOf("dog", 4));
    Controller().PressNext();
    // The same call was valid a line earlier, when the dog was on show. After the step the cat is
    // shown, which has samples 0 and 1 only, so the dog's sample 4 must leave the cat at index 0
    // and in its own texture.
    Controller().ScrollSample_OnModelSampleSelected(SampleOf("dog", 4));
    EXPECT_EQ(Controller().CurrentDisplayIndex(), 0);
    EXPECT_TRUE(Wears("cat", SampleOf("cat", 0).SampleTexture));
}

TEST_F(ModelSceneTest, TheRowIsRebuiltPerModelAndAnItemRaisesItsSampleOnce)
{
    UseSamples({ { "dog", 6 }, { "cat", 4 } });
    OpenModelScene();
    std::vector<int> raised;
    // Listens beside the controller's own handling of the row. Every id raised from here on is
    // recorded, so browsing that raised a selection would show up in the final comparison too.
    Row().OnModelSampleSelected.Add(this, [&](const ModelSample& sample) { raised.push_back(sample.SampleId); });
    ASSERT_EQ(Items().size(), 6u);
    // Three trips to the cat and back rebuild the row six times. Items left over from a rebuild,
    // or click handlers added twice, would pile up here and be seen below.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.Click("ButtonNext"));
        ASSERT_TRUE(driver.Click("ButtonPrevious"));
    }
    ASSERT_TRUE(driver.Click("ButtonNext"));
    driver.Frames(1);
    const auto items = Items();
    ASSERT_EQ(items.size(), 4u);
    // Items() leaves out children that are dead or inactive, so it cannot tell a removed item from
    // a hidden one. The plain child count can: 4 means that none of the dog's 6 items is still in
    // the container.
    EXPECT_EQ(Row().modelSampleContainer->ChildCount(), 4u) << "the old items have gone";
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(items[std::size_t(n)]->sampleHeader->GetText(), "cat " + std::to_string(n));
        EXPECT_EQ(items[std::size_t(n)]->sampleTexture->texture, SampleOf("cat", n).SampleTexture);
    }
    ASSERT_TRUE(driver.Click(ScrollSampleTexture::ItemName(2)));
    EXPECT_EQ(raised, std::vector<int> { 2 });
    EXPECT_EQ(Controller().CurrentDisplayIndex(), 2);
    // The handler writes to the local vector, so it must be gone before that vector is.
    Row().OnModelSampleSelected.Remove(this);
}

TEST_F(ModelSceneTest, TheMainViewShowsNoModelItHasNoCopyOf)
{
    // The table knows a whale but the scene has no copy of one, so the samples and the copies
    // disagree on purpose.
    UseSamples({ { "dog", 2 }, { "whale", 2 } });
    OpenModelScene();
    GameObject& dog = *Copy("dog");
    const TexturePtr worn = SampleOf("dog", 0).SampleTexture;
    LogCapture log;
    MainView().UpdateTexture("whale", SampleOf("whale", 1).SampleTexture);
    EXPECT_TRUE(log.Contains("[MainSampleTexture] UpdateTexture: Sample dictionary does not contain key: whale"));
    EXPECT_TRUE(Wears("dog", worn));
    // The dog's texture must be on the dog's copy alone; finding it on another copy would mean
    // that the copies share a material.
    for (const char* model : { "cat", "sea turtle" }) {
        const auto textures = TexturesOn(*Copy(model));
        EXPECT_TRUE(std::none_of(textures.begin(), textures.end(), [&](const TexturePtr& t) { return t == worn; })) << model;
    }

    ASSERT_TRUE(driver.Click("ButtonNext"));
    EXPECT_EQ(Header(), "Whale");
    EXPECT_FALSE(dog.ActiveSelf()) << "the dog is hidden and no model shows";
    // Browsing still reaches the whale and shows its header, but each copy has to be off, or the
    // visitor would see the dog under the whale's name.
    for (const auto& [name, copy] : MainView().DictionarySampleModels)
        EXPECT_FALSE(copy->ActiveSelf()) << name;
}

TEST_F(ModelSceneTest, AThemeWithoutSamplesSaysSoAndLeadsBackToTheMenu)
{
    // Takes the whole table away rather than leaving it empty, and does so before the scene opens
    // and reads it.
    BundleManager::DictionaryModelSamples.reset();
    OpenModelScene();
    EXPECT_TRUE(Shown("EmptyNotice"));
    for (const char* hidden : { "ButtonPrevious", "ButtonNext", "ButtonSend", "ModelHeader", "SampleList" })
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_TRUE(Items().empty());
    for (const auto& [name, copy] : MainView().DictionarySampleModels)
        EXPECT_FALSE(copy->ActiveSelf()) << name;
    // The send button is hidden here, so the handler is called directly; IsScanable staying true
    // shows that no wait was started.
    Controller().PressSend();
    EXPECT_TRUE(Controller().IsScanable()) << "nothing to send";
    ASSERT_TRUE(Shown("ButtonChange"));
    ASSERT_TRUE(driver.Click("ButtonBack"));
    EXPECT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Menu"; }));
}

// Pieces whose parts the scene did not set say so and do nothing else; a
// controller without them leaves the loading panel up.
TEST_F(ModelSceneTest, PiecesWithoutTheirPartsLogItAndTouchNothing)
{
    BootWithoutServer();
    // This scene holds a controller and nothing else, so its references are all unset when it
    // starts.
    engine.RegisterScene("Unwired", [] { GameObject::Create("ModelSceneController")->AddComponent<ModelSceneController>(); });
    GameObject* bare = GameObject::Create("Bare");
    auto* view = bare->AddComponent<MainSampleTexture>();
    auto* row = bare->AddComponent<ScrollSampleTexture>();
    auto* item = bare->AddComponent<ModelSampleItem>();
    const ModelSample& sample = SampleOf("dog", 1);
    LogCapture log;
    view->SetText("Dog");
    view->SetModelImage(sample.SampleTexture);
    view->SetModel("dog");
    view->UpdateTexture("dog", sample.SampleTexture);
    row->GenerateModelSample({ sample, sample });
    item->SetSample(sample);
    EXPECT_EQ(item->Sample().SampleTexture, sample.SampleTexture) << "the sample is kept all the same";
    LoadingScene::Instance->LoadScene("Unwired");
    ASSERT_TRUE(RunUntil([&] { return log.Contains("[ModelSceneController] Start: Missing references"); }));
    // Gives the panel a second in which it could close, so that finding it still up means
    // something.
    driver.Seconds(1.0);
    EXPECT_TRUE(LoadingScene::Instance->PanelShown());

    // The errors are compared as a whole list, so their order counts and an extra one fails. The
    // six direct calls give seven errors, since SetSample reports header and texture separately,
    // and the controller's start adds the eighth.
    std::vector<std::string> errors;
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.level == LogLevel::Error)
            errors.push_back(line.text);
    }
    const std::vector<std::string> expected {
        "[MainSampleTexture] SetText: Missing references",
        "[MainSampleTexture] SetModelImage: Missing references",
        "[MainSampleTexture] SetModel: Missing references",
        "[MainSampleTexture] UpdateTexture: Missing references",
        "[ScrollSampleTexture] GenerateModelSample: Missing references",
        "[ModelSampleItem] SetHeader: Bare: missing references",
        "[ModelSampleItem] SetTexture: Bare: missing references",
        "[ModelSceneController] Start: Missing references",
    };
    EXPECT_EQ(errors, expected);
}

} // namespace
} // namespace pagelift::test
