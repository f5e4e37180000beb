/*
 * Remembers where named controls were drawn, so that their rectangles can be looked up later, and
 * lets an ImGui text box edit a std::string.
 */
#include "src/diagnostics/OverlayItems.h"

#include <imgui.h>

#include <vector>

namespace pagelift {

// Call it directly after the control, because it reads the rectangle of ImGui's last item. Marking
// a name again replaces its earlier rectangle.
void OverlayItems::Mark(std::string name)
{
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    items_[std::move(name)] = Rect { { min.x, min.y }, { max.x, max.y } };
}

std::optional<OverlayItems::Rect> OverlayItems::Find(std::string_view name) const
{
    const auto found = items_.find(name);
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

std::optional<glm::vec2> OverlayItems::Centre(std::string_view name) const
{
    const std::optional<Rect> rect = Find(name);
    if (!rect)
        return std::nullopt;
    return rect->Centre();
}

bool OverlayItems::InputText(const char* id, std::string& text, std::size_t maxChars)
{
    // ImGui edits a character buffer: give it room for the longest text and
    // take the result back.
    const std::size_t room = maxChars ? maxChars : text.size() + 64;
    // The extra byte is for the terminator: nine characters need ten.
    std::vector<char> buffer(std::max(room, text.size()) + 1, '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    // Without an edit in this pass the string is left untouched.
    if (!ImGui::InputText(id, buffer.data(), room + 1, ImGuiInputTextFlags_AutoSelectAll))
        return false;
    text = buffer.data();
    return true;
}

} // namespace pagelift
