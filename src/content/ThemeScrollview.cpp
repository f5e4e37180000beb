/*
 * Turns a list of themes into tiles and fills in their pictures in the background.
 * C_GenerateThemes starts one C_GetTextureFromUrl routine per tile and then waits on
 * pendingThumbnails_, which each of those routines lowers once when its picture has arrived or
 * failed. inFlight_ separately limits how many requests run together. Selection goes the other
 * way: a tile's event passes through ReSelectedTheme to the screen in charge, and SelectTheme
 * marks a tile.
 */
#include "src/content/ThemeScrollview.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/net/WebRequest.h"
#include "src/content/PanelSetting.h"
#include "src/content/SelectThemeController.h"
#include "src/shell/DebugUtils.h"
#include "src/shell/GameConfig.h"
#include "src/ui/LoadingModal.h"
#include "src/ui/ModalManager.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pagelift {

// Returns at once while the tiles are built by the started routine. A caller that must know when
// the thumbnails are finished has to await C_GenerateThemes itself.
void ThemeScrollview::GenerateThemesInAccount(std::vector<Theme> themes)
{
    StartRoutine(C_GenerateThemes(std::move(themes)));
}

Routine ThemeScrollview::C_GenerateThemes(std::vector<Theme> themes)
{
    themeItems.clear();
    pendingThumbnails_ = 0;
    inFlight_ = 0;
    // Without a template or container the theme list is emptied rather than the routine left
    // early: the loop then makes nothing, the wait has nothing to wait for, and the loading
    // dialogs are still closed at the end.
    if (!themeTemplate || !themeContainer) {
        DebugUtils::PrintLog(TAG, "C_GenerateThemes", "Missing references.", DebugUtils::LogType::Error);
        themes.clear();
    }
    for (const Theme& theme : themes) {
        ThemeItem* tile = themeTemplate(themeContainer.Get());
        tile->SetItemId(theme.themeId);
        tile->SetItemName(theme.name);
        // Removing this list's handler before adding it keeps one handler per tile, even if the
        // template hands back a tile that is already connected.
        tile->OnSelected.Remove(this);
        tile->OnSelected.Add(this, [this](int themeId) { ReSelectedTheme(themeId); });
        tile->Selectable(true);
        themeItems.push_back(tile);
        // Counted before the routine starts, so the count already includes this tile whenever its
        // routine comes to lower it.
        ++pendingThumbnails_;
        StartRoutine(C_GetTextureFromUrl(theme.thumbnailFileUrl, tile));
    }
    co_await Until([this] { return pendingThumbnails_ == 0; });
    ModalManager::RemoveAll<LoadingModal>(false);
}

namespace {

// A thumbnail's pixels, decoded on a worker and handed back to the main thread.
struct DecodedThumbnail {
    bool done = false;
    std::optional<Bitmap> pixels;
};

} // namespace

// No authorisation goes with a thumbnail: its address is the server's to
// choose and may be on another host. The picture is decoded off the main
// thread, so fifty of them do not hold up the frames.
Routine ThemeScrollview::C_GetTextureFromUrl(std::string urlPath, Ref<ThemeItem> tile)
{
    // With 20 themes, 8 routines pass here and 12 wait; each finished request lets another one
    // through. The address is taken by value because it is still needed after these waits, when
    // the caller's string may be gone.
    co_await Until([this] { return inFlight_ < MaxConcurrentThumbnails; });
    ++inFlight_;
    auto request = std::make_shared<WebRequest>(urlPath, "GET");
    request->SetTimeout(std::chrono::milliseconds(ThumbnailTimeoutMs));
    request->Send();
    auto fetched = [request] { return request->IsDone(); };
    co_await Until(fetched);
    // The slot is given back as soon as the request is done, whether it succeeded or not, so
    // decoding does not hold up the next download.
    --inFlight_;
    // Shared by this routine and the worker's job, so the result stays valid for whichever of the
    // two lasts longer.
    auto decoded = std::make_shared<DecodedThumbnail>();
    if (Arrived(*request)) {
        // The worker gets its own copy of the body and so never touches the request.
        std::vector<std::uint8_t> bytes(request->Body().begin(), request->Body().end());
        // The worker only decodes. The function it returns stores the result back on the main
        // thread, where this routine reads it, and sets done last, after the pixels are in place.
        Engine::Current().Queue().RunOnWorker([decoded, bytes = std::move(bytes)]() -> std::function<void()> {
            std::optional<Bitmap> pixels = ImageCodec::Decode(bytes);
            return [decoded, pixels = std::move(pixels)]() mutable {
                decoded->pixels = std::move(pixels);
                decoded->done = true;
            };
        });
        auto ready = [decoded] { return decoded->done; };
        co_await Until(ready);
    }
    // Reached after a failed fetch, a failed decoding and a success alike. A path that skipped it
    // would leave C_GenerateThemes waiting and the loading dialogs open.
    --pendingThumbnails_;
    // No pixels has two causes: with done false the fetch failed and Arrived has logged it; with
    // done true the bytes came but could not be decoded, which is logged here.
    if (!decoded->pixels) {
        if (decoded->done)
            DebugUtils::PrintLog(TAG, "C_GetTextureFromUrl", "thumbnail " + urlPath + " is not a picture", DebugUtils::LogType::Warning);
        co_return;
    }
    SpritePtr picture = Thumbnail(std::move(*decoded->pixels));
    // Taken before the picture is moved into the tile below.
    tempTexture = picture->texture;
    // The tile is tested here because it may have been destroyed during the waits above.
    if (tile)
        tile->SetThumbnail(std::move(picture));
}

bool ThemeScrollview::Arrived(const WebRequest& request)
{
    // An HTTP error status counts as a failure too, so the body of an error page is not handed to
    // the decoder.
    if (!request.IsNetworkError() && !request.IsHttpError())
        return true;
    DebugUtils::PrintLog(TAG, "C_GetTextureFromUrl", "thumbnail " + request.Url() + " not fetched: " + request.Error(),
        DebugUtils::LogType::Warning);
    return false;
}

SpritePtr ThemeScrollview::Thumbnail(Bitmap pixels)
{
    auto texture = std::make_shared<Texture>(std::move(pixels));
    SpritePtr sprite = Sprite::Create(std::move(texture), "thumbnail");
    sprite->pivot = { 0.5f, 0.0f };
    sprite->pixelsPerUnit = 100.0f;
    return sprite;
}

// The tile is looked up before anything is deselected, so an unknown id leaves the present mark
// alone. The first tile with the id wins. The result is the place among the container's children,
// which need not equal the index in themeItems.
int ThemeScrollview::SelectTheme(int themeId)
{
    ThemeItem* found = nullptr;
    for (const Ref<ThemeItem>& tile : themeItems) {
        if (tile && tile->ThemeId == themeId) {
            found = tile.Get();
            break;
        }
    }
    if (!found)
        return -1;
    DeselectAll();
    found->SetSelected(true);
    return static_cast<int>(found->GetGameObject().SiblingIndex());
}

void ThemeScrollview::DeselectAll()
{
    for (const Ref<ThemeItem>& tile : themeItems) {
        if (tile)
            tile->SetSelected(false);
    }
}

// The tile event reaches the settings panel when one is shown; in the theme
// selection scene its controller re-marks the tiles instead, so the tick
// moves to the new theme there too.
void ThemeScrollview::ReSelectedTheme(int themeId)
{
    if (PanelSetting* panel = PanelSetting::Shown())
        panel->ChangeTheme(themeId);
    else if (SelectThemeController* controller = SelectThemeController::Instance())
        controller->ChangeTheme(themeId);
}

// Goes by the container's children and leaves themeItems as it is until the next C_GenerateThemes
// clears it; this is why the loops over themeItems test each reference first.
void ThemeScrollview::RemoveThemeItems()
{
    if (!themeContainer)
        return;
    for (std::size_t i = 0; i < themeContainer->ChildCount(); ++i)
        GameObject::Destroy(themeContainer->Child(i));
}

// Only the value 1 turns the preview on; any other number counts as off.
bool ThemeScrollview::CanSeePreviewModel()
{
    return GameConfigStatic::config.Config_PreviewInGame == 1;
}

} // namespace pagelift
