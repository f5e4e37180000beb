#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagelift {

// One argument of a Socket.IO event: any JSON value, or bytes (a binary
// attachment). Received objects read as key-value maps (`Find`, `AsObject`,
// members in the order they came); a string whose content happens to be JSON
// text stays a string, and `Text()` gives that content for the app to parse.
class SocketIoValue {
public:
    enum class Kind { Null, Bool, Integer, Number, String, Bytes, Array, Object };
    using Array = std::vector<SocketIoValue>;
    using Member = std::pair<std::string, SocketIoValue>;
    using Object = std::vector<Member>;

    SocketIoValue() = default;
    SocketIoValue(std::nullptr_t) {}
    SocketIoValue(bool value) : kind_(Kind::Bool), bool_(value) {}
    SocketIoValue(int value) : kind_(Kind::Integer), integer_(value) {}
    SocketIoValue(std::int64_t value) : kind_(Kind::Integer), integer_(value) {}
    SocketIoValue(double value) : kind_(Kind::Number), number_(value) {}
    SocketIoValue(std::string value) : kind_(Kind::String), text_(std::move(value)) {}
    SocketIoValue(const char* value) : SocketIoValue(std::string(value)) {}
    SocketIoValue(Array items) : kind_(Kind::Array), array_(std::move(items)) {}
    SocketIoValue(Object members) : kind_(Kind::Object), object_(std::move(members)) {}
    static SocketIoValue Bytes(std::string bytes);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Number; }

    // Each reads its own kind and gives the empty value for any other kind
    // (numbers convert between integer and floating point).
    bool AsBool() const { return kind_ == Kind::Bool && bool_; }
    std::int64_t AsInteger() const;
    double AsNumber() const;
    // The characters of a string, or the bytes of a binary value.
    const std::string& AsString() const;
    const Array& AsArray() const;
    const Object& AsObject() const;

    // The member `key` of an object; null when absent or not an object.
    const SocketIoValue* Find(std::string_view key) const;
    // The same, throwing std::out_of_range when there is no such member: in a
    // handler, the client then reports the bad payload as a handler failure.
    const SocketIoValue& At(std::string_view key) const;

    // The text form: the content of a string, the compact JSON text of any
    // other value.
    std::string Text() const;
    // Compact JSON text; bytes are written as a base64 string.
    std::string ToJson() const;
    // Parses JSON text; nullopt when it is not JSON.
    static std::optional<SocketIoValue> FromJson(std::string_view text);

    bool operator==(const SocketIoValue&) const = default;

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::int64_t integer_ = 0;
    double number_ = 0.0;
    std::string text_;
    Array array_;
    Object object_;
};

using SocketIoArgs = std::vector<SocketIoValue>;

} // namespace pagelift
