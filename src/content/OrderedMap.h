#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pagelift {

// A map from text keys that keeps the order in which keys were first added,
// for tables whose order users see (models in archive order, files in the
// server's order), with lookups by key in constant time.
template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* Find(std::string_view key) const
    {
        auto it = index_.find(std::string(key));
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    V* Find(std::string_view key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    // Adds `key` at the end, or replaces its value in place.
    V& Set(std::string key, V value)
    {
        if (V* existing = Find(key))
            return *existing = std::move(value);
        index_.emplace(key, entries_.size());
        return entries_.emplace_back(std::move(key), std::move(value)).second;
    }
    // The value under `key`, added at the end (default made) when missing.
    V& operator[](std::string_view key)
    {
        if (V* existing = Find(key))
            return *existing;
        return Set(std::string(key), V {});
    }

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear()
    {
        entries_.clear();
        index_.clear();
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const Entry& entry : entries_)
            keys.push_back(entry.first);
        return keys;
    }

    // Iteration in insertion order; values may change, keys may not.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace pagelift
