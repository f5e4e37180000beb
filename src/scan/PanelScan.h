#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"
#include "src/scan/ScanUploader.h"

#include <string>

namespace pagelift {

class Button;
class Image;

// The scan scene's control panel. The scan button shows while the scene is
// ready; pressing it with a page tracked checks the token, freezes the live
// capture into `texture` at the end of the frame, encodes it as JPEG on a
// worker thread and queues it for the upload loop, whose URL goes to the
// room. Exit leads back to the menu, change on to the model scene.
class PanelScan : public Component {
public:
    static constexpr const char* TAG = "PanelScan";

    PanelScan();

    Ref<Button> btnScan;
    Ref<Image> backgroundImg;
    Ref<Image> sendButton;

    void OnClickScan();
    Routine C_GetTexture(std::string model);
    void OnClickExit();
    void PressChange();

    // The capture as last frozen; kept for the panel's lifetime.
    const TexturePtr& Texture() const { return texture; }
    const ScanUploader& Uploads() const { return uploader; }

protected:
    void Start() override;
    void Update() override;

private:
    ScanUploader uploader;
    TexturePtr texture;
};

} // namespace pagelift
