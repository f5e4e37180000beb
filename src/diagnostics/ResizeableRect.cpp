/*
 * Keeps one panel's RectTransform in step with a layout record and, in the app-wide F12 mode, lets
 * a click on the panel open an ImGui window that edits it. With auto-read on, Awake loads and
 * applies the record and Start applies it again; Update then follows the mode and re-reads the
 * file at intervals. A click copies the record into text boxes, OnGUI draws them, and OK writes
 * them to the file only, so an edit reaches the panel through Reread. The editors share a list,
 * the mode and a flag about the event system, which HoldInput and OnDestroy keep consistent.
 */
#include "src/diagnostics/ResizeableRect.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "src/plugin/RecordCodec.h"
#include "src/plugin/RecordText.h"
#include "src/plugin/XmlExtention.h"
#include "src/plugin/XmlRecordDocument.h"
#include "src/shell/AppResources.h"
#include "src/shell/DebugUtils.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace pagelift {

namespace {

using Editor = ResizeableRect;

// One box of the editing window and the layout value it holds.
struct Binding {
    const char* name;
    std::string Editor::*box;
    // Returns a reference into the record passed in, so one entry serves both to read a value in
    // SetFirstValue and to write it in FromFields.
    float& (*value)(RectSize&);
};

// Rows picks boxes from this table by index, so reordering or inserting entries means adjusting
// its first values. A layout value without an entry would be saved by OK as its RectSize default.
const Binding Bindings[] = {
    { "AnchorMinX", &Editor::AnchorMinX, [](RectSize& s) -> float& { return s.AnchorMin.x; } },
    { "AnchorMinY", &Editor::AnchorMinY, [](RectSize& s) -> float& { return s.AnchorMin.y; } },
    { "AnchorMaxX", &Editor::AnchorMaxX, [](RectSize& s) -> float& { return s.AnchorMax.x; } },
    { "AnchorMaxY", &Editor::AnchorMaxY, [](RectSize& s) -> float& { return s.AnchorMax.y; } },
    { "PivotX", &Editor::PivotX, [](RectSize& s) -> float& { return s.Pivot.x; } },
    { "PivotY", &Editor::PivotY, [](RectSize& s) -> float& { return s.Pivot.y; } },
    { "SizeX", &Editor::SizeX, [](RectSize& s) -> float& { return s.Size.x; } },
    { "SizeY", &Editor::SizeY, [](RectSize& s) -> float& { return s.Size.y; } },
    { "ScaleX", &Editor::ScaleX, [](RectSize& s) -> float& { return s.Scale.x; } },
    { "ScaleY", &Editor::ScaleY, [](RectSize& s) -> float& { return s.Scale.y; } },
    { "ScaleZ", &Editor::ScaleZ, [](RectSize& s) -> float& { return s.Scale.z; } },
    { "RotationX", &Editor::RotationX, [](RectSize& s) -> float& { return s.Rotation.x; } },
    { "RotationY", &Editor::RotationY, [](RectSize& s) -> float& { return s.Rotation.y; } },
    { "RotationZ", &Editor::RotationZ, [](RectSize& s) -> float& { return s.Rotation.z; } },
    { "PositionX", &Editor::PositionX, [](RectSize& s) -> float& { return s.Position.x; } },
    { "PositionY", &Editor::PositionY, [](RectSize& s) -> float& { return s.Position.y; } },
};

// The window's rows: a label and the boxes that follow it in Bindings.
struct Row {
    const char* label;
    float y;
    // Index in Bindings of the row's first box: Scale has first 8 and count 3, which gives entries
    // 8 to 10, ScaleX to ScaleZ.
    int first;
    // At most 3, the number of positions in BoxX.
    int count;
};

constexpr Row Rows[] = {
    { "AnchorMin:", 20.0f, 0, 2 }, { "AnchorMax:", 50.0f, 2, 2 }, { "Pivot:", 80.0f, 4, 2 },
    { "Size:", 110.0f, 6, 2 }, { "Scale:", 140.0f, 8, 3 }, { "Rotation:", 170.0f, 11, 3 },
    { "Position:", 200.0f, 14, 2 },
};
constexpr float BoxX[] = { 90.0f, 150.0f, 210.0f };

// Every live editor, so that the event system stays off while any editor's
// window is open.
std::vector<Editor*>& LiveEditors()
{
    // The pointers own nothing: Awake adds an editor and OnDestroy must take it out, or HoldInput
    // would read a destroyed one.
    static std::vector<Editor*> editors;
    return editors;
}

// Whether the editors turned the event system off (it is turned back on
// only then).
bool& SystemTurnedOff()
{
    static bool turnedOff = false;
    return turnedOff;
}

// The realtime setting mode is the app's, not a panel's: F12 flips it once
// a frame, and every editor follows it, also one whose panel was hidden at
// the time or created since.
struct RealtimeMode {
    bool on = false;
    long flippedInFrame = -1;
};

RealtimeMode& Mode()
{
    static RealtimeMode mode;
    return mode;
}

bool Near(glm::vec3 a, glm::vec3 b)
{
    const glm::vec3 d = a - b;
    // Compares squared lengths, so the limit is a distance of about 0.00001: a difference of
    // 0.000005 gives 2.5e-11 and is near, 0.00002 gives 4e-10 and is not.
    return glm::dot(d, d) < 9.99999944e-11f;
}

glm::vec2 Of(const plugin::data::Vector2& v) { return { v.x, v.y }; }
glm::vec3 Of(const plugin::data::Vector3& v) { return { v.x, v.y, v.z }; }

// The layout in a file, or none when it cannot be read; says nothing, for
// the periodic re-read, which keeps the last layout on any failure.
std::optional<RectSize> ReadQuietly(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto root = plugin::XmlRecordDocument::Read(bytes, RectSize::RecordName);
    RectSize size;
    if (!root || !plugin::codec::FromNode(root.Value(), size))
        return std::nullopt;
    return size;
}

} // namespace

ResizeableRect::ResizeableRect(std::string saveFolder, bool autoRead)
    : SaveFolder(std::move(saveFolder))
    , isAutoRead(autoRead)
{
}

std::filesystem::path ResizeableRect::ShippedFile() const
{
    return AppResources::Path(SaveFolder) / (GetGameObject().Name() + ".xml");
}

std::filesystem::path ResizeableRect::EditedFile() const
{
    return Application::PersistentDataPath() / SaveFolder / (GetGameObject().Name() + ".xml");
}

void ResizeableRect::Awake()
{
    system = EventSystem::Current();
    // Without an event system the editor stays inert: it does not join LiveEditors, and Start,
    // Update and OnGUI all test system first.
    if (!system) {
        DebugUtils::PrintLog(TAG, "Awake", "NULL EVENT SYSTEM", DebugUtils::LogType::Error);
        return;
    }
    thisPanel = GetGameObject().GetComponent<RectTransform>();
    // The path is fixed here, while Reread builds it again from the object's name, so the name
    // must stay the same for both to mean one file.
    settingFile = EditedFile();
    if (isAutoRead)
        GetSetting();
    LiveEditors().push_back(this);
}

void ResizeableRect::Start()
{
    // Applies the record a second time, over whatever changed the panel's transform since Awake.
    if (system && isAutoRead)
        ResetSize();
}

void ResizeableRect::OnDisable()
{
    // flagClick is kept, so if the mode is still on, the window returns and takes the hold again
    // at the next OnGUI.
    HoldInput(false);
}

void ResizeableRect::OnDestroy()
{
    // Has to run before the reset below: with SystemTurnedOff already false, HoldInput would leave
    // the event system off.
    HoldInput(false);
    std::erase(LiveEditors(), this);
    // The shared state outlives the editors, so the last one resets it and editors created later
    // start with the mode off.
    if (LiveEditors().empty()) {
        SystemTurnedOff() = false;
        Mode() = RealtimeMode {};
    }
}

void ResizeableRect::GetSetting()
{
    if (std::filesystem::exists(settingFile)) {
        rectSize = plugin::XmlExtention::Read<RectSize>(settingFile);
    } else if (std::filesystem::exists(ShippedFile())) {
        rectSize = plugin::XmlExtention::Read<RectSize>(ShippedFile());
    } else {
        // A new file holds the panel as designed, not the record's defaults.
        rectSize = plugin::XmlExtention::Read<RectSize>(settingFile);
        // Copies the panel into the record first, so the ResetSize that follows puts the panel's
        // own values back.
        OverideSetting();
    }
    ResetSize();
}

void ResizeableRect::ResetSize()
{
    RectTransform* panel = thisPanel.Get();
    if (!panel)
        return;
    panel->anchorMin = Of(rectSize->AnchorMin);
    panel->anchorMax = Of(rectSize->AnchorMax);
    panel->pivot = Of(rectSize->Pivot);
    panel->anchoredPosition = Of(rectSize->Position);
    panel->sizeDelta = Of(rectSize->Size);
    panel->SetLocalScale(Of(rectSize->Scale));
    panel->SetLocalEulerAngles(Of(rectSize->Rotation));
}

void ResizeableRect::OverideSetting()
{
    RectTransform* panel = thisPanel.Get();
    if (!panel)
        return;
    rectSize->AnchorMin = plugin::data::Vector2(panel->anchorMin);
    rectSize->AnchorMax = plugin::data::Vector2(panel->anchorMax);
    rectSize->Pivot = plugin::data::Vector2(panel->pivot);
    rectSize->Position = plugin::data::Vector2(panel->anchoredPosition);
    rectSize->Size = plugin::data::Vector2(panel->sizeDelta);
    rectSize->Scale = plugin::data::Vector3(panel->LocalScale());
    // Adding 0 turns -0 into 0, which reads better in the file and the boxes.
    rectSize->Rotation = plugin::data::Vector3(panel->LocalEulerAngles() + glm::vec3(0.0f));
    if (const plugin::Status written = plugin::XmlExtention::Write(*rectSize, settingFile); !written)
        DebugUtils::PrintLog(TAG, "OverideSetting", written.Message(), DebugUtils::LogType::Error);
}

void ResizeableRect::SetFirstValue(const RectSize& size)
{
    // The accessors in Bindings take a non-const record, hence the copy.
    RectSize copy = size;
    for (const Binding& binding : Bindings)
        this->*binding.box = plugin::FormatFloat(binding.value(copy) + 0.0f);
}

RectSize ResizeableRect::FromFields() const
{
    // Text that cannot be read as a finite number becomes 0, so a mistyped SizeX is saved as 0 and
    // does not keep its former value.
    RectSize size;
    for (const Binding& binding : Bindings)
        binding.value(size) = ParseStringToFloat(this->*binding.box);
    return size;
}

bool ResizeableRect::CompareRectSize(const RectSize& a, const RectSize& b)
{
    // One tolerance serves pixels, degrees and scale factors alike. Angles are compared as plain
    // numbers, so 0 and 360 degrees count as different.
    const auto flat = [](const plugin::data::Vector2& v) { return glm::vec3(v.x, v.y, 0.0f); };
    return Near(flat(a.AnchorMin), flat(b.AnchorMin)) && Near(flat(a.AnchorMax), flat(b.AnchorMax))
        && Near(flat(a.Pivot), flat(b.Pivot)) && Near(flat(a.Position), flat(b.Position))
        && Near(flat(a.Size), flat(b.Size)) && Near(Of(a.Scale), Of(b.Scale)) && Near(Of(a.Rotation), Of(b.Rotation));
}

float ResizeableRect::ParseStringToFloat(std::string_view ss)
{
    // Not-a-number and infinities count as unreadable: no layout can use them.
    const std::optional<float> value = plugin::ParseFloat(ss);
    return value && std::isfinite(*value) ? *value : 0.0f;
}

void ResizeableRect::OnPointerClickDelegate(PointerEventData& data)
{
    flagClick = true;
    // The window opens where the panel was clicked; a drag moves it.
    currentPos = data.position;
    SetFirstValue(*rectSize);
}

void ResizeableRect::SetEffect(bool on)
{
    Effect = on;
    // With the button off, a click on the panel opens the editor without also pressing the button.
    if (auto* button = GetGameObject().GetComponent<Button>())
        button->SetEnabled(!on);
    if (on) {
        if (!trigger_) {
            trigger_ = GetGameObject().GetComponent<EventTrigger>();
            // Remembers whether the trigger is the editor's own, so that switching off destroys
            // only that one and leaves a trigger the panel already had.
            addedTrigger_ = !trigger_;
            if (addedTrigger_)
                trigger_ = GetGameObject().AddComponent<EventTrigger>();
            trigger_->onPointerClick.Add(this, [this](PointerEventData& data) { OnPointerClickDelegate(data); });
        }
        return;
    }
    if (EventTrigger* trigger = trigger_.Get()) {
        trigger->onPointerClick.Remove(this);
        if (addedTrigger_)
            GameObject::Destroy(trigger);
    }
    trigger_ = nullptr;
    addedTrigger_ = false;
    // Closes the window; the next OnGUI then sees it closed and gives up the input hold.
    flagClick = false;
}

void ResizeableRect::Update()
{
    if (!system)
        return;
    const long frame = Engine::Current().FrameCount();
    RealtimeMode& mode = Mode();
    // GetKeyDown holds for every editor updated in the frame. With two editors in frame 120, the
    // first flips the mode and stores 120, and the second skips; without the check the two flips
    // would cancel out.
    if (Input::Instance().GetKeyDown(Key::F12) && mode.flippedInFrame != frame) {
        mode.on = !mode.on;
        mode.flippedInFrame = frame;
        DebugUtils::PrintLog(TAG, "Update", std::string("Realtime setting mode ==> ") + (mode.on ? "True" : "False"));
    }
    if (Effect != mode.on)
        SetEffect(mode.on);
    if (Effect && frame % RereadEveryFrames == 0)
        Reread();
}

void ResizeableRect::Reread()
{
    const std::filesystem::path edited = EditedFile();
    // Chosen anew at each read, so the first file that OK writes takes over from the shipped one.
    const std::filesystem::path source = std::filesystem::exists(edited) ? edited : ShippedFile();
    const std::optional<RectSize> read = ReadQuietly(source);
    // Stopping on an unchanged layout also protects the boxes: going on would overwrite half-typed
    // text at each re-read.
    if (!read || CompareRectSize(*read, *rectSize))
        return;
    rectSize = std::make_shared<RectSize>(*read);
    ResetSize();
    SetFirstValue(*rectSize);
}

void ResizeableRect::HoldInput(bool hold)
{
    // OnGUI calls this on each pass, so only a change of state goes further.
    if (hold == holdsInput_)
        return;
    // Set before the search below, which goes through this editor too and must find it released.
    holdsInput_ = hold;
    EventSystem* events = system.Get();
    if (!events)
        return;
    if (hold) {
        // If something else had already disabled the event system, the flag stays false and the
        // release leaves the system off.
        if (events->Enabled()) {
            events->SetEnabled(false);
            SystemTurnedOff() = true;
        }
        return;
    }
    // With windows A and B open, closing A finds B still holding and changes nothing; closing B
    // then turns the system on again.
    const bool othersHold = std::any_of(LiveEditors().begin(), LiveEditors().end(), [](const Editor* e) { return e->holdsInput_; });
    if (!othersHold && SystemTurnedOff()) {
        events->SetEnabled(true);
        SystemTurnedOff() = false;
    }
}

void ResizeableRect::OnGUI()
{
    // Clearing before any return means that a closed window leaves no items to be found.
    items_.Clear();
    if (!system)
        return;
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        currentPos = { ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y };
    const bool open = Effect && flagClick;
    HoldInput(open);
    if (open)
        DrawWindow();
}

void ResizeableRect::DrawWindow()
{
    // ImGui takes the window's identity from "###" onwards and shows only the text before it, so
    // panels with equal names still get separate windows.
    const std::string title = GetGameObject().Name() + "###ResizeableRect" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    // The position is set on each pass from currentPos, which OnGUI updates during a drag; ImGui's
    // own moving is therefore switched off below.
    ImGui::SetNextWindowPos(ImVec2(currentPos.x, currentPos.y));
    ImGui::SetNextWindowSize(ImVec2(WindowSize, WindowSize));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.22f, 0.62f, 0.96f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, 2.0f));
    ImGui::Begin(title.c_str(), nullptr,
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse
            | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
    const ImVec2 pos = ImGui::GetWindowPos();
    windowRect0 = { { pos.x, pos.y }, { pos.x + WindowSize, pos.y + WindowSize } };
    for (const Row& row : Rows) {
        ImGui::SetCursorPos(ImVec2(10.0f, row.y));
        ImGui::TextUnformatted(row.label);
        for (int i = 0; i < row.count; ++i) {
            const Binding& binding = Bindings[row.first + i];
            ImGui::SetCursorPos(ImVec2(BoxX[i], row.y));
            ImGui::SetNextItemWidth(50.0f);
            // The "##" prefix hides the label but still gives each box an ID of its own.
            OverlayItems::InputText((std::string("##") + binding.name).c_str(), this->*binding.box);
            items_.Mark(binding.name);
        }
    }
    ImGui::SetCursorPos(ImVec2(80.0f, 230.0f));
    // OK leaves flagClick set, so the window stays open for further changes.
    if (ImGui::Button("OK", ImVec2(60.0f, 30.0f)))
        Ok();
    items_.Mark("OK");
    ImGui::SetCursorPos(ImVec2(150.0f, 230.0f));
    // Only the flag changes here: this pass still draws to the end, and the next one no longer
    // opens the window.
    if (ImGui::Button("Cancel", ImVec2(60.0f, 30.0f)))
        flagClick = false;
    items_.Mark("Cancel");
    // ImGui requires End after each Begin, whatever Begin returned, and a pop for each style push.
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void ResizeableRect::Ok()
{
    // The panel moves when the periodic re-read finds the new file.
    if (const plugin::Status written = plugin::XmlExtention::Write(FromFields(), settingFile); !written)
        DebugUtils::PrintLog(TAG, "Ok", written.Message(), DebugUtils::LogType::Error);
}

} // namespace pagelift
