#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectMemory.h"

namespace {

using engine::detail::AllocateObject;
using engine::detail::FreeObject;

// Blocks of every kept size and one beyond stay distinct and keep what is written into them
// while they live, through rounds of freeing and reuse.
TEST(ObjectMemory, BlocksStayDistinctAndIntactThroughReuse) {
    for (std::size_t size : {1u, 16u, 24u, 40u, 200u, 1024u, 1500u}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 3; ++round) {
            std::vector<unsigned char*> blocks;
            for (int i = 0; i < 300; ++i) {
                auto* b = static_cast<unsigned char*>(AllocateObject(size));
                ASSERT_NE(b, nullptr);
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
                std::memset(b, i & 0xff, size);
                blocks.push_back(b);
            }
            EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
            for (int i = 0; i < 300; ++i)
                for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(blocks[static_cast<std::size_t>(i)][k], i & 0xff);
            // Freed in an order of their own, as objects die.
            for (std::size_t i = 0; i < blocks.size(); i += 2) FreeObject(blocks[i], size);
            for (std::size_t i = 1; i < blocks.size(); i += 2) FreeObject(blocks[i], size);
        }
    }
#if !defined(__SANITIZE_ADDRESS__)
    // Kept for reuse: the next block of a size is the one freed last.
    void* a = AllocateObject(48);
    FreeObject(a, 48);
    EXPECT_EQ(AllocateObject(48), a);
    FreeObject(a, 48);
#endif
}

// A block freed on another thread than it was made on, and a thread ending with blocks kept.
TEST(ObjectMemory, BlocksMayBeFreedOnAnotherThread) {
    std::vector<void*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 100; ++i) made.push_back(AllocateObject(64));
        for (int i = 0; i < 50; ++i) FreeObject(AllocateObject(32), 32);  // kept when the thread ends
    });
    maker.join();
    for (void* b : made) FreeObject(b, 64);
    std::vector<void*> again;
    for (int i = 0; i < 100; ++i) again.push_back(AllocateObject(64));
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
    for (void* b : again) FreeObject(b, 64);
}

// Scene objects and components made and destroyed by the thousand, in several engines on
// threads at once: every reference reads as gone after its object's end, every live one holds.
TEST(ObjectMemory, ObjectsComeAndGoInEnginesOnThreads) {
    auto play = [] {
        engine::Engine::Settings settings;
        settings.logEcho = false;
        engine::Engine e(settings);
        e.RegisterScene("S", [](engine::Scene&) {});
        e.LoadSceneNow("S");
        std::vector<engine::Ref<engine::GameObject>> gone, kept;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 100; ++i) {
                engine::GameObject& o = e.activeScene()->Create("o" + std::to_string(i));
                e.activeScene()->Create("child", &o);
                (i % 2 ? gone : kept).emplace_back(&o);
            }
            for (auto& r : gone)
                if (r) e.Destroy(*r);
            e.Frame(1.0 / 60);
            for (auto& r : gone) EXPECT_FALSE(r);
            gone.clear();
        }
        for (auto& r : kept) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->childCount(), 1);
            EXPECT_EQ(r->name[0], 'o');
        }
    };
    std::thread a(play), b(play);
    play();
    a.join();
    b.join();
}

}  // namespace
