/*
 * Copies components between objects and shows icon glyphs in text, both inside a small engine. The
 * copy goes by the fields a component describes. The symbol test loads an icon sheet into data
 * shared by the symbols, then creates objects and steps a frame so that each one can replace its
 * text.
 */
#include "src/plugin/Record.h"
#include "src/plugin/SceneObjectHelper.h"
#include "src/plugin/Symbol.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace pagelift::plugin {
namespace {

// A component with two described fields and one left out, to tell a copy by description from a
// copy of the whole object.
class Spinner : public Component {
public:
    float speed = 1;
    std::string label = "spin";
    int hidden = 0; // not described, so not copied
    static constexpr auto Fields() { return std::tuple { Field { "speed", &Spinner::speed }, Field { "label", &Spinner::label } }; }
};

class SceneObjectTest : public ::testing::Test {
protected:
    // The loaded icons are static and would otherwise carry over into the next test.
    void TearDown() override { tools::Symbol::ResetFontdata(); }
    void Step()
    {
        clock.Advance(0.1);
        engine.RunFrame();
    }
    ManualClock clock;
    Engine engine { clock };
};

TEST_F(SceneObjectTest, CopyComponentCopiesTheDescribedFields)
{
    Spinner* original = GameObject::Create("a")->AddComponent<Spinner>();
    original->speed = 4;
    original->label = "fast";
    original->hidden = 9;
    GameObject* target = GameObject::Create("b");
    pagelift::test::LogCapture log;
    // The call returns the target object, not the new component, so the copy is fetched from it
    // afterwards.
    EXPECT_EQ(&SceneObjectHelper::CopyComponent(*target, *original), target);
    const Spinner* copy = target->GetComponent<Spinner>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->speed, 4);
    EXPECT_EQ(copy->label, "fast");
    // The original holds 9 here; 0 is the value a fresh Spinner starts with.
    EXPECT_EQ(copy->hidden, 0);
    EXPECT_TRUE(log.Contains("speed"));
    EXPECT_TRUE(log.Contains("label"));
}

TEST_F(SceneObjectTest, SymbolShowsTheGlyphOfItsIcon)
{
    tools::Symbol::LoadTextAsset(".fa-home:before{content:\"\\f015\"}.fa-x:before{content:\"\\fzz\"}");
    struct Case {
        const char* symbol;
        const char* shown;
    };
    // The first name is found in spite of the spaces around it, and its code f015 shows as the
    // three UTF-8 bytes of U+F015. In the other cases the text that was there stays.
    const Case cases[] = {
        { "  fa-home ", "\xEF\x80\x95" },
        { "fa-absent", "keep" },
        { "fa-x", "keep" }, // a code that names no character
        { "", "keep" },
    };
    for (const Case& c : cases) {
        GameObject* object = GameObject::Create(c.symbol);
        object->AddComponent<Text>()->SetText("keep");
        // The name is set after the component has been added, so it has to be read during the
        // frame that follows.
        object->AddComponent<tools::Symbol>()->symbol = c.symbol;
        Step();
        EXPECT_EQ(object->GetComponent<Text>()->GetText(), c.shown) << c.symbol;
    }

    // The name fa-home worked above; with the icons gone it leaves the text alone.
    tools::Symbol::ResetFontdata();
    GameObject* unloaded = GameObject::Create("unloaded");
    unloaded->AddComponent<Text>()->SetText("keep");
    unloaded->AddComponent<tools::Symbol>()->symbol = "fa-home";
    Step();
    EXPECT_EQ(unloaded->GetComponent<Text>()->GetText(), "keep");
}

} // namespace
} // namespace pagelift::plugin
