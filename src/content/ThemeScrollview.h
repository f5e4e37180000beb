#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"
#include "src/content/ThemeItem.h"
#include "src/server/ServerRecords.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pagelift {

class GameObject;
class WebRequest;

// The scrolling list of theme tiles, shared by the theme selection scene and
// the menu's theme settings panel. Tiles appear in theme order at once; their
// thumbnails are fetched from the server with plain GET requests, several at
// a time, and each shows on its own tile as it arrives. A thumbnail that
// cannot be had leaves the tile's placeholder.
class ThemeScrollview : public Component {
public:
    static constexpr const char* TAG = "ThemeScrollview";
    // Thumbnails fetched at the same time.
    static constexpr int MaxConcurrentThumbnails = 8;
    static constexpr int ThumbnailTimeoutMs = 15000;

    // Builds one tile under the given parent.
    using Template = std::function<ThemeItem*(GameObject* parent)>;

    Template themeTemplate;
    Ref<GameObject> themeContainer;
    // The tiles of the last generation, in theme order.
    std::vector<Ref<ThemeItem>> themeItems;
    // The thumbnail last fetched.
    TexturePtr tempTexture;

    // Makes a tile per theme and waits until every thumbnail has been
    // fetched or has failed; then closes every loading dialog.
    Routine C_GenerateThemes(std::vector<Theme> themes);
    void GenerateThemesInAccount(std::vector<Theme> themes);
    Routine C_GetTextureFromUrl(std::string urlPath, Ref<ThemeItem> tile);

    // Marks the tile of `themeId`; its position among the container's
    // children, or -1 when there is no such tile.
    int SelectTheme(int themeId);
    void DeselectAll();
    // Connected to every tile: lets the screen that shows the tiles mark
    // the new current theme.
    void ReSelectedTheme(int themeId);
    void RemoveThemeItems();
    static bool CanSeePreviewModel();

    // Whether a finished thumbnail request brought an answer (logged if not).
    static bool Arrived(const WebRequest& request);
    // A thumbnail picture: the whole texture, pivot at its bottom centre.
    static SpritePtr Thumbnail(Bitmap pixels);

private:
    int pendingThumbnails_ = 0;
    int inFlight_ = 0;
};

} // namespace pagelift
