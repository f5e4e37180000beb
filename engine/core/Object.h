#pragma once

#include <memory>

namespace pagelift {

// What GameObject and Component share: a life token that weak handles watch.
// The token dies the moment the object is destroyed, although the memory is
// only freed at the end of the frame, so a handle reads as null at once.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_ != nullptr; }

protected:
    void EndLife() { life_.reset(); }

private:
    template <typename T>
    friend class Ref;
    struct Life { };
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

} // namespace pagelift
