/*
 * Tests scene loading with two registered scenes that each create a root and a loader holding a
 * Persistent component. A load outside a frame takes effect at once, one made during a frame waits
 * for its end, and an async load takes more than one frame and can be held back. Persistent
 * objects live in a separate scene, so they outlast a load and the copy it creates removes itself.
 */
#include "tests/engine/core/EngineFixture.h"

namespace pagelift::test {

// A persistent singleton of the kind the app keeps across scenes: the first
// copy registers itself, a second one removes itself.
class Persistent : public Component {
public:
    static inline Persistent* Instance = nullptr;

protected:
    void Awake() override
    {
        if (Instance && Instance != this) {
            GameObject::Destroy(&GetGameObject());
            // Without the return the duplicate would take over Instance and persist.
            return;
        }
        Instance = this;
        GameObject::DontDestroyOnLoad(&GetGameObject());
    }
    void OnDestroy() override
    {
        // A duplicate's destruction must leave the surviving copy registered.
        if (Instance == this)
            Instance = nullptr;
    }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override
    {
        for (const char* name : { "First", "Second" }) {
            engine.RegisterScene(name, [name] {
                GameObject::Create(std::string(name) + "Root");
                GameObject::Create("Loader")->AddComponent<Persistent>();
            });
        }
    }
    // Instance is static; left set, it would make the next test's first copy destroy itself.
    void TearDown() override { Persistent::Instance = nullptr; }
};

TEST_F(SceneTest, LoadReplacesTheSceneAndPersistentObjectsSurviveWithOneCopy)
{
    engine.LoadScene("First");
    EXPECT_EQ(engine.ActiveSceneName(), "First");
    Persistent* first = Persistent::Instance;
    ASSERT_NE(first, nullptr);

    engine.LoadScene("Second");
    // Lets the duplicate's pending destruction finish at the end of a frame.
    Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Second");
    EXPECT_EQ(GameObject::Find("FirstRoot"), nullptr);
    EXPECT_NE(GameObject::Find("SecondRoot"), nullptr);
    EXPECT_EQ(Persistent::Instance, first);
    EXPECT_EQ(engine.PersistentScene().RootCount(), 1u);
}

TEST_F(SceneTest, LoadFromInsideAFrameHappensAtItsEnd)
{
    engine.LoadScene("First");
    struct Switcher : Component {
        void Update() override
        {
            Engine::Current().LoadScene("Second");
            // Still finding FirstRoot after the call shows that the load was put off.
            sawFirst = GameObject::Find("FirstRoot") != nullptr;
        }
        bool sawFirst = false;
    };
    auto* switcher = GameObject::Create("Switch")->AddComponent<Switcher>();
    // Kept across the load so that sawFirst can still be read afterwards.
    GameObject::DontDestroyOnLoad(&switcher->GetGameObject());
    Step();
    EXPECT_TRUE(switcher->sawFirst);
    EXPECT_EQ(engine.ActiveSceneName(), "Second");
}

TEST_F(SceneTest, AsyncLoadTakesAFrameAndWaitsForItsActivationGate)
{
    engine.LoadScene("First");
    auto load = engine.LoadSceneAsync("Second");
    load->SetAllowSceneActivation(false);
    Steps(3);
    EXPECT_EQ(engine.ActiveSceneName(), "First");
    EXPECT_FALSE(load->IsDone());
    // Progress stays at 0.9 while activation is withheld.
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);

    load->SetAllowSceneActivation(true);
    Step();
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(engine.ActiveSceneName(), "Second");

    auto open = engine.LoadSceneAsync("First");
    Step();
    EXPECT_FALSE(open->IsDone());
    Step();
    EXPECT_TRUE(open->IsDone());
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing)
{
    engine.LoadScene("First");
    engine.LoadScene("Nowhere");
    auto load = engine.LoadSceneAsync("Nowhere");
    Steps(2);
    EXPECT_EQ(engine.ActiveSceneName(), "First");
    // An unknown name still gives a handle that can be queried, but it does not report done.
    EXPECT_FALSE(load->IsDone());
}

} // namespace pagelift::test
