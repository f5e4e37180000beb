#pragma once

#include <any>
#include <map>
#include <optional>
#include <vector>

namespace pagelift {

// The kinds of change the volume panel announces.
enum class SubjectType { BackgroundMusicVolumeChanged = 0, SpeakerAudioVolumeChanged = 1 };

// Marks a sender of notices.
class INotifier {
public:
    virtual ~INotifier() = default;
};

class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void Notify(INotifier* notifier, SubjectType type, const std::any& data) = 0;
};

// The registry that carries changes from the volume panel to the players,
// by kind. An observer that attaches twice stands in the list twice and
// hears each notice twice. Main thread only.
class Subject {
public:
    static void Attach(IObserver* observer, const std::vector<SubjectType>& subjects);
    // Removes the first occurrence of the observer from each kind's list.
    static void Detach(IObserver* observer, const std::vector<SubjectType>& subjects);
    // Calls every observer of the kind in the order they attached. An
    // observer that throws ends the notice there, and the sender sees it.
    static void Notify(INotifier* notifier, SubjectType subject, const std::any& data);

    static std::size_t ObserverCount(SubjectType subject);
    // Forgets every observer (tests start afresh).
    static void Reset();

    // A notice's data read as a volume: a number, or a text that reads
    // wholly as one; none for anything else and for NaN.
    static std::optional<float> ReadFloat(const std::any& data);

private:
    static std::map<SubjectType, std::vector<IObserver*>>& Observers();
};

} // namespace pagelift
