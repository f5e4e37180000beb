#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/WebRequest.h"

#include <string>

namespace pagelift {

class BackgroundMusic;

// The start-up controller of the first scene: sets the frame rate and
// background running, makes sure a language is stored, reads the game
// configuration from the server and then opens "Login". It lives for the
// whole process; a second copy removes itself.
class Preload : public Component {
public:
    static constexpr const char* TAG = "Preload";
    static constexpr const char* ConfigPath = "/api/values/returnfile?fileName=Themes_ColorImage_Media_Textures_config.txt";
    static Preload* Instance;

    // The background music player, which lives with this controller.
    Ref<BackgroundMusic> bgMusic;

    // Stores the language code under "languageCode" and makes it the
    // current language of the translations (a language's name or code).
    void SetLanguage(const std::string& languageCode);
    void ExitApplication();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool OnConfigRead(WebRequest& response);
    void ShowConfigError();
};

} // namespace pagelift
