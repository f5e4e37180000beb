#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Material.h"
#include "engine/net/WebRequest.h"
#include "src/server/ServerRecords.h"

#include <memory>
#include <string>
#include <vector>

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

    // The material every model of a theme is drawn with.
    MaterialPtr unlitMaterial = std::make_shared<Material>();
    // The theme whose archive was last loaded into the shared tables; none
    // until a load succeeded.
    std::shared_ptr<Theme> currentThemeLoaded;

    // Starts C_LoadBundle and returns at once.
    void LoadBundle(const Theme& theme, const std::vector<Dlc>& dlcs);
    // Loads the theme's asset archive from its theme folder into the shared
    // tables of BundleManager, unless they already hold that theme (told by
    // themeId). A theme is remembered only once its archive loaded, so one
    // whose archive is missing or damaged loads once a good one has arrived.
    Routine C_LoadBundle(Theme theme, std::vector<Dlc> dlcs);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool OnConfigRead(WebRequest& response);
    void ShowConfigError();

    bool bundleLoading = false;
};

} // namespace pagelift
