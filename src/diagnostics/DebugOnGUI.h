#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "src/diagnostics/LogColumn.h"
#include "src/diagnostics/OverlayItems.h"

#include <glm/glm.hpp>

#include <array>
#include <string>
#include <string_view>

namespace pagelift {

// The on-screen log console for operators with a keyboard. F11 opens and
// closes it, emptying it each time; while open it collects every log line
// (newest first) and draws it in a column at the screen's top-left with a
// few display settings beneath: font size, colour presets or colour sliders
// and alignment, word wrap. One lives in the persistent set; a second copy
// removes itself.
class DebugOnGUI : public Component {
public:
    static constexpr std::string_view TAG = "DebugOnGUI";
    static constexpr float MaxColumnWidth = 500.0f;
    static constexpr int FallbackFontSize = 10;

    static DebugOnGUI* Instance;

    bool isOpenLog = false;
    float rValue = 1.0f, gValue = 1.0f, bValue = 1.0f, aValue = 1.0f;
    bool isOpenAdvancedSetting = false;
    bool wordWrap = true;
    const std::array<std::string_view, 3> alignments { "Upper left", "Upper center", "Upper right" };
    int selectedAlignment = 0;
    const std::array<std::string_view, 3> colors { "White", "Red", "Black" };
    int selectedColor = 0;

    int FontSize() const { return fontSize_; }
    // The text colour of the last drawing pass.
    glm::vec4 TextColour() const { return textColour_; }
    const LogColumn& Column() const { return column_; }
    // Where the console's controls were drawn in its last pass: "FontSize",
    // the colour presets and alignments by their text, "Word wrap",
    // "Advanced setting".
    const OverlayItems& Items() const { return items_; }

    // One collected entry as the console shows it, before its separator.
    static std::string FormatEntry(const LogEntry& entry);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnGUI() override;

private:
    void Collect(const LogEntry& entry);
    void DrawFontSize();
    void DrawColourSliders();
    template <std::size_t N>
    int DrawChoice(const char* id, const std::array<std::string_view, N>& choices, int selected);
    LogColumn::Style CurrentStyle() const;

    LogColumn column_;
    OverlayItems items_;
    int listener_ = 0;
    int fontSize_ = 16;
    std::string fontSizeText_ = "16";
    glm::vec4 textColour_ { 1.0f };
};

} // namespace pagelift
