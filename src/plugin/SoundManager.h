#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <map>
#include <string>

namespace pagelift {
class AudioSource;
}

namespace pagelift::tools {

// A table of named sounds: the audio sources on its object and below,
// each under its object's name, played and stopped by name. Unknown names
// are ignored, and so are sources that have been destroyed.
class SoundManager : public Component {
public:
    using Filter = std::function<bool(AudioSource&)>;

    // The first manager created; later ones do not replace it.
    static SoundManager* Global;

    std::map<std::string, Ref<AudioSource>> sounds;

    // Plays the named sound when `f` is none or accepts its source.
    void Play(const std::string& name, bool loop, const Filter& f = {});
    void Stop(const std::string& name, const Filter& f = {});

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    AudioSource* Accepted(const std::string& name, const Filter& f) const;
};

} // namespace pagelift::tools
