#include "src/shell/GameConfig.h"

#include "src/plugin/RecordText.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pagelift {

GameConfig GameConfigStatic::config;

namespace {

using nlohmann::json;

std::optional<int32_t> InRange(long long number)
{
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(number);
}

// A switch as a hand-kept configuration file may hold it: a whole number,
// the same number as text ("1"), or true and false (1 and 0). Anything else
// is no switch value.
std::optional<int32_t> SwitchValue(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number()) {
        // Every 32-bit value is exact as a double; a fraction is no switch.
        const double number = value.get<double>();
        if (std::trunc(number) != number || std::abs(number) > 1e12)
            return std::nullopt;
        return InRange(static_cast<long long>(number));
    }
    if (value.is_string()) {
        if (const auto number = plugin::ParseInteger(value.get<std::string>()))
            return InRange(*number);
    }
    return std::nullopt;
}

} // namespace

plugin::Expected<GameConfig> GameConfig::Parse(std::string_view text)
{
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return plugin::Expected<GameConfig>::Failure("the game configuration is not a JSON object");
    GameConfig config;
    for (auto [key, field] : { std::pair { "preview_in_game", &config.Config_PreviewInGame },
             std::pair { "instruction_in_game", &config.Config_InstructionInGame } }) {
        const auto it = document.find(key);
        if (it == document.end() || it->is_null())
            continue;
        const std::optional<int32_t> value = SwitchValue(*it);
        if (!value)
            return plugin::Expected<GameConfig>::Failure(std::string(key) + " is not a switch value: " + it->dump());
        *field = *value;
    }
    return config;
}

} // namespace pagelift
