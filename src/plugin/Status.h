#pragma once

#include <string>
#include <utility>

namespace pagelift::plugin {

// The outcome of an operation that gives nothing back: success, or a failure
// with the text the caller sees.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status({}); }
    static Status Failure(std::string message) { return Status(std::move(message)); }

    bool IsOk() const { return message_.empty(); }
    explicit operator bool() const { return IsOk(); }
    const std::string& Message() const { return message_; }

private:
    explicit Status(std::string message)
        : message_(std::move(message))
    {
    }
    std::string message_;
};

} // namespace pagelift::plugin
