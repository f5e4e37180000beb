#include "src/shell/GameConfig.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace pagelift {

GameConfig GameConfigStatic::config;

namespace {

void ReadSwitch(const nlohmann::json& document, const char* key, int32_t& field)
{
    auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return;
    auto value = it->get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw nlohmann::json::out_of_range::create(406, std::string(key) + " does not fit 32 bits", &*it);
    field = static_cast<int32_t>(value);
}

} // namespace

GameConfig GameConfig::Parse(std::string_view text)
{
    nlohmann::json document = nlohmann::json::parse(text);
    if (!document.is_object())
        throw nlohmann::json::type_error::create(302, "the game configuration must be a JSON object", &document);
    GameConfig config;
    ReadSwitch(document, "preview_in_game", config.Config_PreviewInGame);
    ReadSwitch(document, "instruction_in_game", config.Config_InstructionInGame);
    return config;
}

} // namespace pagelift
