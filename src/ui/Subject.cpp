/*
 * Passes change notices from senders to observers through one static map, keyed by kind of change.
 * Attach and Detach edit the list of a kind, Notify walks a copy of it, and ReadFloat lets a
 * receiver turn the untyped data into a float.
 */
#include "src/ui/Subject.h"

#include "engine/core/FromChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace pagelift {

std::map<SubjectType, std::vector<IObserver*>>& Subject::Observers()
{
    static std::map<SubjectType, std::vector<IObserver*>> observers;
    return observers;
}

void Subject::Attach(IObserver* observer, const std::vector<SubjectType>& subjects)
{
    for (SubjectType subject : subjects)
        Observers()[subject].push_back(observer);
}

void Subject::Detach(IObserver* observer, const std::vector<SubjectType>& subjects)
{
    for (SubjectType subject : subjects) {
        // Looking up with find rather than the index operator avoids creating an empty list for a
        // kind nobody attached to.
        auto list = Observers().find(subject);
        if (list == Observers().end())
            continue;
        auto found = std::find(list->second.begin(), list->second.end(), observer);
        if (found != list->second.end())
            list->second.erase(found);
    }
}

void Subject::Notify(INotifier* notifier, SubjectType subject, const std::any& data)
{
    auto list = Observers().find(subject);
    if (list == Observers().end())
        return;
    // A copy: an observer may detach itself, or another, while it is told.
    const std::vector<IObserver*> observers = list->second;
    // Since the copy is walked, an observer detached during the notice is still called this round
    // and must stay alive until the loop ends; one attached meanwhile waits for the next notice.
    for (IObserver* observer : observers)
        observer->Notify(notifier, subject, data);
}

std::size_t Subject::ObserverCount(SubjectType subject)
{
    auto list = Observers().find(subject);
    return list == Observers().end() ? 0 : list->second.size();
}

void Subject::Reset()
{
    Observers().clear();
}

namespace {

std::optional<float> ParseFloat(std::string_view text)
{
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [stop, error] = FromChars(text.data(), end, value);
    // The number must use up the whole text: "0.5" is read, while "0.5x" stops before the x and
    // gives none.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<float> Subject::ReadFloat(const std::any& data)
{
    std::optional<float> value;
    // any_cast matches the exact type without converting, so each accepted type needs its own
    // test; a long, for example, gives none. The value is not limited to a range: an int 7 becomes
    // 7.0.
    if (const auto* f = std::any_cast<float>(&data))
        value = *f;
    else if (const auto* d = std::any_cast<double>(&data))
        value = static_cast<float>(*d);
    else if (const auto* i = std::any_cast<int>(&data))
        value = static_cast<float>(*i);
    else if (const auto* s = std::any_cast<std::string>(&data))
        value = ParseFloat(*s);
    else if (const auto* c = std::any_cast<const char*>(&data))
        value = ParseFloat(*c);
    if (value && std::isnan(*value))
        return std::nullopt;
    return value;
}

} // namespace pagelift
