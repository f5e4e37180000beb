#pragma once

#include "engine/core/GameObject.h"
#include "src/shell/DebugUtils.h"

#include <concepts>
#include <string>
#include <tuple>

namespace pagelift::plugin {

// A component that lists its public fields like a record does:
//     static constexpr auto Fields() { return std::tuple { Field { "speed", &Spinner::speed } }; }
template <class T>
concept DescribedComponent = std::derived_from<T, Component> && std::default_initializable<T> && requires { T::Fields(); };

class SceneObjectHelper {
public:
    static constexpr std::string_view TAG = "SceneObjectHelper";

    // Adds to `destination` a component of T's type with every public field
    // copied from `original`, logging each field; returns `destination`.
    template <DescribedComponent T>
    static GameObject& CopyComponent(GameObject& destination, const T& original)
    {
        T* copy = destination.AddComponent<T>();
        std::apply([&](const auto&... field) { (CopyField(*copy, original, field), ...); }, T::Fields());
        return destination;
    }

private:
    template <class T, class F>
    static void CopyField(T& copy, const T& original, const F& field)
    {
        DebugUtils::PrintLog(TAG, "CopyComponent", std::string(field.name));
        copy.*(field.member) = original.*(field.member);
    }
};

} // namespace pagelift::plugin
