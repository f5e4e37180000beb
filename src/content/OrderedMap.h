#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagelift {

// A map from text keys that keeps the order in which keys were first added,
// for tables whose order users see (models in archive order, files in the
// server's order). Small tables: lookups walk the list.
template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* Find(std::string_view key) const
    {
        auto it = Position(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    V* Find(std::string_view key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // Adds `key` at the end, or replaces its value in place.
    V& Set(std::string key, V value)
    {
        if (V* existing = Find(key))
            return *existing = std::move(value);
        return entries_.emplace_back(std::move(key), std::move(value)).second;
    }
    // The value under `key`, added at the end (default made) when missing.
    V& operator[](std::string_view key)
    {
        if (V* existing = Find(key))
            return *existing;
        return entries_.emplace_back(std::string(key), V {}).second;
    }

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const Entry& entry : entries_)
            keys.push_back(entry.first);
        return keys;
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

private:
    auto Position(std::string_view key) const
    {
        return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    }

    std::vector<Entry> entries_;
};

} // namespace pagelift
