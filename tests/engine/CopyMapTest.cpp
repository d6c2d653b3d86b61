#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace {

std::vector<std::unique_ptr<engine::Object>> MakeObjects(std::size_t count) {
    std::vector<std::unique_ptr<engine::Object>> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(std::make_unique<engine::Object>());
    return out;
}

// Each original finds its own copy whether the table was sized for them beforehand or grew
// entry by entry far past its first room; what was never put in is not found.
TEST(CopyMap, EveryOriginalFindsItsCopyThroughGrowthAndOthersFindNothing) {
    const auto originals = MakeObjects(3000);
    const auto copies = MakeObjects(3000);
    const auto strangers = MakeObjects(200);
    for (std::size_t reserved : {std::size_t{0}, std::size_t{5}, std::size_t{3000}}) {
        SCOPED_TRACE(reserved);
        engine::CopyMap map;
        map.reserve(reserved);
        for (std::size_t i = 0; i < originals.size(); ++i) {
            auto [at, added] = map.emplace(originals[i].get(), copies[i].get());
            ASSERT_TRUE(added);
            ASSERT_EQ(at->second, copies[i].get());
        }
        EXPECT_EQ(map.size(), originals.size());
        for (std::size_t i = 0; i < originals.size(); ++i) {
            auto it = map.find(originals[i].get());
            ASSERT_NE(it, map.end());
            EXPECT_EQ(it->first, originals[i].get());
            EXPECT_EQ(it->second, copies[i].get());
        }
        const engine::CopyMap& read = map;
        for (const auto& s : strangers) EXPECT_EQ(read.find(s.get()), read.end());
        EXPECT_EQ(read.find(nullptr), read.end());
    }
}

// Like a map: an original put in again keeps its first copy; null is never an original.
TEST(CopyMap, AnOriginalKeepsItsFirstCopyAndNullIsNoOriginal) {
    const auto objects = MakeObjects(3);
    engine::CopyMap map;
    ASSERT_TRUE(map.emplace(objects[0].get(), objects[1].get()).second);
    auto [at, added] = map.emplace(objects[0].get(), objects[2].get());
    EXPECT_FALSE(added);
    EXPECT_EQ(at->second, objects[1].get());
    EXPECT_FALSE(map.emplace(nullptr, objects[2].get()).second);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.find(objects[0].get())->second, objects[1].get());
}

// Emptied for the next copy, it holds none of the last one's entries and takes new ones.
TEST(CopyMap, ClearedItHoldsNothingOfTheLastCopyAndTakesTheNext) {
    const auto first = MakeObjects(400);
    const auto second = MakeObjects(400);
    engine::CopyMap map;
    for (std::size_t i = 0; i < first.size(); ++i) map.emplace(first[i].get(), second[i].get());
    map.clear();
    EXPECT_TRUE(map.empty());
    for (const auto& o : first) ASSERT_EQ(map.find(o.get()), map.end());
    for (std::size_t i = 0; i < second.size(); ++i) ASSERT_TRUE(map.emplace(second[i].get(), first[i].get()).second);
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(map.find(second[i].get())->second, first[i].get());
    for (const auto& o : first) EXPECT_EQ(map.find(o.get()), map.end());
}

}  // namespace
