#pragma once

#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pagelift::plugin {

// The common base of subscribers (INotify<>), and a subscriber to messages
// of type T (INotify<T>). A subscriber leaves the messenger when it is
// destroyed, so the messenger never calls one that is gone.
template <class T = void>
class INotify;

template <>
class INotify<void> {
public:
    virtual ~INotify();

protected:
    INotify() = default;
    INotify(const INotify&) = default;
    INotify& operator=(const INotify&) = default;
};

template <class T>
class INotify : public INotify<> {
public:
    virtual void OnListen(const T& message) = 0;
};

// Delivers messages by their type to everyone subscribed to that type, in
// the order of subscribing. Main thread only.
class Messenger {
public:
    static Messenger& Default();
    // Drops every subscription, as at the start of the process.
    static void Reset();

    // The same subscriber may be added more than once and then hears each
    // message once per subscription.
    template <class T>
    void Subcribe(INotify<T>& subscriber)
    {
        ListSubcribe[typeid(T)].push_back(&subscriber);
    }

    template <class T>
    void Publish(const T& target)
    {
        const auto found = ListSubcribe.find(typeid(T));
        if (found == ListSubcribe.end())
            return;
        // A listener may subscribe or unsubscribe while hearing a message:
        // walk a copy and skip whoever left in the meantime.
        const std::vector<INotify<>*> subscribers = found->second;
        for (INotify<>* subscriber : subscribers) {
            if (StillSubscribed(typeid(T), subscriber))
                static_cast<INotify<T>*>(subscriber)->OnListen(target);
        }
    }

    // Removes one subscription of `subscriber`; a type left without
    // subscribers loses its entry.
    template <class T>
    void UnSubcribe(INotify<T>& subscriber)
    {
        RemoveOne(typeid(T), &subscriber);
    }

    // Message type to its subscribers; a type has an entry only while it has
    // subscribers.
    std::unordered_map<std::type_index, std::vector<INotify<>*>> ListSubcribe;

private:
    friend class INotify<>;

    bool StillSubscribed(std::type_index type, const INotify<>* subscriber) const;
    void RemoveOne(std::type_index type, const INotify<>* subscriber);
    void RemoveEverywhere(const INotify<>* subscriber);
};

} // namespace pagelift::plugin
