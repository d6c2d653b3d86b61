/*
 * Keeps event parameters in a vector, in insertion order, and finds them by key. Set and Find both
 * go through Position, which scans a small vector and uses a lazily built hash index for a larger
 * one. The index is only a cache of positions: it is dropped on copy assignment and clear, and
 * extended on append.
 */
#include "analytics/OGA_Parameters.h"

#include <functional>
#include <unordered_map>

namespace OrvoGameAnalytics {

namespace {
// Past this many entries a scan costs more than a hash lookup.
constexpr std::size_t kIndexFrom = 16;

// The transparent hash lets a string_view be looked up without building a string for it.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

struct OGA_Parameters::Index {
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> positions;
};

OGA_Parameters::OGA_Parameters(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const auto& e : entries) Set(e.first, e.second);
}

OGA_Parameters& OGA_Parameters::operator=(const OGA_Parameters& other) {
    if (this != &other) {
        entries_ = other.entries_;
        // Position notices a stale index only by its size, so an old one of equal size would
        // otherwise give wrong positions.
        index_.reset();
    }
    return *this;
}

OGA_Parameters::OGA_Parameters() = default;
OGA_Parameters::OGA_Parameters(const OGA_Parameters& other) : entries_(other.entries_) {}
OGA_Parameters::OGA_Parameters(OGA_Parameters&&) noexcept = default;
OGA_Parameters& OGA_Parameters::operator=(OGA_Parameters&&) noexcept = default;
OGA_Parameters::~OGA_Parameters() = default;

std::size_t OGA_Parameters::Position(std::string_view key) const {
    if (entries_.size() < kIndexFrom) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return entries_.size();
    }
    // With 15 entries the scan above answers; the first lookup at 16 builds the index.
    if (!index_ || index_->positions.size() != entries_.size()) {
        index_ = std::make_unique<Index>();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_->positions.emplace(entries_[i].first, i);
    }
    auto it = index_->positions.find(key);
    return it == index_->positions.end() ? entries_.size() : it->second;
}

void OGA_Parameters::Set(std::string key, OGA_Value value) {
    std::size_t i = Position(key);
    if (i < entries_.size()) {
        entries_[i].second = std::move(value);
        return;
    }
    // Must precede the append below, which moves the key away and changes the size used as its
    // position.
    if (index_) index_->positions.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

const OGA_Value* OGA_Parameters::Find(std::string_view key) const {
    std::size_t i = Position(key);
    return i < entries_.size() ? &entries_[i].second : nullptr;
}

void OGA_Parameters::clear() {
    entries_.clear();
    index_.reset();
}

}  // namespace OrvoGameAnalytics
