/*
 * Opens scenes through the engine directly, either at once by a checked table index or by name in
 * a routine that shows the progress object until the load ends.
 */
#include "src/shell/LevelLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/SceneNameEnum.h"

namespace pagelift {

void LevelLoader::OnDestroy()
{
    // A later loader may have taken Global over in Awake, and its pointer must survive this one's
    // end.
    if (Global == this)
        Global = nullptr;
}

void LevelLoader::LoadLevel(int index)
{
    const auto& names = SceneNameEnum::getString_SceneName;
    if (index < 0 || index >= static_cast<int>(names.size())) {
        DebugUtils::PrintLog(TAG, "LoadLevel", "no scene number " + std::to_string(index), DebugUtils::LogType::Error);
        return;
    }
    Engine::Current().LoadScene(names[static_cast<std::size_t>(index)]);
}

void LevelLoader::LoadLevel(const std::string& name)
{
    StartRoutine(C_LoadLevel(name));
}

Routine LevelLoader::C_LoadLevel(std::string name)
{
    if (LoaddingProgess)
        LoaddingProgess->SetActive(true);
    auto load = Engine::Current().LoadSceneAsync(name);
    // The wait also ends when the engine has no such scene, so the progress object is hidden in
    // that case too.
    auto done = [load] { return load->IsDone() || !Engine::Current().HasScene(load->SceneName()); };
    co_await Until(done);
    if (LoaddingProgess)
        LoaddingProgess->SetActive(false);
}

} // namespace pagelift
