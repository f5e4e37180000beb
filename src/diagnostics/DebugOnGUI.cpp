/*
 * Collects log entries into a LogColumn while the console is open and draws the column with its
 * settings through ImGui. The log listener lives from OnEnable to OnDisable, Update toggles the
 * console, and OnGUI lays out and draws the column before the controls. The style is therefore
 * read before the controls can change it, and a new size, colour, alignment or wrapping shows in
 * the next pass.
 */
#include "src/diagnostics/DebugOnGUI.h"

#include "engine/core/Engine.h"
#include "engine/core/FromChars.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace pagelift {

DebugOnGUI* DebugOnGUI::Instance = nullptr;

namespace {

// In the same order as the names in colors, because selectedColor is the index into both.
constexpr glm::vec4 PresetColours[] = { { 1.0f, 1.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
// The size the column draws at for a box value of 0 or less, and its
// largest, so that no value the box accepts breaks the drawing.
constexpr float DefaultDrawnSize = 16.0f;
constexpr float LargestDrawnSize = 200.0f;

// Accepts one whole number with blanks around it and an optional plus sign: " +12 " gives 12,
// while "", "+" and "12a" give nothing.
std::optional<int> ReadWholeNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = FromChars(text.data(), text.data() + text.size(), value);
    // The end must be reached, or "12a" would pass as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "{0:0.##}": at most two decimals, no trailing zeros.
std::string TwoDecimals(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    std::string shown = text;
    // The decimal point stops the trimming, so "10.00" becomes "10." and then "10", not "1";
    // "0.50" becomes "0.5".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    // A tiny negative value such as -0.001 prints as "-0.00" and is trimmed to "-0", which is
    // shown as "0".
    return shown == "-0" ? "0" : shown;
}

ImU32 Packed(const glm::vec4& colour)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(colour.r, colour.g, colour.b, colour.a));
}

} // namespace

std::string DebugOnGUI::FormatEntry(const LogEntry& entry)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(entry.time);
    std::tm local {};
    localtime_r(&seconds, &local);
    // "HH:MM:SS" takes eight characters and the terminator, in local time.
    char time[16];
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    // No stack trace is taken for a line, so its part after the text is empty.
    return std::string("\n [") + time + "] : " + entry.text + "\n";
}

void DebugOnGUI::Awake()
{
    // A second copy destroys its whole GameObject, not just this component, and leaves Instance
    // pointing at the first.
    if (Instance && Instance != this) {
        GameObject::Destroy(&GetGameObject());
        return;
    }
    Instance = this;
}

void DebugOnGUI::OnDestroy()
{
    // A second copy being destroyed must not clear the pointer to the first.
    if (Instance == this)
        Instance = nullptr;
}

void DebugOnGUI::OnEnable()
{
    // The listener captures this, so it has to be removed in OnDisable before the object goes
    // away.
    listener_ = Log::AddListener(Engine::Current().Queue(), [this](const LogEntry& entry) { Collect(entry); });
}

void DebugOnGUI::OnDisable()
{
    Log::RemoveListener(listener_);
    listener_ = 0;
}

void DebugOnGUI::Update()
{
    if (!Input::Instance().GetKeyDown(Key::F11))
        return;
    column_.Clear();
    isOpenLog = !isOpenLog;
}

// Entries that arrive while the console is closed are dropped, so opening it shows only what is
// logged from then on.
void DebugOnGUI::Collect(const LogEntry& entry)
{
    if (isOpenLog)
        column_.Push(FormatEntry(entry));
}

// Turns the settings into values fit for drawing: a size of 0 draws at 16, 500 draws at 200, and
// 12 stays 12. fontSize_ itself keeps the typed number. The alignment names and the enum share one
// order, which the cast relies on.
LogColumn::Style DebugOnGUI::CurrentStyle() const
{
    LogColumn::Style style;
    style.fontSize = fontSize_ > 0 ? std::min(float(fontSize_), LargestDrawnSize) : DefaultDrawnSize;
    style.wordWrap = wordWrap;
    style.alignment = LogColumn::Alignment(std::clamp(selectedAlignment, 0, 2));
    style.colour = Packed(textColour_);
    return style;
}

void DebugOnGUI::OnGUI()
{
    // Cleared before the open check, so a closed console reports no controls.
    items_.Clear();
    if (!isOpenLog)
        return;
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& imguiStyle = ImGui::GetStyle();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::Begin("##DebugOnGUI", nullptr,
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
            | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground
            | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus);

    const float columnWidth = std::min(MaxColumnWidth, io.DisplaySize.x - 2.0f * imguiStyle.WindowPadding.x);
    // Room for the scrollbar is set aside even when none shows, so the wrap width does not change
    // when it appears. With a padding of 8 and a scrollbar of 14, a column of 500 leaves 470 for
    // text.
    const float textWidth = columnWidth - imguiStyle.ScrollbarSize - 2.0f * imguiStyle.WindowPadding.x;
    // Four rows are the font size, the colour presets and the two checkboxes. The advanced setting
    // swaps the presets for four sliders and the alignment row, which makes eight. A new control
    // row must be counted here.
    const int controlRows = isOpenAdvancedSetting ? 8 : 4;
    const float room = io.DisplaySize.y - float(controlRows) * ImGui::GetFrameHeightWithSpacing()
        - 4.0f * imguiStyle.WindowPadding.y;
    const LogColumn::Style style = CurrentStyle();
    // Has to come before Draw, with the same style and width, because Draw relies on the heights
    // measured here.
    const double height = column_.Layout(ImGui::GetFont(), style, textWidth);
    // At least one line high and otherwise no higher than the room above the controls: at size 16
    // with room for 600, a log of 1000 shows 600 and scrolls, and one of 100 with a padding of 8
    // takes 116.
    const float shown = std::max(style.fontSize, std::min(float(height) + 2.0f * imguiStyle.WindowPadding.y, room));
    ImGui::BeginChild("Log", ImVec2(columnWidth, shown), false, ImGuiWindowFlags_HorizontalScrollbar);
    column_.Draw(ImGui::GetFont(), style, textWidth);
    ImGui::EndChild();
    items_.Mark("Log");

    DrawFontSize();
    if (isOpenAdvancedSetting) {
        DrawColourSliders();
        selectedAlignment = DrawChoice("Alignment", alignments, selectedAlignment);
    } else {
        selectedColor = DrawChoice("Colour", colors, selectedColor);
    }
    ImGui::Checkbox("Word wrap", &wordWrap);
    items_.Mark("Word wrap");
    ImGui::Checkbox("Advanced setting", &isOpenAdvancedSetting);
    items_.Mark("Advanced setting");
    ImGui::End();
    // The colour follows the sliders only in the advanced setting, and the
    // chosen preset otherwise, in every pass.
    textColour_ = isOpenAdvancedSetting ? glm::vec4(rValue, gValue, bValue, aValue)
                                        : PresetColours[std::clamp(selectedColor, 0, 2)];
}

void DebugOnGUI::DrawFontSize()
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Font size: ");
    ImGui::SameLine(80.0f);
    ImGui::SetNextItemWidth(80.0f);
    // Nine characters allow at most 999999999, which still fits an int.
    OverlayItems::InputText("##FontSize", fontSizeText_, 9);
    items_.Mark("FontSize");
    // Whatever the box holds becomes the size in this same pass.
    if (const std::optional<int> size = ReadWholeNumber(fontSizeText_)) {
        fontSize_ = *size;
    } else {
        // An emptied box or one with other text falls back to 10, and the box's text is replaced
        // to match.
        fontSize_ = FallbackFontSize;
        fontSizeText_ = std::to_string(FallbackFontSize);
    }
}

void DebugOnGUI::DrawColourSliders()
{
    const std::pair<const char*, float*> channels[] = { { "R", &rValue }, { "G", &gValue }, { "B", &bValue },
        { "A", &aValue } };
    for (const auto& [name, value] : channels) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted((std::string(name) + ": " + TwoDecimals(*value)).c_str());
        ImGui::SameLine(50.0f);
        ImGui::SetNextItemWidth(200.0f);
        // The slider writes straight into the colour field. "##" hides its label and the empty
        // format hides its number, since the text on the left shows both.
        ImGui::SliderFloat((std::string("##") + name).c_str(), value, 0.0f, 1.0f, "");
        items_.Mark(name);
    }
}

template <std::size_t N>
int DebugOnGUI::DrawChoice(const char* id, const std::array<std::string_view, N>& choices, int selected)
{
    // The group's id keeps its buttons apart from equally named ones elsewhere in the window.
    ImGui::PushID(id);
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            ImGui::SameLine();
        const std::string label(choices[i]);
        // A click changes selected inside the loop, so buttons already drawn in this pass show the
        // new choice only in the next one.
        if (ImGui::RadioButton(label.c_str(), selected == int(i)))
            selected = int(i);
        items_.Mark(label);
    }
    ImGui::PopID();
    return selected;
}

} // namespace pagelift
