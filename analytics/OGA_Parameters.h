#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/OGA_Value.h"

namespace OrvoGameAnalytics {

// The parameters of an event: string keys to values, enumerated in the order the keys were
// first added (the order they are written in). Setting a key that is present replaces its
// value in place. Events have a handful of entries, so lookups scan; a map that grows large
// (a damaged queue file can hold anything) gets an index.
class OGA_Parameters {
public:
    using Entry = std::pair<std::string, OGA_Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    OGA_Parameters();
    // Later duplicates of a key replace the earlier value in place.
    OGA_Parameters(std::initializer_list<Entry> entries);
    OGA_Parameters(const OGA_Parameters& other);
    OGA_Parameters(OGA_Parameters&&) noexcept;
    OGA_Parameters& operator=(const OGA_Parameters& other);
    OGA_Parameters& operator=(OGA_Parameters&&) noexcept;
    ~OGA_Parameters();

    void Set(std::string key, OGA_Value value);
    const OGA_Value* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    void clear();
    void reserve(std::size_t n) { entries_.reserve(n); }

    bool operator==(const OGA_Parameters& other) const { return entries_ == other.entries_; }

private:
    struct Index;
    std::size_t Position(std::string_view key) const;  // size() when absent

    std::vector<Entry> entries_;
    mutable std::unique_ptr<Index> index_;
};

}  // namespace OrvoGameAnalytics
