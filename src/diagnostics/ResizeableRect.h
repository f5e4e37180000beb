#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/diagnostics/OverlayItems.h"
#include "src/diagnostics/RectSize.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pagelift {

class EventSystem;
class EventTrigger;
class RectTransform;
struct PointerEventData;

// A live layout editor for one interface panel. The panel's layout
// (anchors, pivot, position, size, scale, rotation) lives in a layout file
// named after the panel and is applied when the panel is created. F12
// switches the app's realtime setting mode on (for every panel that carries
// an editor, shown or not): the file is re-read every tenth
// frame (so editing it by hand moves the panel), and a click on the panel
// opens a small window whose values OK writes to the file. The app's own
// controls take no input while such a window is open.
//
// The layout shipped with the app is read from the resources folder; what
// the editor writes goes to the data folder, which then takes precedence
// (the resources cannot be written on a phone). Attach it once the panel is
// laid out, in one line: panel->AddComponent<ResizeableRect>("Layout").
class ResizeableRect : public Component {
public:
    static constexpr std::string_view TAG = "ResizeableRect";
    static constexpr int RereadEveryFrames = 10;
    static constexpr float WindowSize = 280.0f;

    explicit ResizeableRect(std::string saveFolder = "Layout", bool autoRead = true);

    std::string SaveFolder;
    bool isAutoRead;
    std::shared_ptr<RectSize> rectSize = std::make_shared<RectSize>();
    // Where the edited layout is written.
    std::filesystem::path settingFile;
    Ref<RectTransform> thisPanel;
    bool Effect = false;
    bool flagClick = false;
    glm::vec2 currentPos { 0.0f };
    OverlayItems::Rect windowRect0;
    Ref<EventSystem> system;
    std::string AnchorMinX, AnchorMinY, AnchorMaxX, AnchorMaxY, PivotX, PivotY, SizeX, SizeY;
    std::string ScaleX, ScaleY, ScaleZ, RotationX, RotationY, RotationZ, PositionX, PositionY;

    void GetSetting();
    void ResetSize();
    void OverideSetting();
    void SetFirstValue(const RectSize& size);
    static bool CompareRectSize(const RectSize& a, const RectSize& b);
    static float ParseStringToFloat(std::string_view ss);
    void OnPointerClickDelegate(PointerEventData& data);

    std::filesystem::path ShippedFile() const;
    std::filesystem::path EditedFile() const;
    // The window's boxes by field name ("SizeX"), "OK" and "Cancel", as
    // drawn in the last pass.
    const OverlayItems& Items() const { return items_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetEffect(bool on);
    void Reread();
    void DrawWindow();
    void Ok();
    RectSize FromFields() const;
    void HoldInput(bool hold);

    OverlayItems items_;
    Ref<EventTrigger> trigger_;
    bool addedTrigger_ = false;
    bool holdsInput_ = false;
};

} // namespace pagelift
