#pragma once

#include <concepts>
#include <string_view>
#include <tuple>

namespace pagelift::plugin {

// One public field of a record: its name and where it lives.
template <class Owner, class Value>
struct Field {
    std::string_view name;
    Value Owner::*member;
};

// Spelled out because clang does not yet deduce an aggregate's template
// arguments from its members (C++20's aggregate deduction).
template <class Owner, class Value>
Field(std::string_view, Value Owner::*) -> Field<Owner, Value>;

// A record is a plain class that describes its public fields once, in
// declaration order, for every storage form (XML, typed preferences, JSON,
// bytes) to share:
//
//     struct Score {
//         static constexpr std::string_view RecordName = "Score";
//         int points = 0;
//         std::string player;
//         static constexpr auto Fields()
//         {
//             return std::tuple { Field { "points", &Score::points }, Field { "player", &Score::player } };
//         }
//     };
//
// RecordName is the XML root element's name; a record may add RecordFullName
// (its name with namespace) where a stored header must name its type.
template <class T>
concept Record = std::default_initializable<T> && requires {
    { T::RecordName } -> std::convertible_to<std::string_view>;
    T::Fields();
};

template <Record T>
constexpr std::string_view FullRecordName()
{
    if constexpr (requires { { T::RecordFullName } -> std::convertible_to<std::string_view>; })
        return T::RecordFullName;
    else
        return T::RecordName;
}

// Calls visit(name, member) for each field of `record`, in declaration order.
template <Record T, class Visit>
void ForEachField(T& record, Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); }, T::Fields());
}

template <Record T, class Visit>
void ForEachField(const T& record, Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); }, T::Fields());
}

template <Record T>
constexpr std::size_t FieldCount()
{
    return std::tuple_size_v<decltype(T::Fields())>;
}

} // namespace pagelift::plugin
