#pragma once

#include "src/server/ServerRecords.h"

#include <nlohmann/json.hpp>

namespace pagelift {

// Reading the server's records from JSON, each field from its own key.
// Unknown keys are ignored; an absent or null key keeps the field's default;
// a value of the wrong kind, or a number that is not whole or does not fit its
// field (a negative or huge "fileSize"), makes the whole read throw
// nlohmann::json::exception. These are nlohmann's hooks: the throw stays in
// the server module, whose ResponseDocuments turns it into a failed read.
// Kept out of ServerRecords.h so that only readers pay for nlohmann.
void from_json(const nlohmann::json& json, Package& package);
void from_json(const nlohmann::json& json, Version& version);
void from_json(const nlohmann::json& json, Dlc& dlc);
void from_json(const nlohmann::json& json, Theme& theme);
void from_json(const nlohmann::json& json, Device& device);
void from_json(const nlohmann::json& json, User& user);

} // namespace pagelift
