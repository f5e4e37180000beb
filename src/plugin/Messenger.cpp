/*
 * Holds the shared messenger and the bookkeeping that takes subscribers out of it. Publishing,
 * unsubscribing and a subscriber's destructor all rely on these lookups by message type.
 */
#include "src/plugin/Messenger.h"

#include <algorithm>
#include <memory>

namespace pagelift::plugin {

namespace {

std::unique_ptr<Messenger>& Instance()
{
    static std::unique_ptr<Messenger> instance;
    return instance;
}

} // namespace

INotify<void>::~INotify()
{
    // Tests Instance() and not Default(), so that a subscriber destroyed after Reset does not
    // create a new messenger.
    if (Instance())
        Instance()->RemoveEverywhere(this);
}

Messenger& Messenger::Default()
{
    if (!Instance())
        Instance() = std::make_unique<Messenger>();
    return *Instance();
}

void Messenger::Reset() { Instance().reset(); }

// Publish asks this before each delivery. The pointer is only compared, never followed, so it may
// belong to a subscriber destroyed by an earlier listener.
bool Messenger::StillSubscribed(std::type_index type, const INotify<>* subscriber) const
{
    const auto found = ListSubcribe.find(type);
    return found != ListSubcribe.end() && std::find(found->second.begin(), found->second.end(), subscriber) != found->second.end();
}

void Messenger::RemoveOne(std::type_index type, const INotify<>* subscriber)
{
    const auto found = ListSubcribe.find(type);
    if (found == ListSubcribe.end())
        return;
    auto& list = found->second;
    // Erases the first match only; a subscriber added twice still hears each message once.
    if (const auto it = std::find(list.begin(), list.end(), subscriber); it != list.end())
        list.erase(it);
    if (list.empty())
        ListSubcribe.erase(found);
}

void Messenger::RemoveEverywhere(const INotify<>* subscriber)
{
    for (auto it = ListSubcribe.begin(); it != ListSubcribe.end();) {
        std::erase(it->second, subscriber);
        it = it->second.empty() ? ListSubcribe.erase(it) : std::next(it);
    }
}

} // namespace pagelift::plugin
