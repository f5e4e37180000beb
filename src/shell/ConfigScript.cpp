/*
 * Gives access to server addresses, the content folder and two volumes. Addresses are fetched from
 * DeploymentSettings on each call, so an override shows at once, while the folder and volumes stay
 * in file-level caches until Reset.
 */
#include "src/shell/ConfigScript.h"

#include "src/shell/DeploymentSettings.h"
#include "engine/core/Application.h"
#include "engine/io/SettingsStore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace pagelift {

namespace {

// Quiet NaN: the value has not been read yet.
float backgroundMusicVolume = std::numeric_limits<float>::quiet_NaN();
float speakerAudioVolume = std::numeric_limits<float>::quiet_NaN();
std::optional<std::string> assetPath;

float CachedVolume(float& cache, const char* key)
{
    // NaN marks an unread cache because 0 is a valid volume. A valid volume set before the first
    // read fills the cache, so the store is then not consulted.
    if (std::isnan(cache))
        cache = SettingsStore::Shared().GetFloat(key, 1.0f);
    return cache;
}

void SetVolume(float& cache, float volume)
{
    // Both ends are accepted; 1.2 leaves the former value in place. NaN fails both comparisons, so
    // a caller cannot put the cache back to unread.
    if (volume >= 0.0f && volume <= 1.0f)
        cache = volume;
}

} // namespace

const std::string& ConfigScript::DomainUrl() { return DeploymentSettings::Current().restUrl; }
const std::string& ConfigScript::SocketUrl() { return DeploymentSettings::Current().socketUrl; }
const std::string& ConfigScript::LogServerUrl() { return DeploymentSettings::Current().logUrl; }

const std::string& ConfigScript::AssetPath()
{
    // A later change of the persistent data folder is not seen until Reset.
    if (!assetPath)
        assetPath = (Application::PersistentDataPath() / "ColoringData").string();
    return *assetPath;
}

float ConfigScript::BackgroundMusicVolume() { return CachedVolume(backgroundMusicVolume, Pref_BackgroundMusicVolume_string); }
void ConfigScript::SetBackgroundMusicVolume(float volume) { SetVolume(backgroundMusicVolume, volume); }
float ConfigScript::AudioSpeakerVolume() { return CachedVolume(speakerAudioVolume, Pref_AudioSpeakerVolume_string); }
void ConfigScript::SetAudioSpeakerVolume(float volume) { SetVolume(speakerAudioVolume, volume); }

void ConfigScript::Reset()
{
    // Volumes that were only set here are lost, and the next read goes back to the settings store.
    backgroundMusicVolume = std::numeric_limits<float>::quiet_NaN();
    speakerAudioVolume = std::numeric_limits<float>::quiet_NaN();
    assetPath.reset();
}

} // namespace pagelift
