/*
 * Turns skeleton JSON into clips of per-bone tracks, and plays one clip at a time by reading the
 * engine's clock. Starting a clip stores only its index, the loop setting, the skeleton and a
 * start time. The current time, completion and bone poses are worked out from these on each query.
 * Every query goes through Clip(), which gives null once the stored skeleton no longer matches the
 * assigned one. Pose() also keeps a cache of found bones, which Stop() invalidates.
 */
#include "engine/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/JsonPointer.h"
#include "engine/SkeletonData.h"

namespace engine {

namespace {

// currentAnimation() returns a reference, so its "nothing plays" answer needs a string that
// outlives the call.
const std::string kNone;

// A JSON pointer's part: '/' in a bone path must not read as a level.
}  // namespace

// --- data -------------------------------------------------------------------------------

int SkeletonData::IndexOf(std::string_view clipName) const {
    // The first match wins. FromJson relies on this search to notice a repeated name among the
    // clips it has already accepted.
    for (std::size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == clipName) return static_cast<int>(i);
    return -1;
}

const SkeletonClip* SkeletonData::Find(std::string_view clipName) const {
    const int i = IndexOf(clipName);
    // The pointer leads into the animations vector, so it holds only while that vector is neither
    // changed nor destroyed.
    return i < 0 ? nullptr : &animations[static_cast<std::size_t>(i)];
}

// Reads leniently: a bad animation or bone is skipped with a problem and its neighbours are still
// read. The `name` of the result stays empty here and is the caller's to set.
SkeletonData SkeletonData::FromJson(const nlohmann::json& j, std::vector<Problem>* problems) {
    auto problem = [problems](std::string pointer, std::string message) {
        if (problems) problems->push_back({std::move(pointer), std::move(message)});
    };
    SkeletonData data;
    if (!j.is_object() || !j.contains("animations") || !j["animations"].is_array()) {
        problem("", "expected {\"animations\": [animation, ...]}");
        return data;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "animations") problem("/" + PointerPart(it.key()), "unknown member of a skeleton");
    const nlohmann::json& list = j["animations"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& a = list[i];
        const std::string at = "/animations/" + std::to_string(i);
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
            a["name"].get<std::string>().empty()) {
            problem(at, "an animation needs a \"name\"");
            continue;
        }
        SkeletonClip clip;
        clip.name = a["name"].get<std::string>();
        if (data.IndexOf(clip.name) >= 0) {
            problem(at + "/name", "the animation \"" + clip.name + "\" is defined twice; the first is kept");
            continue;
        }
        for (auto m = a.begin(); m != a.end(); ++m)
            if (m.key() != "name" && m.key() != "duration" && m.key() != "bones")
                problem(at + "/" + PointerPart(m.key()), "unknown member of an animation");
        float lastKey = 0;
        if (auto bones = a.find("bones"); bones != a.end()) {
            if (!bones->is_object())
                problem(at + "/bones", "expected {bone path: {track: [keys]}}, got " + bones->dump());
            // The object test is repeated in the loop condition because key() throws on the
            // iterator of an array or a plain value. A malformed "bones" thus gives a clip without
            // bones.
            for (auto b = bones->begin(); bones->is_object() && b != bones->end(); ++b) {
                const std::string boneAt = at + "/bones/" + PointerPart(b.key());
                // Each part between slashes must be non-empty: "Jet/Drops" passes, while "",
                // "/Jet", "Jet/" and "Jet//Drops" are refused.
                if (b.key().empty() || b.key().front() == '/' || b.key().back() == '/' ||
                    b.key().find("//") != std::string::npos) {
                    problem(boneAt, "a bone is named by the path of a descendant (\"Jet/Drops\")");
                    continue;
                }
                if (!b->is_object()) {
                    problem(boneAt, "expected {track: [keys]}, got " + b->dump());
                    continue;
                }
                for (auto m = b->begin(); m != b->end(); ++m)
                    if (m.key() != "offset" && m.key() != "scale" && m.key() != "alpha" &&
                        m.key() != "rotation" && m.key() != "sprite")
                        problem(boneAt + "/" + PointerPart(m.key()),
                                "unknown track (one of offset, scale, alpha, rotation, sprite)");
                AnimationState bone;
                bone.name = b.key();
                // Keeps the latest key time over all bones: bones ending at 0.8 and 1.5 seconds
                // give 1.5. The reader's pointers are relative to the bone, so boneAt is put in
                // front of them.
                lastKey = std::max(
                    lastKey, ReadAnimationTracks(*b, bone, [&](const std::string& p, const std::string& m) {
                        problem(boneAt + p, m);
                    }));
                clip.bones.push_back(std::move(bone));
            }
        }
        clip.duration = lastKey;
        if (auto d = a.find("duration"); d != a.end()) {
            // Zero is accepted, and so is a duration shorter than the last key. A negative or
            // non-numeric value is reported and the last key's time stays.
            if (d->is_number() && d->get<double>() >= 0 && std::isfinite(d->get<double>()))
                clip.duration = d->get<float>();
            else
                problem(at + "/duration",
                        "expected a number of seconds, got " + d->dump() + "; it lasts until its last key");
        }
        // Done only after all bones are read, since a later bone or an explicit duration can still
        // change the clip's length.
        for (AnimationState& bone : clip.bones) bone.length = clip.duration;
        data.animations.push_back(std::move(clip));
    }
    return data;
}

// --- playing ------------------------------------------------------------------------------

void SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loopIt) {
    if (track != 0) {
        if (HasOwner())
            engine().log.Warning("SkeletonAnimation on \"" + this->name() + "\": track " +
                                 std::to_string(track) + " is not played (track 0 is the only one)");
        return;
    }
    const int clip = skeleton ? skeleton->IndexOf(name) : -1;
    if (clip < 0) {
        if (HasOwner())
            engine().log.Warning(
                "SkeletonAnimation on \"" + this->name() + "\": no animation \"" + std::string(name) +
                "\" to play" + (skeleton ? " in the skeleton \"" + skeleton->name + "\"" : " (no skeleton)"));
        return;
    }
    // Must be set before Play(), which copies `loop` into playLoop_. Both failure paths above
    // return earlier, so a refused request leaves the current animation and the authored fields as
    // they were.
    loop = loopIt;
    // What is played now is what plays when the object is shown again.
    animationName = std::string(name);
    Play(clip);
}

void SkeletonAnimation::SetAnimation(std::string_view name) {
    SetAnimation(0, name, loop);
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const {
    return skeleton && skeleton->IndexOf(name) >= 0;
}

float SkeletonAnimation::Duration(std::string_view name) const {
    const SkeletonClip* c = skeleton ? skeleton->Find(name) : nullptr;
    return c ? c->duration : 0.0f;
}

void SkeletonAnimation::Play(int clip) {
    // An inactive rig keeps the request: it plays from its start when shown.
    if (!HasOwner() || !isActiveAndEnabled()) return Stop();
    clip_ = clip;
    playLoop_ = loop;
    // Shares ownership of the skeleton, so clip_ can be checked against the very object it
    // indexes, even after the public field is reassigned.
    playing_ = skeleton;
    // Counting from the frame's clock makes the first frame's time 0: the time starts with
    // the next frame's delta, as an Animator's does.
    startClock_ = engine().time.time;
}

void SkeletonAnimation::Stop() {
    clip_ = -1;
    playing_.reset();
    // Makes the next Pose() look the bones up again. missingTold is kept, so replaying a clip does
    // not log the same missing bone twice.
    bones_.clip = nullptr;
}

const SkeletonClip* SkeletonAnimation::Clip() const {
    // A skeleton swapped under a playing animation ends it.
    if (clip_ < 0 || !skeleton || skeleton != playing_) return nullptr;
    return &skeleton->animations[static_cast<std::size_t>(clip_)];
}

double SkeletonAnimation::Elapsed() const {
    if (!Clip() || !HasOwner()) return 0;
    // Started at 10 with timeScale 0.5, a clock of 13 gives 1.5 seconds. A negative timeScale is
    // held at 0 and does not play backwards.
    return std::max(0.0, (engine().time.time - startClock_) * static_cast<double>(timeScale));
}

const std::string& SkeletonAnimation::currentAnimation() const {
    const SkeletonClip* c = Clip();
    return c ? c->name : kNone;
}

double SkeletonAnimation::currentTime() const {
    const SkeletonClip* c = Clip();
    if (!c) return 0;
    const double t = Elapsed(), d = c->duration;
    // With a duration of 2, an elapsed 5 wraps to 1. A zero duration is answered separately
    // because fmod by zero gives NaN.
    if (playLoop_) return d > 0 ? std::fmod(t, d) : 0.0;
    return std::min(t, d);
}

bool SkeletonAnimation::IsComplete() const {
    const SkeletonClip* c = Clip();
    // Compares the unwrapped time, so a clip of zero duration that does not loop is complete as
    // soon as it starts.
    return c && !playLoop_ && Elapsed() >= static_cast<double>(c->duration);
}

void SkeletonAnimation::OnEnable() {
    if (!animationName.empty() && skeleton) {
        const int clip = skeleton->IndexOf(animationName);
        if (clip >= 0)
            Play(clip);
        else
            engine().log.Warning("SkeletonAnimation on \"" + name() + "\": no animation \"" + animationName +
                                 "\" in the skeleton \"" + skeleton->name + "\"");
    }
}

void SkeletonAnimation::OnDisable() {
    Stop();
}

// --- bones --------------------------------------------------------------------------------

std::vector<SkeletonAnimation::BonePose> SkeletonAnimation::Pose() const {
    std::vector<BonePose> out;
    const SkeletonClip* c = Clip();
    if (!c) return out;
    // Found again when the animation changes or a found bone was destroyed.
    bool stale = bones_.clip != c;
    // `found` tells a bone that was destroyed from one that was never there. Only the first forces
    // a new search; otherwise a missing bone would cause a lookup on every call.
    for (std::size_t i = 0; !stale && i < bones_.refs.size(); ++i) stale = bones_.found[i] && !bones_.refs[i];
    if (stale) {
        bones_.clip = c;
        bones_.refs.clear();
        bones_.found.clear();
        for (const AnimationState& b : c->bones) {
            GameObject* o = gameObject().Find(b.name);
            if (!o && bones_.missingTold.insert(c->name + "\n" + b.name).second)
                engine().log.Error("SkeletonAnimation on \"" + name() + "\": the skeleton \"" +
                                   skeleton->name + "\" keys the bone \"" + b.name + "\" in \"" + c->name +
                                   "\", which is not under it");
            // Missing bones are stored as null too, keeping refs and found index for index with
            // the clip's bones.
            bones_.refs.emplace_back(o);
            bones_.found.push_back(o != nullptr);
        }
    }
    const double t = currentTime();
    out.reserve(bones_.refs.size());
    // The shared index pairs each object with its own tracks. Bones without an object are skipped,
    // so the result can be shorter than the clip's bone list.
    for (std::size_t i = 0; i < bones_.refs.size(); ++i)
        if (const GameObject* o = bones_.refs[i].get()) out.push_back({o, c->bones[i].Sample(t)});
    return out;
}

}  // namespace engine
