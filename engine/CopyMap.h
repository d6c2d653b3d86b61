#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Object;

// A tree of objects and its copy (a scene built once and copied for every later build): each
// object and component of the original, by its copy. References into the original are
// pointed at the copies through it.
//
// Filled once per copy with a few thousand entries and then only looked up, so it is one
// open-addressed table of pairs (no node per entry to allocate and free again), kept at most
// half full. Only the part of a map's interface that copying uses: no walk over the entries.
class CopyMap {
public:
    // An original and its copy; a null original marks an empty slot.
    struct value_type {
        const Object* first = nullptr;
        Object* second = nullptr;
    };
    using iterator = value_type*;
    using const_iterator = const value_type*;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Room for `count` entries without growing.
    void reserve(std::size_t count) {
        std::size_t want = 16;
        while (want < count * 2) want *= 2;
        if (want > slots_.size()) Rehash(want);
    }

    // Empty again, keeping its room: a scene copied again and again fills it each time.
    void clear() {
        if (size_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), value_type{});
        size_ = 0;
    }

    // Like a map's: an original already there keeps its copy.
    std::pair<iterator, bool> emplace(const Object* original, Object* copy) {
        if (!original) return {end(), false};  // an empty slot's key; nothing is copied from null
        if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
        value_type* slot = Probe(original);
        if (slot->first) return {slot, false};
        *slot = {original, copy};
        ++size_;
        return {slot, true};
    }

    iterator find(const Object* original) {
        if (!original || slots_.empty()) return end();
        value_type* slot = Probe(original);
        return slot->first ? slot : end();
    }
    const_iterator find(const Object* original) const { return const_cast<CopyMap&>(*this).find(original); }

    iterator end() { return slots_.data() + slots_.size(); }
    const_iterator end() const { return slots_.data() + slots_.size(); }

private:
    static std::size_t Hash(const Object* p, std::size_t mask) {
        // Objects are at least 16 bytes apart: the low bits say nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p) >> 4);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // The slot of `original`, or the empty slot where it would go.
    value_type* Probe(const Object* original) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(original, mask);; i = (i + 1) & mask) {
            value_type& s = slots_[i];
            if (!s.first || s.first == original) return &s;
        }
    }
    void Rehash(std::size_t capacity) {
        std::vector<value_type> old(capacity);
        old.swap(slots_);
        for (const value_type& e : old)
            if (e.first) *Probe(e.first) = e;
    }

    std::vector<value_type> slots_;
    std::size_t size_ = 0;
};

}  // namespace engine
