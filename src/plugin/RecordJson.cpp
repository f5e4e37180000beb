/*
 * Converts RecordNode trees to JSON text and back, with an ordered JSON value as the step between.
 * Write builds that value with ToJson and prints it; Read parses the text, measures its nesting
 * with TooDeep and only then lets the recursive FromJson build the tree. The ordered type keeps
 * members in insertion order, so fields stay in sequence both ways.
 */
#include "src/plugin/RecordJson.h"

#include "src/plugin/RecordText.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pagelift::plugin {

namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const RecordNode& node)
{
    switch (node.kind) {
    case RecordNode::Kind::Null:
        return nullptr;
    case RecordNode::Kind::Bool:
        return node.text == "true";
    case RecordNode::Kind::Integer:
        // Signed is tried first, then unsigned for numbers above the signed range, such as
        // 18446744073709551615. Text that reads as neither becomes null.
        if (const auto number = ParseInteger(node.text))
            return *number;
        if (const auto number = ParseUnsigned(node.text))
            return *number;
        return nullptr;
    case RecordNode::Kind::Float: {
        // A float 0.1f is stored as "0.1" and so is written as 0.1, not as the widened
        // 0.10000000149011612. The parser also accepts "INF" and "NaN", hence the finiteness test.
        const auto number = ParseDouble(node.text);
        return number && std::isfinite(*number) ? Json(*number) : Json(nullptr);
    }
    case RecordNode::Kind::Text:
        return node.text;
    case RecordNode::Kind::Record: {
        Json object = Json::object();
        // Two children of one name share a single member, which ends up with the later value.
        for (const RecordNode& child : node.children)
            object[child.name] = ToJson(child);
        return object;
    }
    case RecordNode::Kind::List: {
        Json array = Json::array();
        // Item names are dropped here, so items read back by FromJson have empty names.
        for (const RecordNode& child : node.children)
            array.push_back(ToJson(child));
        return array;
    }
    }
    return nullptr;
}

RecordNode FromJson(const Json& json, std::string name)
{
    RecordNode node;
    node.name = std::move(name);
    if (json.is_object()) {
        node.kind = RecordNode::Kind::Record;
        for (const auto& [key, value] : json.items())
            node.children.push_back(FromJson(value, key));
    } else if (json.is_array()) {
        node.kind = RecordNode::Kind::List;
        for (const Json& value : json)
            node.children.push_back(FromJson(value, {}));
    } else if (json.is_string()) {
        node.kind = RecordNode::Kind::Text;
        node.text = json.get<std::string>();
    } else if (json.is_boolean()) {
        node.kind = RecordNode::Kind::Bool;
        node.text = json.get<bool>() ? "true" : "false";
    } else if (json.is_number_float()) {
        // Must come before is_number, which is true for floats as well. A JSON 1.0 gets the text
        // "1" but keeps the kind Float.
        node.kind = RecordNode::Kind::Float;
        node.text = FormatFloat(json.get<double>());
    } else if (json.is_number()) {
        node.kind = RecordNode::Kind::Integer;
        node.text = json.dump();
    }
    return node;
}

// Records nest a few levels; deeper text is damaged and would only spend
// the stack. Walks no deeper than one level past the limit.
constexpr int MaxDepth = 64;

// The root is level 0, so a value at level 64 passes and one at level 65 is refused.
bool TooDeep(const Json& json, int level)
{
    if (level > MaxDepth)
        return true;
    if (json.is_structured()) {
        for (const Json& child : json)
            if (TooDeep(child, level + 1))
                return true;
    }
    return false;
}

} // namespace

std::string RecordJson::Write(const RecordNode& node)
{
    // Text that is not valid UTF-8 has no JSON form: its bad bytes become
    // U+FFFD instead of failing the whole write.
    return ToJson(node).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Expected<RecordNode> RecordJson::Read(std::string_view text, std::string_view name)
{
    // With exceptions switched off, bad text gives a discarded value instead of a throw.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return Expected<RecordNode>::Failure("not JSON");
    if (TooDeep(json, 0))
        return Expected<RecordNode>::Failure("JSON nested deeper than " + std::to_string(MaxDepth) + " levels");
    return FromJson(json, std::string(name));
}

} // namespace pagelift::plugin
