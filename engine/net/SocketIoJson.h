#pragma once

#include "engine/net/SocketIoValue.h"

#include <nlohmann/json.hpp>

namespace pagelift::SocketIoJson {

// Between the public argument type and nlohmann's tree; JSON binary values
// stand for bytes.
SocketIoValue ToValue(const nlohmann::ordered_json& json);
nlohmann::ordered_json FromValue(const SocketIoValue& value);

} // namespace pagelift::SocketIoJson
