/*
 * Converts typed values to RecordNode trees and back, choosing a branch by type at compile time.
 * ToRecordNode starts ToNode, which calls itself for each field, list item and filled optional.
 * FromNode follows the same type structure the other way, taking the shape from the C++ type and
 * only the content from the tree. Scalars travel as text, so the parsers of RecordText decide what
 * reads back. In both directions bool is tested before the integral fallback, because bool is an
 * integral type too.
 */
#pragma once

#include "src/plugin/Record.h"
#include "src/plugin/RecordNode.h"
#include "src/plugin/RecordText.h"

#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace pagelift::plugin {

// Turns records into RecordNode trees and back. A field may hold a bool, a
// number, an enumeration (stored as its number), a text, another record, an
// optional value (absent when empty) or a vector of any of these.
namespace codec {

// Matches std::vector with its default allocator only; a vector with another allocator ends at the
// static_assert in ToNode.
template <class V>
struct IsVector : std::false_type { };
template <class E>
struct IsVector<std::vector<E>> : std::true_type { };

template <class V>
struct IsOptional : std::false_type { };
template <class E>
struct IsOptional<std::optional<E>> : std::true_type { };

// The element name of one item of a list, as the XML form names it.
template <class V>
std::string_view ItemName()
{
    // Enums, optionals and nested vectors fall through to "int". Reading does not depend on these
    // names, as FromNode takes list items by position.
    if constexpr (Record<V>)
        return V::RecordName;
    else if constexpr (std::is_same_v<V, std::string>)
        return "string";
    else if constexpr (std::is_same_v<V, bool>)
        return "boolean";
    else if constexpr (std::is_floating_point_v<V>)
        return sizeof(V) == sizeof(float) ? "float" : "double";
    else
        return "int";
}

template <class V>
RecordNode ToNode(std::string_view name, const V& value)
{
    RecordNode node;
    node.name = std::string(name);
    if constexpr (Record<V>) {
        node.kind = RecordNode::Kind::Record;
        ForEachField(value, [&](std::string_view fieldName, const auto& member) {
            node.children.push_back(ToNode(fieldName, member));
        });
    } else if constexpr (IsOptional<V>::value) {
        // An empty optional leaves the node at its default kind, Null, with just the name set. A
        // filled one returns the inner value's node under the same name, so an optional adds no
        // level of its own.
        if (value)
            return ToNode(name, *value);
    } else if constexpr (IsVector<V>::value) {
        node.kind = RecordNode::Kind::List;
        for (const auto& item : value)
            node.children.push_back(ToNode(ItemName<typename V::value_type>(), item));
    } else if constexpr (std::is_same_v<V, std::string>) {
        node.kind = RecordNode::Kind::Text;
        node.text = value;
    } else if constexpr (std::is_same_v<V, bool>) {
        node.kind = RecordNode::Kind::Bool;
        node.text = value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<V>) {
        node.kind = RecordNode::Kind::Float;
        node.text = FormatFloat(value);
    } else if constexpr (std::is_enum_v<V>) {
        node.kind = RecordNode::Kind::Integer;
        // An eight-bit underlying type is promoted to int here, so it is written as a number, not
        // as a character.
        node.text = std::to_string(static_cast<std::underlying_type_t<V>>(value));
    } else {
        static_assert(std::is_integral_v<V>, "a record field must be a bool, number, enum, text, record, optional or vector");
        node.kind = RecordNode::Kind::Integer;
        node.text = std::to_string(value);
    }
    return node;
}

template <class I>
bool ReadIntegral(const std::string& text, I& value)
{
    if constexpr (std::is_signed_v<I>) {
        const auto number = ParseInteger(text);
        // The check runs on the wide number, before the cast could cut it down: "300" for an
        // eight-bit signed field parses as 300, exceeds 127 and returns false with `value`
        // untouched.
        if (!number || *number < std::numeric_limits<I>::min() || *number > std::numeric_limits<I>::max())
            return false;
        value = static_cast<I>(*number);
    } else {
        // Parsed as unsigned so that values above the signed 64-bit maximum still fit.
        const auto number = ParseUnsigned(text);
        if (!number || *number > std::numeric_limits<I>::max())
            return false;
        value = static_cast<I>(*number);
    }
    return true;
}

// Reads `node` into `value`; false when a text does not read as its field's
// type. Fields missing from the node keep the value they had.
template <class V>
bool FromNode(const RecordNode& node, V& value)
{
    if constexpr (Record<V>) {
        // After the first failure the remaining members are skipped, but those already read keep
        // their new values, so a false result can leave the record partly filled. Children are
        // found by name: their order does not matter and unknown ones are ignored.
        bool ok = true;
        ForEachField(value, [&](std::string_view fieldName, auto& member) {
            const RecordNode* child = node.Child(fieldName);
            // null is an absent value: it keeps the field's default, except
            // that an optional then holds nothing.
            constexpr bool optional = IsOptional<std::remove_cvref_t<decltype(member)>>::value;
            if (ok && child && (optional || child->kind != RecordNode::Kind::Null))
                ok = FromNode(*child, member);
        });
        return ok;
    } else if constexpr (IsOptional<V>::value) {
        if (node.kind == RecordNode::Kind::Null) {
            value.reset();
            return true;
        }
        // Starts from a fresh value, so fields missing from the node get the type's defaults, not
        // what the optional held before.
        value.emplace();
        return FromNode(node, *value);
    } else if constexpr (IsVector<V>::value) {
        value.clear();
        // A null item is not skipped as a null field is. Reading [1, null] into a vector of int
        // stores 1, then fails on the empty text of the null node.
        for (const RecordNode& child : node.children) {
            typename V::value_type item {};
            if (!FromNode(child, item))
                return false;
            value.push_back(std::move(item));
        }
        return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
        value = node.text;
        return true;
    } else if constexpr (std::is_same_v<V, bool>) {
        const auto flag = ParseBool(node.text);
        value = flag.value_or(value);
        return flag.has_value();
    } else if constexpr (std::is_same_v<V, float>) {
        // Parsed as float directly; going through double could round twice.
        const auto number = ParseFloat(node.text);
        value = number.value_or(value);
        return number.has_value();
    } else if constexpr (std::is_floating_point_v<V>) {
        const auto number = ParseDouble(node.text);
        value = static_cast<V>(number.value_or(value));
        return number.has_value();
    } else if constexpr (std::is_enum_v<V>) {
        // The range is that of the underlying type. A number that matches no enumerator is
        // accepted.
        std::underlying_type_t<V> raw {};
        if (!ReadIntegral(node.text, raw))
            return false;
        value = static_cast<V>(raw);
        return true;
    } else {
        return ReadIntegral(node.text, value);
    }
}

} // namespace codec

template <Record T>
RecordNode ToRecordNode(const T& record)
{
    return codec::ToNode(T::RecordName, record);
}

} // namespace pagelift::plugin
