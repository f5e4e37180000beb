/*
 * Pins down object lifetime and hierarchy rules by recording hook calls in a journal and stepping
 * frames by hand. Some effects are immediate, such as Awake on an active object or a Ref reading
 * null after Destroy. Others wait for a frame: Start and Update run inside Step, and OnDisable and
 * OnDestroy of a destroyed object come at its end. Tests compare the journal before and after a
 * Step to tell the two apart.
 */
#include "engine/core/Ref.h"
#include "tests/engine/core/EngineFixture.h"

namespace pagelift::test {

using GameObjectTest = EngineTest;
using Journal = std::vector<std::string>;

TEST_F(GameObjectTest, HooksRunInLifecycleOrder)
{
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Recorder>(journal);
    EXPECT_EQ(journal, (Journal { "Awake", "OnEnable" }));
    Step();
    Step();
    EXPECT_EQ(journal, (Journal { "Awake", "OnEnable", "Start", "Update", "LateUpdate", "Update", "LateUpdate" }));

    journal.clear();
    object->SetActive(false);
    Step();
    object->SetActive(true);
    GameObject::Destroy(object);
    // Destroy has written nothing yet, and the frame before it ran no Update because the object
    // was inactive.
    EXPECT_EQ(journal, (Journal { "OnDisable", "OnEnable" }));
    Step();
    EXPECT_EQ(journal, (Journal { "OnDisable", "OnEnable", "OnDisable", "OnDestroy" }));
}

TEST_F(GameObjectTest, InactiveParentHoldsBackAwakeUntilActivated)
{
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    // The child is active itself but its parent is not, so Awake waits for the parent rather than
    // running here.
    child->AddComponent<Recorder>(journal);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    Step();
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal { "Awake", "OnEnable" }));
}

TEST_F(GameObjectTest, RefReadsNullAtOnceButMemoryLastsUntilFrameEnd)
{
    GameObject* dialog = GameObject::Create("dialog");
    GameObject* button = GameObject::Create("button", dialog);
    Recorder* recorder = button->AddComponent<Recorder>(journal);
    Ref<GameObject> dialogRef = dialog;
    Ref<Recorder> recorderRef = recorder;

    GameObject::Destroy(dialog);
    EXPECT_FALSE(dialogRef);
    // Destroying the dialog reaches refs to components of its children as well.
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(GameObject::Find("dialog"), nullptr);
    EXPECT_EQ(button->Name(), "button");  // still readable within the frame
    Step();
    EXPECT_EQ(engine.ActiveScene().RootCount(), 0u);
    EXPECT_EQ(journal.back(), "OnDestroy");
}

// A component that destroys its own object from Update, as a dialog button does.
class SelfDestroyer : public Component {
protected:
    void Update() override { GameObject::Destroy(&GetGameObject()); }
};

TEST_F(GameObjectTest, DestroyingDuringUpdateSkipsLaterHooksOfThatObject)
{
    GameObject* object = GameObject::Create("o");
    // Added before the Recorder so that its Update comes first; the Recorder's Start has run by
    // then, but its Update and LateUpdate are skipped.
    object->AddComponent<SelfDestroyer>();
    object->AddComponent<Recorder>(journal);
    Step();
    EXPECT_EQ(journal, (Journal { "Awake", "OnEnable", "Start", "OnDisable", "OnDestroy" }));
}

TEST_F(GameObjectTest, FindByNameSeesOnlyActiveObjectsButDescendantSearchSeesAll)
{
    GameObject* root = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", root);
    GameObject* button = GameObject::Create("Button", panel);
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Canvas"), root);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    EXPECT_EQ(root->FindDescendant("Button"), button);
    panel->SetActive(true);
    EXPECT_EQ(GameObject::Find("Button"), button);
}

TEST_F(GameObjectTest, ReparentingKeepsOrderAndSiblingIndexMoves)
{
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c", a);
    c->SetParent(b);
    EXPECT_EQ(a->ChildCount(), 0u);
    ASSERT_EQ(b->ChildCount(), 1u);
    GameObject* d = GameObject::Create("d", b);
    EXPECT_EQ(d->SiblingIndex(), 1u);
    // c is at 0 and d, created later, at 1; moving d to 0 pushes c to 1.
    d->SetSiblingIndex(0);
    EXPECT_EQ(b->Child(0), d);
    EXPECT_EQ(b->Child(1), c);
}

} // namespace pagelift::test
