#pragma once

#include "engine/core/Object.h"

#include <memory>

namespace pagelift {

// A weak handle to a GameObject or Component. It reads as null once its
// object is destroyed, so "the dialog that was closed" needs no bookkeeping.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* object)
        : object_(object)
    {
        if (object)
            life_ = static_cast<const Object*>(object)->life_;
    }

    template <typename U>
    Ref(const Ref<U>& other)
        : object_(other.object_), life_(other.life_)
    {
    }

    T* Get() const { return life_.expired() ? nullptr : object_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    template <typename U>
    friend class Ref;
    T* object_ = nullptr;
    std::weak_ptr<Object::Life> life_;
};

} // namespace pagelift
