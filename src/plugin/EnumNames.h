#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pagelift::plugin {

// An enumeration whose values have names: it provides, next to itself, a
// function found by argument lookup that lists every value with its name,
// in the order of their numbers:
//
//     enum class Fruit { Apple, Pear };
//     constexpr std::array<std::pair<std::string_view, Fruit>, 2> EnumNames(Fruit)
//     {
//         return { { { "Apple", Fruit::Apple }, { "Pear", Fruit::Pear } } };
//     }
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T value) {
    { EnumNames(value).size() } -> std::convertible_to<std::size_t>;
    { EnumNames(value)[0].first } -> std::convertible_to<std::string_view>;
    { EnumNames(value)[0].second } -> std::convertible_to<T>;
};

} // namespace pagelift::plugin
