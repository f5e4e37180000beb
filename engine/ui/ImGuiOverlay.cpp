/*
 * Runs one Dear ImGui frame per call to Frame: the input goes into ImGuiIO, NewFrame opens the
 * frame, the caller's code issues its widgets, and the triangles from Render are copied into a
 * DrawList. The constructor prepares the font texture beforehand and stores its pointer as ImGui's
 * texture id; draw commands carry that id back, and Convert reads it as a Texture again. Between
 * frames, Covers reads the window list the last one left behind.
 */
#include "engine/ui/ImGuiOverlay.h"

#include "engine/core/Log.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Font.h"
#include "engine/platform/Input.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>

namespace pagelift {

struct ImGuiOverlay::Context {
    ImGuiContext* imgui = nullptr;
};

ImGuiOverlay::ImGuiOverlay()
    : context_(std::make_unique<Context>())
{
    IMGUI_CHECKVERSION();
    context_->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from reading or writing its settings file, so window positions last only for the
    // run.
    io.IniFilename = nullptr;
    io.BackendRendererName = "pagelift";
    // Lets ImGui put more vertices in one list than 16-bit indices can reach, by giving commands a
    // vertex offset. Convert has to add that offset back.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const std::filesystem::path fontPath = Font::DefaultFontPath();
    if (std::filesystem::exists(fontPath))
        io.Fonts->AddFontFromFileTTF(fontPath.c_str(), 16.0f, nullptr, io.Fonts->GetGlyphRangesVietnamese());
    else
        Log::Warning("ImGuiOverlay", "no " + fontPath.string() + ": using ImGui's own font");
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // This builds the atlas, so the font has to be added before it. The pixels stay ImGui's, and
    // the bitmap is made from a copy.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    fontAtlas_ = std::make_shared<Texture>(
        Bitmap(width, height, std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * height * 4)));
    fontAtlas_->name = "imgui font";
    // The id is a bare pointer, and fontAtlas_ keeps the texture behind it alive.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontAtlas_.get()));
    // The keys ImGui's widgets use, by our key numbers.
    const std::pair<ImGuiKey, Key> keys[] = {
        {ImGuiKey_Tab, Key::Tab}, {ImGuiKey_LeftArrow, Key::Left}, {ImGuiKey_RightArrow, Key::Right},
        {ImGuiKey_UpArrow, Key::Up}, {ImGuiKey_DownArrow, Key::Down}, {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End}, {ImGuiKey_Delete, Key::Delete}, {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space}, {ImGuiKey_Enter, Key::Enter}, {ImGuiKey_Escape, Key::Escape},
    };
    // FeedInput fills KeysDown by our key numbers, and KeyMap tells ImGui which entry stands for
    // which of its keys.
    for (const auto& [imguiKey, key] : keys)
        io.KeyMap[imguiKey] = int(key);
}

ImGuiOverlay::~ImGuiOverlay()
{
    ImGui::DestroyContext(context_->imgui);
}

bool ImGuiOverlay::Covers(glm::vec2 point) const
{
    for (const ImGuiWindow* window : context_->imgui->Windows) {
        if (!window->Active || window->Hidden)
            continue;
        const ImVec2 min = window->Pos, max = ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
        // The right and bottom edges are outside, so two windows that touch do not both claim the
        // shared edge.
        if (point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y)
            return true;
    }
    return false;
}

void ImGuiOverlay::FeedInput(const Input& input, glm::vec2 screenSize, float deltaTime)
{
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screenSize.x, screenSize.y);
    // ImGui needs a time step above zero, so a delta of 0 is passed as 1/60 s.
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    // ImGui samples the button once a frame: a press and release within one
    // frame shows as down now and up the next, so no click is lost.
    bool down = io.MouseDown[0] && !releasePending_;
    releasePending_ = false;
    for (const PointerEvent& event : input.PointerEvents()) {
        // ImGui has one mouse here, so pointers numbered above 1 are left out rather than pull its
        // position about.
        if (event.pointer > 1)
            continue;
        io.MousePos = ImVec2(event.position.x, event.position.y);
        if (event.type == PointerEvent::Type::Down) {
            down = true;
        } else if (event.type == PointerEvent::Type::Up) {
            // MouseDown still holds last frame's state at this point. If it was up, the press came
            // within this frame, so down stays true and the release waits: a quick tap reads true
            // in this call and false in the next.
            if (down && !io.MouseDown[0])
                releasePending_ = true;
            else
                down = false;
        }
    }
    io.MouseDown[0] = down;
    // GetKeyDown catches a key that went down this frame but is no longer held.
    for (int key = 0; key < int(Key::Count); ++key)
        io.KeysDown[key] = input.GetKey(Key(key)) || input.GetKeyDown(Key(key));
    if (!input.Text().empty())
        io.AddInputCharactersUTF8(input.Text().c_str());
}

void ImGuiOverlay::Frame(const Input& input, glm::vec2 screenSize, float deltaTime,
    const std::function<void()>& draw, DrawList& out)
{
    // The current context is global to ImGui, and FeedInput reaches its IO through it, so it is
    // set before anything else.
    ImGui::SetCurrentContext(context_->imgui);
    FeedInput(input, screenSize, deltaTime);
    ImGui::NewFrame();
    if (draw)
        draw();
    ImGui::Render();
    Convert(out);
}

void ImGuiOverlay::Convert(DrawList& out) const
{
    // Valid only from Render to the next NewFrame, which is why Frame converts straight after
    // rendering.
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return;
    std::vector<DrawList::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        vertices.resize(std::size_t(list->VtxBuffer.Size));
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            // Red is in the lowest byte: 0xFF0000FF becomes {255, 0, 0, 255}, opaque red.
            vertices[std::size_t(i)] = {{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y},
                {std::uint8_t(v.col), std::uint8_t(v.col >> 8), std::uint8_t(v.col >> 16), std::uint8_t(v.col >> 24)}};
        }
        const std::uint32_t base = out.AddVertices(vertices.data(), vertices.size());
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback || command.ElemCount == 0)
                continue;
            indices.resize(command.ElemCount);
            for (unsigned i = 0; i < command.ElemCount; ++i)
                indices[i] = list->IdxBuffer[int(command.IdxOffset + i)];
            const ImVec4& c = command.ClipRect;
            // Indices count from the command's own vertex offset within its list: with base 200
            // and VtxOffset 0, index 3 is vertex 203. Subtracting DisplayPos makes the clip
            // rectangle relative to the display's corner.
            out.AddIndices(base + command.VtxOffset, indices.data(), indices.size(),
                static_cast<const Texture*>(command.TextureId),
                {c.x - data->DisplayPos.x, c.y - data->DisplayPos.y, c.z - data->DisplayPos.x, c.w - data->DisplayPos.y});
        }
    }
}

} // namespace pagelift
