#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pagelift {

// A model's animation states, read from a small JSON asset:
//   {"defaultState": "idle",
//    "states": [{"name": "idle", "clip": "idle", "loop": true, "speed": 1.0},
//               {"name": "move", "clip": "move", "loop": true}]}
// Each state plays one of the model's clips by name.
class AnimatorController {
public:
    struct State {
        std::string name;
        std::string clip;
        bool loop = true;
        float speed = 1.0f;
    };

    // None (and a log line) when the text is not such a document.
    static std::shared_ptr<AnimatorController> Parse(std::span<const std::uint8_t> json, std::string name);
    // The JSON form, as the theme generator writes it.
    std::string ToJson() const;

    std::string name;
    std::string defaultState;
    std::vector<State> states;

    const State* FindState(std::string_view stateName) const;
};

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

} // namespace pagelift
