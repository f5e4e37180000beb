/*
 * Finds audio sources by object name and plays or stops them. Start fills the table once through
 * Collect, so objects renamed afterwards keep their old key. Play and Stop both go through
 * Accepted, where an unknown name, a dead reference or a refusing filter becomes null and nothing
 * happens.
 */
#include "src/plugin/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace pagelift::tools {

SoundManager* SoundManager::Global = nullptr;

namespace {

// Active objects only, depth first, so the first source of a name wins.
void Collect(GameObject& object, std::map<std::string, Ref<AudioSource>>& sounds)
{
    if (!object.ActiveInHierarchy())
        return;
    // emplace leaves an existing entry alone, so of several sources on one object the first is
    // kept.
    for (AudioSource* source : object.GetComponents<AudioSource>())
        sounds.emplace(object.Name(), source);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Collect(*object.Child(i), sounds);
}

} // namespace

void SoundManager::Awake()
{
    if (!Global)
        Global = this;
}

void SoundManager::OnDestroy()
{
    // Keeps a later manager's end from clearing the one in use.
    if (Global == this)
        Global = nullptr;
}

void SoundManager::Start()
{
    Collect(GetGameObject(), sounds);
}

AudioSource* SoundManager::Accepted(const std::string& name, const Filter& f) const
{
    auto found = sounds.find(name);
    if (found == sounds.end() || !found->second)
        return nullptr;
    AudioSource* source = found->second.Get();
    // An empty std::function throws when called, so it is tested first.
    return !f || f(*source) ? source : nullptr;
}

void SoundManager::Play(const std::string& name, bool loop, const Filter& f)
{
    if (AudioSource* source = Accepted(name, f)) {
        source->SetLoop(loop);
        source->Play();
    }
}

void SoundManager::Stop(const std::string& name, const Filter& f)
{
    if (AudioSource* source = Accepted(name, f))
        source->Stop();
}

} // namespace pagelift::tools
