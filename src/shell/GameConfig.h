#pragma once

#include "src/plugin/Expected.h"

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
    // a missing or null key keeps its default. A switch may be a whole number,
    // that number as text ("1"), or true/false (1/0). Fails on text that is
    // not such an object, or on a switch that is none of these.
    static plugin::Expected<GameConfig> Parse(std::string_view text);
};

// The one configuration of the process, set by the start-up scene before any
// other scene opens.
struct GameConfigStatic {
    static GameConfig config;
};

} // namespace pagelift
