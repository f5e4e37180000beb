/*
 * Implements the reading side of a tagged value and its conversion to and from JSON text. The kind
 * tag decides which field counts, and accessors answer a mismatch with an empty value instead of
 * failing. Text output goes through a printable JSON tree, while parsing goes through the codec's
 * parser and then SocketIoJson.
 */
#include "engine/net/SocketIoValue.h"

#include "engine/net/SocketIoJson.h"
#include "engine/net/socketio-codec/Base64.h"
#include "engine/net/socketio-codec/SocketIoCodec.h"

#include <stdexcept>

namespace pagelift {

namespace {

// The accessors return references, so a value of the wrong kind needs an empty object that
// outlives the call.
const std::string kEmptyString;
const SocketIoValue::Array kEmptyArray;
const SocketIoValue::Object kEmptyObject;

// nlohmann cannot write binary values as JSON text, so bytes become base64
// strings for the text form.
nlohmann::ordered_json Printable(const SocketIoValue& value)
{
    using Kind = SocketIoValue::Kind;
    if (value.GetKind() == Kind::Bytes)
        return base64::Encode(value.AsString());
    if (value.GetKind() == Kind::Array) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const auto& item : value.AsArray())
            items.push_back(Printable(item));
        return items;
    }
    if (value.GetKind() == Kind::Object) {
        nlohmann::ordered_json members = nlohmann::ordered_json::object();
        for (const auto& [key, member] : value.AsObject())
            members[key] = Printable(member);
        return members;
    }
    return SocketIoJson::FromValue(value);
}

} // namespace

SocketIoValue SocketIoValue::Bytes(std::string bytes)
{
    // Bytes share the text field with strings and differ only in the tag, so equality still tells
    // "ab" as a string from the same two bytes.
    SocketIoValue value(std::move(bytes));
    value.kind_ = Kind::Bytes;
    return value;
}

std::int64_t SocketIoValue::AsInteger() const
{
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (kind_ == Kind::Number)
        return static_cast<std::int64_t>(number_);
    return kind_ == Kind::Integer ? integer_ : 0;
}

double SocketIoValue::AsNumber() const
{
    if (kind_ == Kind::Integer)
        return static_cast<double>(integer_);
    return kind_ == Kind::Number ? number_ : 0.0;
}

const std::string& SocketIoValue::AsString() const
{
    return kind_ == Kind::String || kind_ == Kind::Bytes ? text_ : kEmptyString;
}

const SocketIoValue::Array& SocketIoValue::AsArray() const
{
    return kind_ == Kind::Array ? array_ : kEmptyArray;
}

const SocketIoValue::Object& SocketIoValue::AsObject() const
{
    return kind_ == Kind::Object ? object_ : kEmptyObject;
}

const SocketIoValue* SocketIoValue::Find(std::string_view key) const
{
    // AsObject is empty for other kinds, so they fall through to null. The search is linear and
    // the first member with the key wins; the pointer refers into this value and lasts only while
    // its members stay unchanged.
    for (const auto& [name, value] : AsObject()) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

const SocketIoValue& SocketIoValue::At(std::string_view key) const
{
    if (const SocketIoValue* member = Find(key))
        return *member;
    // The message tells a missing member from a value that isn't an object at all.
    throw std::out_of_range(IsObject() ? "no member \"" + std::string(key) + "\"" : "not an object (looked for \"" + std::string(key) + "\")");
}

std::string SocketIoValue::Text() const
{
    // Only strings come out bare: null gives "null", and bytes give their base64 text in quotes.
    return kind_ == Kind::String ? text_ : ToJson();
}

std::string SocketIoValue::ToJson() const
{
    // Indent -1 keeps the text on one line, and non-ASCII characters are written as they are. The
    // replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw.
    return Printable(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SocketIoValue> SocketIoValue::FromJson(std::string_view text)
{
    auto parsed = SocketIoCodec::ParseJson(text);
    if (!parsed)
        return std::nullopt;
    return SocketIoJson::ToValue(*parsed);
}

} // namespace pagelift
