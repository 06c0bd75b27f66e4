// A small map that iterates in insertion order, with constant-time lookup by key.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// Entries keep the position of their first insertion; assigning to an existing key replaces
// its value in place. There is no removal: the catalogue only ever adds. Iteration is read-only,
// so keys cannot drift from the index; values change through operator[] or Find.
template <typename K, typename V>
class OrderedMap {
  public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Inserts the pair at the end, or replaces the value of a key already present.
    void InsertOrAssign(const K& key, V value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
    }

    // The value under key, created (default-constructed, at the end) when absent.
    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return entries_[it->second].second;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }

    bool Contains(const K& key) const { return index_.count(key) != 0; }

    // The value under key, or null.
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    // The entry at a position of the iteration order; position must be below size().
    const value_type& At(size_t position) const { return entries_[position]; }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

  private:
    std::vector<value_type> entries_;
    std::unordered_map<K, size_t> index_;
};
