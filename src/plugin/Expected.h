/*
 * Carries either a result or an error text out of a call that can fail, so the caller tests it
 * before reading the value.
 */
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace pagelift::plugin {

// A value, or the text of the failure that prevented it.
template <class T>
class [[nodiscard]] Expected {
public:
    // Implicit on purpose of use: a function returning Expected<T> can end with a plain `return
    // value;`.
    Expected(T value)
        : value_(std::move(value))
    {
    }
    static Expected Failure(std::string message)
    {
        Expected failed;
        failed.error_ = std::move(message);
        return failed;
    }

    bool HasValue() const { return value_.has_value(); }
    explicit operator bool() const { return HasValue(); }
    const T& Value() const
    {
        // The assert vanishes under NDEBUG, and reading an empty optional is undefined, so check
        // HasValue() first.
        assert(value_ && "Value() of a failure");
        return *value_;
    }
    T& Value()
    {
        assert(value_ && "Value() of a failure");
        return *value_;
    }
    const std::string& Error() const { return error_; }

private:
    Expected() = default;
    std::optional<T> value_;
    std::string error_;
};

} // namespace pagelift::plugin
