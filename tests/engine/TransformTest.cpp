/*
 * Checks the world placement of objects in a hierarchy, and of copies made of them, against
 * reference formulas. The Ref functions walk up the parents and combine the local values level by
 * level; exact results are compared through Bits, so even the sign of a zero counts. BuildChain
 * turns rows of kChains into nested objects, while the last case sets its own parents against
 * lists of awkward values. The copy cases look at what Instantiate carries over and which scene
 * the copy joins.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

using namespace engine;
using testing_support::MakeEngine;

namespace {

// The world values by the one-level formulas, written out here level by level: positions
// feed hit tests and pinned shots, so the engine's answers must match these to the bit.
glm::quat RefRotation(const GameObject& o) {
    // Quaternion products do not commute: the parent's turn stands on the left, so the object's
    // own is applied first.
    return o.parent() ? RefRotation(*o.parent()) * o.transform.localRotation : o.transform.localRotation;
}
glm::vec3 RefScale(const GameObject& o) {
    return o.parent() ? RefScale(*o.parent()) * o.transform.localScale : o.transform.localScale;
}
glm::vec3 RefPosition(const GameObject& o) {
    if (!o.parent()) return o.transform.localPosition;
    const GameObject& p = *o.parent();
    // The offset is scaled, then turned, then moved, by the parent's values; the object's own turn
    // and scale do not shift it. Keep the grouping, since another order of the float operations
    // may round differently and miss the engine's bits.
    return RefPosition(p) + RefRotation(p) * (RefScale(p) * o.transform.localPosition);
}
// Undoes the steps in reverse: take off the position, turn back, divide by the scale. It uses the
// object's own world values, so for a child's local position it is called with the parent.
glm::vec3 RefInverse(const GameObject& o, const glm::vec3& world) {
    const glm::vec3 s = RefScale(o);
    const glm::vec3 v = glm::inverse(RefRotation(o)) * (world - RefPosition(o));
    // An axis flattened to zero scale has lost its coordinate; it gives 0 here, where the division
    // would give an infinity or NaN.
    auto safe = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}

// Floats compared with == would take 0 and -0 as equal and a NaN as unequal to itself; as bit
// patterns the first pair differs and an identical NaN matches.
std::vector<std::uint32_t> Bits(const glm::vec3& v) {
    return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y), std::bit_cast<std::uint32_t>(v.z)};
}
std::vector<std::uint32_t> Bits(const glm::quat& q) {
    return {std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
            std::bit_cast<std::uint32_t>(q.z)};
}

struct Level {
    glm::vec3 position;
    // Euler angles about x, y and z; BuildChain converts them to radians and then to a quaternion.
    glm::vec3 degrees;
    glm::vec3 scale;
};

// Chains from the root down, with turns, uneven scales, a flat (zero) axis and a mirror.
const std::vector<std::vector<Level>> kChains = {
    {{{1.5f, -2.25f, 0.0f}, {0, 0, 0}, {1, 1, 1}}},
    {{{3.1f, 0.7f, -1.0f}, {0, 0, 33.0f}, {0.8f, 1.3f, 1.0f}}, {{-0.45f, 2.9f, 0.1f}, {10.0f, 0, -71.0f}, {2.0f, 0.5f, 1.0f}}},
    {{{0.3f, 0.3f, 0.3f}, {0, 0, 90.0f}, {1.7f, 1.7f, 1.0f}},
     {{5.0f, -4.0f, 0.0f}, {0, 0, -12.5f}, {0.9f, 1.1f, 0.0f}},
     {{-1.25f, 0.125f, 2.0f}, {45.0f, 30.0f, 15.0f}, {-1.0f, 3.0f, 0.25f}},
     {{0.01f, -7.5f, 0.0f}, {0, 0, 179.0f}, {0.333f, 0.666f, 1.0f}}},
};

// Builds the chain under a root made in the scene; returns the objects root first.
std::vector<GameObject*> BuildChain(Scene& s, const std::vector<Level>& chain) {
    // An empty chain would give an empty list, on which the callers' back() is not allowed; each
    // row of kChains has at least one level.
    std::vector<GameObject*> out;
    GameObject* parent = nullptr;
    for (const Level& l : chain) {
        GameObject& o = s.Create("L" + std::to_string(out.size()), parent);
        o.transform.localPosition = l.position;
        o.transform.localRotation = glm::quat(glm::radians(l.degrees));
        o.transform.localScale = l.scale;
        out.push_back(&o);
        parent = &o;
    }
    return out;
}

}  // namespace

TEST(TransformWorld, EveryLevelOfAChainMatchesTheOneLevelFormulasToTheBit) {
    auto e = MakeEngine([](Scene&) {});
    Scene& s = *e->activeScene();
    const glm::vec3 world{2.75f, -1.5f, 0.5f};
    const glm::vec3 local{-0.6f, 1.9f, 0.0f};
    for (std::size_t c = 0; c < kChains.size(); ++c) {
        SCOPED_TRACE("chain " + std::to_string(c));
        // Each level is checked, not just the leaf, so a failure shows the depth at which the
        // engine and the formulas part.
        for (GameObject* o : BuildChain(s, kChains[c])) {
            SCOPED_TRACE(o->name);
            EXPECT_EQ(Bits(o->transform.position()), Bits(RefPosition(*o)));
            EXPECT_EQ(Bits(o->transform.rotation()), Bits(RefRotation(*o)));
            EXPECT_EQ(Bits(o->transform.lossyScale()), Bits(RefScale(*o)));
            EXPECT_EQ(Bits(o->transform.InverseTransformPoint(world)), Bits(RefInverse(*o, world)));
            // A point given in the object's own space goes through its own scale and turn, unlike
            // its position, which uses the parent's.
            const glm::vec3 refPoint = RefPosition(*o) + RefRotation(*o) * (RefScale(*o) * local);
            EXPECT_EQ(Bits(o->transform.TransformPoint(local)), Bits(refPoint));
        }
    }
}

TEST(TransformWorld, PlacingPositionAndRotationAtOnceEqualsPlacingThemInTurn) {
    auto e = MakeEngine([](Scene&) {});
    Scene& s = *e->activeScene();
    const glm::vec3 world{-3.3f, 4.4f, 0.0f};
    const glm::quat turn = glm::quat(glm::radians(glm::vec3(0, 0, 57.0f)));
    for (std::size_t c = 0; c < kChains.size(); ++c) {
        SCOPED_TRACE("chain " + std::to_string(c));
        GameObject* leaf = BuildChain(s, kChains[c]).back();
        GameObject& a = s.Create("a", leaf);
        GameObject& b = s.Create("b", leaf);
        a.transform.SetPosition(world);
        a.transform.SetRotation(turn);
        b.transform.SetPositionAndRotation(world, turn);
        EXPECT_EQ(Bits(a.transform.localPosition), Bits(b.transform.localPosition));
        EXPECT_EQ(Bits(a.transform.localRotation), Bits(b.transform.localRotation));
        // Where a parent is not flat, the world value comes back.
        if (c != 2) {
            EXPECT_NEAR(b.transform.position().x, world.x, 1e-4f);
            EXPECT_NEAR(b.transform.position().y, world.y, 1e-4f);
            // A dot product near 1 means the same turn with the same sign; the negated quaternion,
            // an equal turn, would give -1.
            EXPECT_NEAR(glm::dot(b.transform.rotation(), turn), 1.0f, 1e-5f);
        }
    }
}

TEST(TransformWorld, ACopyIsPlacedInItsParentsSpaceBeforeItWakes) {
    struct SeesItsPlace : Component {
        glm::vec3* seen = nullptr;
        void Awake() override {
            if (seen) *seen = transform().position();
        }
    };
    glm::vec3 seen{0.0f};
    GameObject* parent = nullptr;
    GameObject* original = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        // This parent is turned and unevenly scaled, so a world position taken for a local one
        // would show.
        parent = BuildChain(s, kChains[1]).back();
        original = &s.Create("Original");
        original->SetActive(false);
        original->AddComponentWith<SeesItsPlace>([&seen](SeesItsPlace& c) { c.seen = &seen; });
    });
    original->SetActive(true);
    // Waking the original may have written here; clearing it makes sure that what is read below
    // came from the copy, whose component has to carry the same pointer.
    seen = glm::vec3(0.0f);
    const glm::vec3 at{1.25f, -0.75f, 0.0f};
    GameObject& copy = e->Instantiate(*original, at, glm::quat(1, 0, 0, 0), parent);
    EXPECT_EQ(copy.parent(), parent);
    EXPECT_EQ(Bits(copy.transform.localPosition), Bits(RefInverse(*parent, at)));
    EXPECT_NEAR(seen.x, at.x, 1e-4f);
    EXPECT_NEAR(seen.y, at.y, 1e-4f);
    // The product with the identity is written out, because it can change the sign of a zero and
    // the comparison is by bits.
    EXPECT_EQ(Bits(copy.transform.localRotation), Bits(glm::inverse(RefRotation(*parent)) * glm::quat(1, 0, 0, 0)));
}

TEST(CopyShell, ACopyCarriesNameTagPlacementAndActiveFlagOfEachObjectOfTheTree) {
    GameObject* original = nullptr;
    auto e = MakeEngine([&](Scene& s) {
        // Names past the short-string size and a child that is off, under one that is on.
        original = &s.Create("A template whose name is long enough to be kept apart");
        original->tag = "Piece with a long tag, kept apart too";
        original->transform.localPosition = {1.0f, 2.0f, 3.0f};
        original->transform.localScale = {0.5f, 2.0f, 1.0f};
        GameObject& off = s.Create("Off child", original);
        off.tag = "Off";
        off.transform.localRotation = glm::quat(glm::radians(glm::vec3(0, 0, 30.0f)));
        off.SetActive(false);
        // On by its own flag but under a parent that is off: activeSelf and activeInHierarchy must
        // differ on the copy.
        s.Create("On grandchild", &off).tag = "Grand";
    });
    GameObject& copy = e->Instantiate(*original);
    ASSERT_EQ(copy.childCount(), 1);
    GameObject& off = *copy.GetChild(0);
    ASSERT_EQ(off.childCount(), 1);
    GameObject& grand = *off.GetChild(0);
    EXPECT_EQ(copy.name, original->name);
    EXPECT_EQ(copy.tag, original->tag);
    EXPECT_EQ(Bits(copy.transform.localPosition), Bits(original->transform.localPosition));
    EXPECT_EQ(Bits(copy.transform.localScale), Bits(original->transform.localScale));
    EXPECT_EQ(off.name, "Off child");
    EXPECT_EQ(off.tag, "Off");
    EXPECT_EQ(Bits(off.transform.localRotation), Bits(original->GetChild(0)->transform.localRotation));
    EXPECT_FALSE(off.activeSelf());
    EXPECT_FALSE(off.activeInHierarchy());
    EXPECT_EQ(grand.tag, "Grand");
    EXPECT_TRUE(grand.activeSelf());
    EXPECT_FALSE(grand.activeInHierarchy());
    EXPECT_EQ(&grand.scene(), &copy.scene());
    // The copy's strings are its own.
    copy.name += " (changed)";
    EXPECT_EQ(original->name, "A template whose name is long enough to be kept apart");
}

TEST(CopyShell, ACopyUnderAParentOfAnotherSceneJoinsThatScene) {
    GameObject* original = nullptr;
    auto e = MakeEngine([&](Scene& s) { original = &s.Create("Original"); });
    GameObject& keeper = e->activeScene()->Create("Keeper");
    e->DontDestroyOnLoad(keeper);
    // The case means something only if the keeper has really moved to another scene, hence an
    // assertion that ends it otherwise.
    ASSERT_NE(&keeper.scene(), e->activeScene());
    GameObject& copy = e->Instantiate(*original, &keeper);
    EXPECT_EQ(&copy.scene(), &keeper.scene());
    EXPECT_EQ(copy.parent(), &keeper);
    EXPECT_EQ(keeper.GetChild(0), &copy);
}

// Under a parent that is neither turned nor scaled, placing is done without the general
// formulas; every sign of zero, a tiny, a huge and a non-finite value must still come out to
// the bit as the formulas give them, and so under the parents that take the general way.
TEST(TransformWorld, PlacingUnderAnUnturnedParentGivesTheFormulasAnswerToTheBitForEverySignOfZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The smallest subnormal float, which becomes zero if a step flushes or rounds it away.
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Parent {
        const char* what;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        bool nested;  // under an unturned root of its own
    };
    // The first four parents are neither turned nor scaled, the last three are one or the other.
    // The fourth equals the identity under == but not by bits.
    const Parent parents[] = {
        {"unturned root", {0, -0.5f, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}, false},
        {"unturned at the origin", {0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}, false},
        {"unturned under an unturned root", {-0.0f, 2.5f, -0.0f}, glm::quat(1, 0, 0, 0), {1, 1, 1}, true},
        {"identity with negative zeros", {1, 1, 0}, glm::quat(1, -0.0f, -0.0f, -0.0f), {1, 1, 1}, false},
        {"turned", {1, 1, 0}, glm::quat(glm::radians(glm::vec3(0, 0, 30.0f))), {1, 1, 1}, false},
        {"scaled", {1, 1, 0}, glm::quat(1, 0, 0, 0), {2, 1, 1}, false},
        {"mirrored", {1, 1, 0}, glm::quat(1, 0, 0, 0), {-1, 1, 1}, false},
    };
    const glm::vec3 positions[] = {
        {0, 0, 0},        {-0.0f, -0.0f, -0.0f}, {-0.0f, 0.5f, 0},   {3.5f, -0.0f, -0.0f}, {-2.0f, -0.5f, 0},
        {0.25f, 7, -0.0f}, {tiny, -tiny, 0},     {1e30f, -1e30f, 0}, {inf, 0, 0},          {nan, 1, -0.0f},
    };
    // Not all of these are unit quaternions; the formula does not normalise the turn, so the
    // engine must not either.
    const glm::quat rotations[] = {
        glm::quat(1, 0, 0, 0),
        glm::quat(1, -0.0f, -0.0f, -0.0f),
        glm::quat(-0.0f, -0.0f, -0.0f, -1),
        glm::quat(0, 1, 0, -0.0f),
        glm::angleAxis(-glm::pi<float>() / 4.0f, glm::vec3(0, 0, 1)),
        glm::quat(glm::radians(glm::vec3(10.0f, -20.0f, 140.0f))),
        glm::quat(tiny, -0.0f, 0, -tiny),
        glm::quat(inf, 0, 0, 0),
        glm::quat(1, nan, 0, 0),
    };
    auto e = MakeEngine([](Scene&) {});
    Scene& s = *e->activeScene();
    for (const Parent& p : parents) {
        // Without a top the parent is itself a root; the nested row gets a moved root whose offset
        // also holds a negative zero.
        GameObject* top = p.nested ? &s.Create("root") : nullptr;
        if (top) top->transform.localPosition = {0.0f, -0.0f, 0.5f};
        GameObject& parent = s.Create(p.what, top);
        parent.transform.localPosition = p.position;
        parent.transform.localRotation = p.rotation;
        parent.transform.localScale = p.scale;
        GameObject& o = s.Create("placed", &parent);
        for (const glm::vec3& at : positions)
            for (const glm::quat& turn : rotations) {
                SCOPED_TRACE(std::string(p.what) + " at " + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
                             std::to_string(at.z) + " turn " + std::to_string(turn.w) + "," + std::to_string(turn.x) +
                             "," + std::to_string(turn.y) + "," + std::to_string(turn.z));
                // The same object is placed again for each pair, 10 positions by 9 turns under
                // each parent, so a call must overwrite both values completely, whatever the
                // previous one left, NaN included.
                o.transform.SetPositionAndRotation(at, turn);
                EXPECT_EQ(Bits(o.transform.localPosition), Bits(RefInverse(parent, at)));
                EXPECT_EQ(Bits(o.transform.localRotation), Bits(glm::inverse(RefRotation(parent)) * turn));
            }
    }
}
