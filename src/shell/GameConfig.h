#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pagelift {

// The feature switches the server hands the app at start; a switch is on
// only when its value is 1.
struct GameConfig {
    int32_t Config_PreviewInGame = -1;      // "preview_in_game"
    int32_t Config_InstructionInGame = -1;  // "instruction_in_game"

    // Reads a JSON object holding the two keys; unknown keys are ignored and
    // a missing key keeps its default. Throws on text that is not such an object.
    static GameConfig Parse(std::string_view text);
};

// The one configuration of the process, set by the start-up scene before any
// other scene opens.
struct GameConfigStatic {
    static GameConfig config;
};

} // namespace pagelift
