#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace pagelift {

// A list of handlers raised together. Handlers are added and removed by
// subscriber (any stable address, usually the subscribing object), and a
// handler may add or remove handlers, its own included, while the event is
// being raised: removed ones are skipped at once, added ones run from the
// next raise on.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* subscriber, Handler handler)
    {
        entries_.push_back({subscriber, std::move(handler), false});
    }

    void Remove(const void* subscriber)
    {
        for (auto& entry : entries_) {
            if (entry.subscriber == subscriber)
                entry.removed = true;
        }
        if (raising_ == 0)
            Compact();
    }

    void Invoke(Args... args)
    {
        ++raising_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries_[i].removed) {
                // Copy: the handler may add entries and so move the vector.
                Handler handler = entries_[i].handler;
                handler(args...);
            }
        }
        if (--raising_ == 0)
            Compact();
    }

    void operator()(Args... args) { Invoke(args...); }

    void Clear()
    {
        for (auto& entry : entries_)
            entry.removed = true;
        if (raising_ == 0)
            Compact();
    }

    std::size_t Count() const
    {
        std::size_t live = 0;
        for (const auto& entry : entries_)
            live += entry.removed ? 0 : 1;
        return live;
    }

private:
    struct Entry {
        const void* subscriber;
        Handler handler;
        bool removed;
    };

    void Compact()
    {
        std::erase_if(entries_, [](const Entry& entry) { return entry.removed; });
    }

    std::vector<Entry> entries_;
    int raising_ = 0;
};

} // namespace pagelift
