#include "tests/app/ui/AppUiFixture.h"
#include "tests/support/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "src/content/DisplayPagingDot.h"
#include "src/content/InstructionManager.h"
#include "src/scenes/InstructionLayout.h"
#include "src/scenes/Pictures.h"

namespace pagelift::test {
namespace {

class InstructionTest : public AppUiTest {
protected:
    void Build()
    {
        GameObject* canvas = &UiFactory::CreateCanvas("SelectTheme")->GetGameObject();
        UiFactory::CreateEventSystem();
        manager = InstructionLayout::Build(canvas);
        driver.Frames(1);
    }

    // Which pages are open, in order.
    std::vector<bool> Opened() const
    {
        std::vector<bool> open;
        for (const auto& page : manager->InstructionPanels)
            open.push_back(page->IsOpened);
        return open;
    }

    InstructionManager* manager = nullptr;
};

TEST_F(InstructionTest, PagesOpenOneAfterAnotherAndNextStaysOnTheLast)
{
    Build();
    ASSERT_EQ(manager->InstructionPanels.size(), 3u);
    EXPECT_EQ(Opened(), (std::vector<bool> { false, false, false }));
    manager->StartInstruction();
    EXPECT_EQ(Opened(), (std::vector<bool> { true, false, false }));
    ASSERT_TRUE(driver.Click("ButtonNext"));
    EXPECT_EQ(Opened(), (std::vector<bool> { false, true, false }));
    ASSERT_TRUE(driver.Click("ButtonNext"));
    EXPECT_EQ(Opened(), (std::vector<bool> { false, false, true }));
    manager->PressNext();
    EXPECT_EQ(Opened(), (std::vector<bool> { false, false, true })) << "next on the last page leaves it open";
    EXPECT_EQ(manager->CurrentPanel(), 2);
    ASSERT_TRUE(driver.Click("ButtonDone"));
    EXPECT_EQ(Opened(), (std::vector<bool> { false, false, false }));
}

TEST_F(InstructionTest, SkipClosesAllAndAStartBeginsAgainAtTheFirstPage)
{
    Build();
    manager->StartInstruction();
    ASSERT_TRUE(driver.Click("ButtonNext"));
    ASSERT_TRUE(driver.Click("ButtonSkip"));
    EXPECT_EQ(Opened(), (std::vector<bool> { false, false, false }));
    EXPECT_EQ(manager->CurrentPanel(), 1) << "the page index outlives a skip";
    manager->StartInstruction();
    EXPECT_EQ(Opened(), (std::vector<bool> { true, false, false }));
    for (int outside : { -1, 3 }) {
        manager->SetCurrentPanel(outside);
        EXPECT_EQ(manager->CurrentPanel(), 0) << outside;
    }
}

TEST_F(InstructionTest, EveryPageReadsInBothLanguages)
{
    Build();
    for (const char* language : { "English", "Vietnamese" }) {
        LocalizationManager::Instance().SetCurrentLanguage(language);
        for (const auto& page : manager->InstructionPanels) {
            page->Open();
            driver.Frames(1);
            for (const char* part : { "Title", "Body" }) {
                const Text* text = page->GetGameObject().FindDescendant(part)->GetComponent<Text>();
                EXPECT_FALSE(text->GetText().empty()) << language << " " << page->GetGameObject().Name() << " " << part;
            }
            page->Close();
        }
    }
}

class PagingDotTest : public AppUiTest {
protected:
    PagingDotTest()
    {
        GameObject* canvas = &UiFactory::CreateCanvas("Dots")->GetGameObject();
        row = UiFactory::CreateElement("Row", canvas)->AddComponent<DisplayPagingDot>();
        row->dotTemplate = [this](GameObject* parent) {
            Image* image = UiFactory::CreateImage("Dot", parent, {24.0f, 24.0f});
            auto* dot = image->GetGameObject().AddComponent<DotBehavior>();
            dot->Sprite_Select = selected;
            dot->Sprite_Unselect = unselected;
            return dot;
        };
    }

    std::vector<bool> Selected() const
    {
        std::vector<bool> marks;
        for (const auto& dot : *row->dots)
            marks.push_back(dot->IsSelected);
        return marks;
    }

    SpritePtr selected = Pictures::Rounded({24, 24}, 12.0f, {0.2f, 0.5f, 0.9f, 1.0f});
    SpritePtr unselected = Pictures::Rounded({24, 24}, 12.0f, {0.8f, 0.8f, 0.8f, 1.0f});
    DisplayPagingDot* row = nullptr;
};

TEST_F(PagingDotTest, SelectingADotUnselectsTheOthersAndMinusOneChangesNothing)
{
    row->GenerateDots(3);
    row->SelectDot(1);
    EXPECT_EQ(Selected(), (std::vector<bool> { false, true, false }));
    EXPECT_EQ((*row->dots)[1]->GetGameObject().GetComponent<Image>()->sprite, selected);
    row->SelectDot(2);
    EXPECT_EQ(Selected(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ((*row->dots)[1]->GetGameObject().GetComponent<Image>()->sprite, unselected);
    for (int outside : { -1, 3 }) {
        row->SelectDot(outside);
        EXPECT_EQ(Selected(), (std::vector<bool> { false, false, true })) << outside;
    }
}

TEST_F(PagingDotTest, DotsAddUpUntilRemoved)
{
    row->GenerateDots(3);
    row->GenerateDots(3);
    row->GenerateDots(0);
    row->GenerateDots(-2);
    EXPECT_EQ(row->dots->size(), 6u);
    EXPECT_EQ(row->GetGameObject().ChildCount(), 6u);
    row->RemoveDots();
    driver.Frames(1);
    EXPECT_TRUE(row->dots->empty());
    EXPECT_EQ(row->GetGameObject().ChildCount(), 0u);
}

TEST_F(PagingDotTest, AMissingTemplateOrPictureIsLogged)
{
    LogCapture log;
    row->dotTemplate = {};
    row->GenerateDots(2);
    EXPECT_TRUE(log.Contains("[DisplayPagingDot] GenerateDots"));
    EXPECT_FALSE(row->dots);
    auto* bare = GameObject::Create("Bare")->AddComponent<DotBehavior>();
    bare->SetSelect(true);
    EXPECT_TRUE(log.Contains("[DotBehavior] SetSelect: Component is null"));
    EXPECT_FALSE(bare->IsSelected);
}

} // namespace
} // namespace pagelift::test
