#pragma once

#include <glm/glm.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pagelift {

// Where the named items of an immediate-mode window were drawn in the last
// pass, in screen pixels, so that a test (or a tool) can press them the way
// a person would. Mark right after drawing the item.
class OverlayItems {
public:
    struct Rect {
        glm::vec2 min { 0.0f };
        glm::vec2 max { 0.0f };
        glm::vec2 Centre() const { return (min + max) * 0.5f; }
    };

    void Clear() { items_.clear(); }
    void Mark(std::string name);
    std::optional<Rect> Find(std::string_view name) const;
    std::optional<glm::vec2> Centre(std::string_view name) const;

    // A text box over a std::string, at most `maxChars` bytes long when
    // given; true when the text changed. A click selects all of it, so typed
    // text replaces the value.
    static bool InputText(const char* id, std::string& text, std::size_t maxChars = 0);

private:
    std::map<std::string, Rect, std::less<>> items_;
};

} // namespace pagelift
