/*
 * Converts argument values to nlohmann's ordered JSON tree and back by walking them recursively,
 * one call for each nested item. Bytes travel as binary nodes, and object members keep their order
 * in both directions. The two functions share no state.
 */
#include "engine/net/SocketIoJson.h"

namespace pagelift::SocketIoJson {

using json = nlohmann::ordered_json;

SocketIoValue ToValue(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        auto number = value.get<std::uint64_t>();
        // nlohmann's parser stores non-negative integers as unsigned, so an ordinary 5 arrives
        // here too. 9223372036854775807 still fits the signed integer; 9223372036854775808 becomes
        // floating point, which may round large values but doesn't wrap them to negative ones.
        if (number <= static_cast<std::uint64_t>(INT64_MAX))
            return static_cast<std::int64_t>(number);
        return static_cast<double>(number);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return SocketIoValue::Bytes(std::string(bytes.begin(), bytes.end()));
    }
    case json::value_t::array: {
        SocketIoValue::Array items;
        items.reserve(value.size());
        for (const auto& item : value)
            items.push_back(ToValue(item));
        return items;
    }
    case json::value_t::object: {
        SocketIoValue::Object members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            members.emplace_back(it.key(), ToValue(it.value()));
        return members;
    }
    // JSON null ends up here and gives the default value, which is null.
    default:
        return {};
    }
}

json FromValue(const SocketIoValue& value)
{
    switch (value.GetKind()) {
    case SocketIoValue::Kind::Null:
        return nullptr;
    case SocketIoValue::Kind::Bool:
        return value.AsBool();
    case SocketIoValue::Kind::Integer:
        return value.AsInteger();
    case SocketIoValue::Kind::Number:
        return value.AsNumber();
    case SocketIoValue::Kind::String:
        return value.AsString();
    case SocketIoValue::Kind::Bytes: {
        const std::string& bytes = value.AsString();
        // A plain std::string would become a JSON string; the binary node keeps the bytes
        // distinct, so ToValue can restore them as Bytes.
        return json::binary(json::binary_t::container_type(bytes.begin(), bytes.end()));
    }
    case SocketIoValue::Kind::Array: {
        json items = json::array();
        for (const auto& item : value.AsArray())
            items.push_back(FromValue(item));
        return items;
    }
    case SocketIoValue::Kind::Object: {
        // Made an object explicitly so that an empty member list stays {} and doesn't become null.
        // A repeated key keeps its first position and takes its last value.
        json members = json::object();
        for (const auto& [key, member] : value.AsObject())
            members[key] = FromValue(member);
        return members;
    }
    }
    return nullptr;
}

} // namespace pagelift::SocketIoJson
