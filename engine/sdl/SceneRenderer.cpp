/*
 * Draws an engine's world sprites, particle effects and canvases through an SDL renderer. A frame
 * first sorts and places the world sprites, posed by animators and rigs and clipped by masks, then
 * adds the particles, and last the canvases with their images and labels. Almost all pictures pass
 * through DrawSprite, which gets a texture from Texture, which in turn relies on Info for the SVG
 * text and its declared size. These steps share caches in Impl: SVG facts, rasterised textures and
 * effect looks stay as long as the renderer, while labels and resized copies are dropped when
 * unused. Content that cannot be drawn is logged once and skipped.
 */
#include "engine/sdl/SceneRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <glm/gtc/quaternion.hpp>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ParticleEffect.h"
#include "engine/Random.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/sdl/RigPose.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/SvgSprite.h"
#include "engine/sdl/TextRenderer.h"

namespace engine::sdl {

namespace {

// What the animators of an object and its parents do to it this frame.
struct Pose {
    glm::vec3 offset{0.0f};
    glm::vec3 scale{1.0f};
    float alpha = 1.0f;
    float rotation = 0.0f;
    // Comes from the object's own animator; a parent's sprite does not pass down.
    std::string sprite;
    glm::vec3 tint{1.0f};
};

// Walks from the object to the root, adding offsets and rotations and multiplying scale, alpha and
// tint. Offsets are summed as they are: a parent's scale or rotation does not change the offset of
// a child.
Pose PoseOf(const GameObject& obj) {
    Pose p;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        const Animator* a = o->GetComponent<Animator>();
        // A missing or disabled animator adds nothing, but the walk goes on to the parents.
        if (!a || !a->isActiveAndEnabled()) continue;
        AnimationPose s = a->Sample();
        if (s.offset) p.offset += *s.offset;
        if (s.scale) p.scale *= *s.scale;
        if (s.alpha) p.alpha *= *s.alpha;
        if (s.rotation) p.rotation += *s.rotation;
        if (o == &obj && s.sprite) p.sprite = *s.sprite;
        if (s.tint) p.tint *= *s.tint;
    }
    return p;
}

// Turns a 0 to 1 channel into a byte, rounding to the nearest: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Color Tinted(Color c, const Pose& pose) {
    c.r *= pose.tint.r;
    c.g *= pose.tint.g;
    c.b *= pose.tint.b;
    c.a *= pose.alpha;
    return c;
}

// A quarter turn has w = z = 0.707, so the arguments are 1 and 0 and the result is 90 degrees.
float ZDegrees(const glm::quat& q) {
    // The turn about the axis facing the viewer, as 2D sprites use it.
    return glm::degrees(std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)));
}

}  // namespace

// The constructor fills the members from `renderer` to `looks` by position, so a new member
// belongs after `looks` and with an initialiser of its own.
struct SceneRenderer::Impl {
    SDL_Renderer* renderer;
    Settings settings;
    TextRenderer* text;

    // What is known of a sprite file. A failed read is stored as well, with `ok` false, so that a
    // bad file is not tried again every frame.
    struct SvgInfo {
        float width = 0, height = 0;  // in SVG units
        int elements = 0;
        bool ok = false;
        std::string text;  // the file, kept so that each size is rasterised without reading it again
    };
    std::unordered_map<std::string, SvgInfo> info;
    // Rasterised sprites by name and pixel size.
    std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures;
    // Identifies a rendered label. The comparison has to take in each member, or two different
    // labels would share one texture.
    struct TextKey {
        std::string text;
        int size, width, align;
        Uint32 color;
        bool operator<(const TextKey& o) const {
            return std::tie(text, size, width, align, color) < std::tie(o.text, o.size, o.width, o.align, o.color);
        }
    };
    // A null texture records a label that could not be rendered, so that it is not tried again on
    // each frame.
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::int64_t lastUsed = 0;
    };
    std::map<TextKey, TextEntry> texts;
    std::vector<std::string> missing;
    std::int64_t frame = 0;
    std::unordered_map<std::string, ParticleLook> looks;
    // Set at the start of each Draw.
    Log* log = nullptr;  // the engine drawn now, for what is wrong with its content
    std::set<std::string> reported{};
    // Rasterised sprites without a transparent pixel: drawn fully opaque they are copied, not
    // blended (the same pixels, a fraction of the work).
    std::unordered_set<SDL_Texture*> opaque{};
    // A software renderer scales a sprite pixel by pixel on every draw, several times the
    // cost of an unscaled copy. There a sprite drawn at a size other than its rasterisation's
    // is drawn from a copy sampled once at that size, the way the scaled draw samples it.
    bool sampleOnce = false;
    // A null texture means that the copy could not be made; the sprite is then drawn scaled from
    // its rasterisation.
    struct SizedCopy {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
    };
    // By rasterisation (kept as long as the renderer) and drawn size.
    std::map<std::tuple<SDL_Texture*, int, int>, SizedCopy> copies{};

    // One line a problem, however often the frame meets it.
    void Problem(const std::string& line) {
        if (reported.insert(line).second && log) log->Error(line);
    }

    // Reads an effect's JSON on first use and keeps the result. Keys that are absent or of the
    // wrong type fall back to defaults, and a file that is missing or malformed gives the default
    // look.
    const ParticleLook& Look(const std::string& effect) {
        auto it = looks.find(effect);
        if (it != looks.end()) return it->second;
        ParticleLook look;
        // Effect names come from content: one that leads out of the effects folder is not read.
        std::string why;
        const auto path = engine::files::InsideFolder(settings.effectsDir, effect + ".json", &why);
        if (!path) Problem("effect \"" + effect + "\": its name " + why + "; drawn with the default look");
        // A refused name becomes an empty path, which opens nothing. Parsing without exceptions
        // then yields a value that is not an object, and the defaults stand.
        std::ifstream in(path.value_or(std::filesystem::path()));
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object()) {
            auto num = [&j](const char* k, float d) { return j.contains(k) && j[k].is_number() ? j[k].get<float>() : d; };
            // Accepts a number or a pair: 3 means from 3 to 3, [1, 4] means from 1 to 4. Anything
            // else leaves the bounds as they were.
            auto range = [&j](const char* k, float& lo, float& hi) {
                if (!j.contains(k)) return;
                if (j[k].is_number()) lo = hi = j[k].get<float>();
                if (j[k].is_array() && j[k].size() == 2 && j[k][0].is_number() && j[k][1].is_number()) {
                    lo = j[k][0].get<float>();
                    hi = j[k][1].get<float>();
                }
            };
            if (j.contains("sprite") && j["sprite"].is_string()) look.sprite = j["sprite"].get<std::string>();
            // The upper bound caps the work one effect can ask for in a frame.
            look.count = std::clamp(static_cast<int>(num("count", 12)), 0, 200);
            // Ages are divided by the lifetime, so it must stay above zero.
            look.lifetime = std::max(0.01f, num("lifetime", 0.6f));
            range("speed", look.speedMin, look.speedMax);
            range("size", look.sizeMin, look.sizeMax);
            look.gravity = num("gravity", -9);
            look.endSize = num("endSize", 0.05f);
            look.spin = num("spin", 0);
            if (j.contains("colors") && j["colors"].is_array()) {
                look.colors.clear();
                // Colours are packed with red in the top byte and alpha in the lowest, so opaque
                // red is 0xFF0000FF. Strings that do not parse are passed over.
                for (const auto& c : j["colors"])
                    if (c.is_string())
                        if (auto col = Color::FromHex(c.get<std::string>()))
                            look.colors.push_back((std::uint32_t{Channel(col->r)} << 24) | (std::uint32_t{Channel(col->g)} << 16) |
                                                  (std::uint32_t{Channel(col->b)} << 8) | std::uint32_t{Channel(col->a)});
                // Particles pick a colour by index, so the list must hold at least one.
                if (look.colors.empty()) look.colors.push_back(0xFFFFFFFFu);
            }
            look.trail = j.contains("trail") && j["trail"].is_boolean() && j["trail"].get<bool>();
            // Reads one optional shape object and adds it when it names a sprite; a shape without
            // one could not be drawn.
            auto shape = [&j](const char* k, std::vector<ParticleLook::Shape>& into) {
                if (!j.contains(k) || !j[k].is_object()) return;
                const nlohmann::json& o = j[k];
                auto f = [&o](const char* n, float d) { return o.contains(n) && o[n].is_number() ? o[n].get<float>() : d; };
                auto str = [&o](const char* n) { return o.contains(n) && o[n].is_string() ? o[n].get<std::string>() : std::string(); };
                ParticleLook::Shape sh;
                sh.sprite = str("sprite");
                sh.lifetime = std::max(0.01f, f("lifetime", sh.lifetime));
                sh.width = f("width", sh.width);
                sh.speed = f("speed", sh.speed);
                sh.column = str("axis") == "column";
                sh.from = f("from", sh.from);
                sh.to = f("to", sh.to);
                sh.state = str("state");
                if (!sh.sprite.empty()) into.push_back(sh);
            };
            shape("sweep", look.sweeps);
            shape("ring", look.rings);
            shape("arcs", look.arcs);
        }
        // References into this map survive later insertions, so callers may hold on to the look.
        return looks.emplace(effect, look).first->second;
    }

    // A sprite mask in screen pixels (y down): the object whose descendants it clips, the layer
    // and the rectangles.
    struct ScreenMask {
        const GameObject* owner = nullptr;
        int layer = 0;
        std::vector<SDL_Rect> rects;
    };

    // The bounds on the screen of the sprite mask nearest above `o` (any layer), if any.
    static std::optional<SDL_Rect> MaskBounds(const std::vector<ScreenMask>& masks, const GameObject& o) {
        // The outer loop climbs the parents, so the nearest mask wins over one further up.
        for (const GameObject* a = &o; a; a = a->parent())
            for (const ScreenMask& m : masks) {
                // A mask with no rectangles is passed over here and the search continues upwards,
                // unlike in MaskOf, where it hides its sprites.
                if (m.owner != a || m.rects.empty()) continue;
                SDL_Rect box = m.rects.front();
                for (const SDL_Rect& r : m.rects) SDL_UnionRect(&box, &r, &box);
                return box;
            }
        return std::nullopt;
    }

    // Draws the sweeps, rings and arcs of an effect from its running time alone, with nothing
    // stored between frames. Each shape has its own lifetime and drops out when that has passed.
    void DrawShapes(Engine& e, const Camera& cam, float pxPerWorld, const ParticleEffect& fx, const ParticleLook& look,
                    const std::vector<ScreenMask>& masks) {
        const float t = fx.time();
        const float height = static_cast<float>(e.screen.height);
        const glm::vec3 o = cam.WorldToScreenPoint(fx.transform().position());
        // Screen points come with y up from the bottom, while SDL counts down from the top.
        const float ox = o.x, oy = height - o.y;
        // Full strength for the first 60% of the life, then a straight fall to zero: at 0.8 the
        // alpha is 0.2 / 0.4 = 0.5.
        auto fade = [](float life) { return life < 0.6f ? 1.0f : std::max(0.0f, (1.0f - life) / 0.4f); };
        for (const ParticleLook::Shape& sh : look.sweeps) {
            if (t > sh.lifetime || !Info(sh.sprite).ok) continue;
            const float life = t / sh.lifetime;
            // The bar grows both ways from the effect, hence the doubling, and stops at 12 world
            // units a side. At speed 20 after 0.3 s it reaches 6 units each way, 12 in all.
            const float length = 2.0f * std::min(sh.speed * t, 12.0f) * pxPerWorld;
            // Starts a quarter thicker than its set width and thins down to it over its life.
            const float thick = sh.width * pxPerWorld * (1.0f + 0.25f * (1.0f - life));
            // The bar is clipped to the box around the nearest mask's rectangles, gaps between
            // them included.
            const std::optional<SDL_Rect> clip = MaskBounds(masks, fx.gameObject());
            if (clip) SDL_RenderSetClipRect(renderer, &*clip);
            Color c = Color::white();
            c.a = fade(life);
            if (sh.column)
                DrawSprite(sh.sprite, ox, oy, length, thick, 90.0f, c, false, false);
            else
                DrawSprite(sh.sprite, ox, oy, length, thick, 0.0f, c, false, false);
            // A clip stays set in SDL until it is cleared, and would cut whatever is drawn next.
            if (clip) SDL_RenderSetClipRect(renderer, nullptr);
        }
        for (const ParticleLook::Shape& sh : look.rings) {
            if (t > sh.lifetime || !Info(sh.sprite).ok) continue;
            const float life = t / sh.lifetime;
            // Fast at first, then slowing: halfway through the life 75% of the growth is done, so
            // a ring from 1 to 5 units is 4 units wide.
            const float eased = 1.0f - (1.0f - life) * (1.0f - life);
            const float d = (sh.from + (sh.to - sh.from) * eased) * pxPerWorld;
            Color c = Color::white();
            c.a = 1.0f - life;
            DrawSprite(sh.sprite, ox, oy, d, d, 0.0f, c, false, false);
        }
        for (const ParticleLook::Shape& sh : look.arcs) {
            if (t > sh.lifetime || !Info(sh.sprite).ok || sh.state.empty()) continue;
            const GameObject* parent = fx.gameObject().parent();
            if (!parent) continue;
            const float life = t / sh.lifetime;
            Color c = Color::white();
            c.a = fade(life);
            // The bolts flicker: each flips every few hundredths of a second.
            const bool flip = static_cast<int>(t * 30.0f) % 2 == 1;
            // The targets are the effect's siblings whose animator is in the named state, for
            // instance the objects that the effect is striking. Inactive ones and the effect
            // itself are left out.
            for (int i = 0; i < parent->childCount(); ++i) {
                const GameObject* target = parent->GetChild(i);
                if (!target->activeInHierarchy() || target == &fx.gameObject()) continue;
                const Animator* a = target->GetComponent<Animator>();
                if (!a || !a->isActiveAndEnabled() || a->currentStateName() != sh.state) continue;
                auto sprites = target->GetComponentsInChildren<SpriteRenderer>();
                if (sprites.empty()) continue;
                // The bolt ends at the first sprite found on or below the target, not at the
                // target's own transform.
                const glm::vec3 p = cam.WorldToScreenPoint(sprites.front()->transform().position());
                const float tx = p.x, ty = height - p.y;
                const float dx = tx - ox, dy = ty - oy;
                const float length = std::sqrt(dx * dx + dy * dy);
                // With both ends on one point there is no direction to turn the bolt to.
                if (length < 1.0f) continue;
                // One sprite is centred between the two ends and stretched to their distance. The
                // y difference is negated because screen y runs down while the angle is counted
                // with y up.
                DrawSprite(sh.sprite, (ox + tx) / 2, (oy + ty) / 2, length, sh.width * pxPerWorld,
                           glm::degrees(std::atan2(-dy, dx)), c, false, flip);
            }
        }
    }

    // Particles are not stored: their positions are worked out afresh in each frame from the
    // effect's time and a repeatable random sequence.
    void DrawParticles(Engine& e, const Camera& cam, float pxPerWorld, const std::vector<ScreenMask>& masks) {
        for (ParticleEffect* fx : e.FindObjectsOfType<ParticleEffect>()) {
            if (!fx->isPlaying() || fx->effect.empty()) continue;
            const ParticleLook& look = Look(fx->effect);
            // Comes before the check of the particle sprite, so an effect can consist of shapes
            // alone.
            DrawShapes(e, cam, pxPerWorld, *fx, look, masks);
            if (!Info(look.sprite).ok) continue;
            float t = fx->time();
            if (look.trail) {
                DrawTrail(e, cam, pxPerWorld, *fx, look);
                continue;
            }
            if (t > look.lifetime && !fx->loop) continue;
            // A looping burst starts over at each lifetime: at 1.5 s with a lifetime of 0.6 s the
            // age is 0.3 s.
            float age = fx->loop ? std::fmod(t, look.lifetime) : t;
            float life = age / look.lifetime;
            glm::vec3 origin = fx->transform().position();
            // The same seed every frame: each particle keeps its own direction and speed.
            Random r(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fx) >> 4));
            for (int i = 0; i < look.count; ++i) {
                // These draws must keep their number and order. One added in between, or made on
                // some frames and not on others, would give the particles after it new values and
                // make them jump.
                float angle = r.Range(0.0f, 6.2831853f);
                float speed = r.Range(look.speedMin, look.speedMax);
                float size = r.Range(look.sizeMin, look.sizeMax);
                std::uint32_t rgba = look.colors[static_cast<std::size_t>(r.Range(0, static_cast<int>(look.colors.size())))];
                float spin = look.spin * r.Range(-1.0f, 1.0f);
                // Straight flight plus half the gravity times the age squared. Straight up at
                // speed 2 with gravity -9, a particle aged 0.5 s is at 1 - 1.125 = -0.125, just
                // below its start.
                glm::vec3 p = origin + glm::vec3(std::cos(angle), std::sin(angle), 0) * speed * age +
                              glm::vec3(0, 0.5f * look.gravity * age * age, 0);
                // Goes in a straight line from the particle's own size to the common end size.
                float s = size + (look.endSize - size) * life;
                // Unpacks the bytes in the order Look packed them; the alpha also falls to zero
                // over the life.
                Color c{static_cast<float>((rgba >> 24) & 255) / 255.0f, static_cast<float>((rgba >> 16) & 255) / 255.0f,
                        static_cast<float>((rgba >> 8) & 255) / 255.0f,
                        static_cast<float>(rgba & 255) / 255.0f * (1.0f - life)};
                glm::vec3 sp = cam.WorldToScreenPoint(p);
                DrawSprite(look.sprite, sp.x, static_cast<float>(e.screen.height) - sp.y, s * pxPerWorld, s * pxPerWorld,
                           spin * age, c, false, false);
            }
        }
    }

    // Particles left along the effect's path: one at each of `count` points spread over the
    // kept path, aging from the moment the effect passed there.
    void DrawTrail(Engine& e, const Camera& cam, float pxPerWorld, const ParticleEffect& fx, const ParticleLook& look) {
        const auto& path = fx.path();
        // The count is a divisor just below, and the first path point is read in the loop.
        if (path.empty() || look.count <= 0) return;
        const double now = e.time.time;
        // Spacing of the births: a lifetime of 0.6 s with 12 particles gives one each 0.05 s.
        const double step = static_cast<double>(look.lifetime) / look.count;
        for (int i = 0; i < look.count; ++i) {
            // Birth moments sit on a fixed grid of game time, so a particle stays put as the path grows.
            const double born = (std::floor(now / step) - i) * step;
            const float age = static_cast<float>(now - born);
            // Births from before the oldest kept path point are dropped, since it is not known
            // where the effect was then.
            if (age < 0 || age >= look.lifetime || born < path.front().time) continue;
            // Finds the first path point at or after the birth, which needs the path in order of
            // time.
            auto at = std::lower_bound(path.begin(), path.end(), born,
                                       [](const ParticleEffect::PathPoint& p, double v) { return p.time < v; });
            // The latest birth can come after the last recorded point; the particle then starts at
            // that point.
            if (at == path.end()) at = path.end() - 1;
            // Seeded by the birth's number on the grid, so a particle keeps its direction, speed,
            // size and colour as its place in the loop changes. Rounding removes the small error
            // of the division.
            Random r(static_cast<std::uint32_t>(std::llround(born / step)) * 2654435761u);
            const float angle = r.Range(0.0f, 6.2831853f);
            const float speed = r.Range(look.speedMin, look.speedMax);
            const float size = r.Range(look.sizeMin, look.sizeMax);
            const std::uint32_t rgba =
                look.colors[static_cast<std::size_t>(r.Range(0, static_cast<int>(look.colors.size())))];
            const float life = age / look.lifetime;
            const glm::vec3 p = at->position + glm::vec3(std::cos(angle), std::sin(angle), 0) * speed * age +
                                glm::vec3(0, 0.5f * look.gravity * age * age, 0);
            const float s = size + (look.endSize - size) * life;
            Color c{static_cast<float>((rgba >> 24) & 255) / 255.0f, static_cast<float>((rgba >> 16) & 255) / 255.0f,
                    static_cast<float>((rgba >> 8) & 255) / 255.0f,
                    static_cast<float>(rgba & 255) / 255.0f * (1.0f - life)};
            const glm::vec3 sp = cam.WorldToScreenPoint(p);
            DrawSprite(look.sprite, sp.x, static_cast<float>(e.screen.height) - sp.y, s * pxPerWorld, s * pxPerWorld,
                       look.spin * age, c, false, false);
        }
    }

    // The textures belong to the SDL renderer, so this has to run before that renderer is
    // destroyed.
    ~Impl() {
        for (auto& [k, c] : copies)
            if (c.texture) SDL_DestroyTexture(c.texture);
        for (auto& [k, t] : textures)
            if (t) SDL_DestroyTexture(t);
        for (auto& [k, t] : texts)
            if (t.texture) SDL_DestroyTexture(t.texture);
    }

    // Reads and checks a sprite file the first time its name is met. Bad names, unreadable files
    // and unusable sizes are all remembered, so a name enters `missing` and the log once.
    const SvgInfo& Info(const std::string& name) {
        auto it = info.find(name);
        if (it != info.end()) return it->second;
        SvgInfo i;
        // The size the file declares, read from its text: rasterising every sprite at its natural
        // size only to learn it was most of the start-up (and a declared "1000in" would ask for
        // gigabytes). A file without a usable size, or over the bounds, is not drawn.
        std::string why;
        // A silent log that catches the file reader's message, so that it can be part of the one
        // line reported below.
        engine::Log reasons;
        reasons.SetEcho(false);
        const auto path = engine::files::InsideFolder(settings.spritesDir, name + ".svg", &why);
        std::optional<std::string> text = path ? engine::files::ReadText(*path, &reasons) : std::nullopt;
        if (!path) {
            why = "its name " + why;
        } else if (!text) {
            why = reasons.Recent().empty() ? "cannot be read" : reasons.Recent().back().message;
        } else if (SvgFacts facts = ReadSvgFacts(*text); !facts.ok) {
            why = (*path).string() + " " + facts.problem;
        } else {
            i.ok = true;
            i.width = facts.width;
            i.height = facts.height;
            i.elements = facts.elements;
            i.text = std::move(*text);
        }
        if (!i.ok) {
            missing.push_back(name);
            Problem("sprite \"" + name + "\" is not drawn: " + why);
        }
        return info.emplace(name, i).first->second;
    }

    SDL_Texture* Texture(const std::string& name, int w, int h) {
        // Sizes are rounded up to steps so a sprite that pulses does not rasterise every frame.
        auto step = [](int v) { return v <= 64 ? ((v + 7) / 8) * 8 : ((v + 31) / 32) * 32; };
        // Up to 64 px sizes go up to a multiple of 8, above that to a multiple of 32: 50 becomes
        // 56 and 70 becomes 96. The lower bound of 1 covers a size of 0.
        w = std::clamp(step(w), 1, SvgLimits::kMaxRasterSide);
        h = std::clamp(step(h), 1, SvgLimits::kMaxRasterSide);
        auto key = std::make_tuple(name, w, h);
        auto it = textures.find(key);
        if (it != textures.end()) return it->second;
        SDL_Texture* tex = nullptr;
        const SvgInfo& svg = Info(name);
        std::string note;
        int rw = w, rh = h;
        const SvgFacts facts{true, svg.width, svg.height, svg.elements, {}};
        if (SDL_Surface* s = !svg.ok                  ? nullptr
                             : settings.spriteCache ? settings.spriteCache->Rasterise(svg.text, facts, rw, rh, &note)
                                                    : RasteriseSvg(svg.text, facts, rw, rh, &note)) {
            tex = SDL_CreateTextureFromSurface(renderer, s);
            if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            // Has to be asked while the surface still exists, as the pixels are not read back from
            // the texture.
            if (tex && Opaque(s)) opaque.insert(tex);
            SDL_FreeSurface(s);
        }
        if (!note.empty()) Problem("sprite \"" + name + "\" " + note);
        // A failure is stored as a null texture, so that it is not rasterised again on each frame.
        textures.emplace(key, tex);
        return tex;
    }

    // True when no pixel of the surface lets anything under it show through.
    static bool Opaque(SDL_Surface* s) {
        const SDL_PixelFormat* f = s->format;
        // A format without an alpha channel cannot be transparent.
        if (f->Amask == 0) return true;
        // The test reads whole 32-bit pixels. Other layouts count as not opaque, which costs some
        // speed but draws the same picture.
        if (f->BytesPerPixel != 4) return false;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        bool all = true;
        for (int y = 0; y < s->h && all; ++y) {
            // Rows are found by the pitch, as they may be padded beyond the width.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & f->Amask) != f->Amask) {
                    all = false;
                    break;
                }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        return all;
    }

    // `tex` sampled at `w` x `h` as a scaled draw of it samples it, made on first use; `tex`
    // itself when the renderer cannot make one.
    SDL_Texture* SizedCopyOf(SDL_Texture* tex, int w, int h) {
        auto key = std::make_tuple(tex, w, h);
        auto it = copies.find(key);
        if (it == copies.end()) {
            Uint32 format = 0;
            SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr);
            SDL_Texture* copy = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
            // Remembered so that drawing returns to wherever it was going before the copy was
            // made.
            SDL_Texture* target = SDL_GetRenderTarget(renderer);
            if (copy && SDL_SetRenderTarget(renderer, copy) == 0) {
                // The pixels are to be transferred as they are, alpha included; blending would mix
                // them with whatever the new texture holds. The tint is reset too, because `tex`
                // still carries that of the sprite being drawn.
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                SDL_RenderCopy(renderer, tex, nullptr, nullptr);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
                SDL_SetRenderTarget(renderer, target);
                SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
                // Sampling an opaque picture gives an opaque one, so the copy may take the fast
                // path as well.
                if (opaque.count(tex)) opaque.insert(copy);
            } else if (copy) {
                SDL_DestroyTexture(copy);
                copy = nullptr;
            }
            it = copies.emplace(key, SizedCopy{copy, 0}).first;
        }
        // Refreshes the entry on each use, and ForgetOldCopies goes by this number.
        it->second.lastUsed = frame;
        return it->second.texture ? it->second.texture : tex;
    }

    // Takes the centre and size in screen pixels with y down, and an angle that turns
    // counter-clockwise. Upright sprites snap to whole pixels and may use a resized copy or an
    // unblended one; turned or flipped ones keep their fractional position.
    void DrawSprite(const std::string& name, float cx, float cy, float w, float h, float degrees, const Color& c,
                    bool flipX, bool flipY) {
        if (w <= 0.5f || h <= 0.5f || c.a <= 0.0f) return;
        // SDL turns and flips a sprite through a surface of its drawn size: a scale from content
        // must not make that gigabytes.
        if (!(w <= SvgLimits::kMaxDrawnSide && h <= SvgLimits::kMaxDrawnSide)) {
            Problem("sprite \"" + name + "\" is not drawn: it would be drawn " + std::to_string(static_cast<long long>(w)) +
                    " x " + std::to_string(static_cast<long long>(h)) + " px, over " +
                    std::to_string(static_cast<int>(SvgLimits::kMaxDrawnSide)) + " px a side");
            return;
        }
        // Rounded up, so the rasterisation is not smaller than the drawn size unless Texture's
        // limit cuts it.
        SDL_Texture* tex = Texture(name, static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
        if (!tex) return;
        // Tint and alpha are stored in the texture, which is shared by all draws of this sprite
        // and size, so they are set anew each time.
        SDL_SetTextureColorMod(tex, Channel(c.r), Channel(c.g), Channel(c.b));
        SDL_SetTextureAlphaMod(tex, Channel(c.a));
        SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        if (degrees == 0.0f) {
            // Edges are rounded one by one, so sprites that meet in the world (the board's
            // cells and frame) meet on the screen too: no seam of the room between them.
            const float left = std::round(cx - w / 2), top = std::round(cy - h / 2);
            // The width is the distance between rounded edges: with centre 10.3 and width 5 the
            // edges 7.8 and 12.8 become 8 and 13. A neighbour that begins at 12.8 starts at 13
            // too.
            dst = {left, top, std::round(cx + w / 2) - left, std::round(cy + h / 2) - top};
        }
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        if (degrees != 0.0f || flip != 0) {
            // SDL turns clockwise for positive angles, hence the minus sign.
            SDL_RenderCopyExF(renderer, tex, nullptr, &dst, -degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
            return;
        }
        // Unturned and unflipped, the edges are whole pixels.
        const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                          static_cast<int>(dst.h)};
        // Rounding can close a thin sprite: 0.8 px wide around 10 has both edges at 10.
        if (at.w <= 0 || at.h <= 0) return;
        SDL_Texture* source = tex;
        if (sampleOnce) {
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            if (tw != at.w || th != at.h) {
                source = SizedCopyOf(tex, at.w, at.h);
                // The copy is a texture of its own and does not take over the tint that was set on
                // the original.
                SDL_SetTextureColorMod(source, Channel(c.r), Channel(c.g), Channel(c.b));
                SDL_SetTextureAlphaMod(source, Channel(c.a));
            }
        }
        // Both conditions are needed: a fading sprite must be blended even if its picture is
        // opaque. `source` is looked up, as it may be the copy.
        const bool copied = Channel(c.a) == 255 && opaque.count(source);
        if (copied) SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, source, nullptr, &at);
        // Put back, because the next draw of this texture may be translucent.
        if (copied) SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    }

    // Drops copies not drawn for 600 frames, about ten seconds at 60 frames a second.
    void ForgetOldCopies() {
        // Sizes met only while a sprite grew or shrank are let go.
        for (auto it = copies.begin(); it != copies.end();) {
            if (frame - it->second.lastUsed > 600) {
                if (it->second.texture) {
                    // The address must leave the set before the texture is destroyed: a later
                    // texture could get the same address and would be drawn unblended by mistake.
                    opaque.erase(it->second.texture);
                    SDL_DestroyTexture(it->second.texture);
                }
                it = copies.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The position in the list is the drawing order, lowest first. An unknown layer counts as
    // "Default", and if that is not listed either the result is the list's size, which puts the
    // sprite on top.
    int LayerIndex(const std::string& layer) const {
        const auto& l = settings.sortingLayers;
        auto it = std::find(l.begin(), l.end(), layer);
        if (it == l.end()) it = std::find(l.begin(), l.end(), "Default");
        return static_cast<int>(it - l.begin());
    }

    std::vector<ScreenMask> MasksOnScreen(Engine& e, const Camera& cam) const {
        std::vector<ScreenMask> out;
        for (const SpriteMask* m : e.FindObjectsOfType<SpriteMask>()) {
            if (!m->isActiveAndEnabled()) continue;
            ScreenMask sm{&m->gameObject(), LayerIndex(m->sortingLayerName), {}};
            const glm::vec3 at = m->transform().position();
            const glm::vec3 scale = m->transform().lossyScale();
            const float height = static_cast<float>(e.screen.height);
            for (const SpriteMask::Rect& r : m->rects) {
                // Mask rectangles follow the object's position and scale but not its rotation,
                // since SDL clips to upright rectangles.
                glm::vec3 a = cam.WorldToScreenPoint(at + glm::vec3(r.min.x * scale.x, r.min.y * scale.y, 0));
                glm::vec3 b = cam.WorldToScreenPoint(at + glm::vec3(r.max.x * scale.x, r.max.y * scale.y, 0));
                // Edges are rounded one by one, so rectangles that share an edge in the world
                // share it on the screen: no seam and no overlap.
                const int left = static_cast<int>(std::lround(std::min(a.x, b.x)));
                // Taking the smaller and the larger corner keeps the rectangle valid when a
                // negative scale swaps them.
                const int right = static_cast<int>(std::lround(std::max(a.x, b.x)));
                // The highest point in y-up coordinates becomes the top edge in y-down ones.
                const int top = static_cast<int>(std::lround(height - std::max(a.y, b.y)));
                const int bottom = static_cast<int>(std::lround(height - std::min(a.y, b.y)));
                if (right > left && bottom > top) sm.rects.push_back({left, top, right - left, bottom - top});
            }
            // Added even when no rectangle is left: MaskOf then still finds the mask, and its
            // sprites are hidden rather than drawn unclipped.
            out.push_back(std::move(sm));
        }
        return out;
    }

    // The mask that clips a sprite of `layer` on `o`: the nearest one on it or a parent.
    static const ScreenMask* MaskOf(const std::vector<ScreenMask>& masks, const GameObject& o, int layer) {
        for (const GameObject* a = &o; a; a = a->parent())
            for (const ScreenMask& m : masks)
                if (m.owner == a && m.layer == layer) return &m;
        return nullptr;
    }

    // Where a world sprite is drawn this frame, in screen pixels; empty when it is not drawn.
    struct Placed {
        SpriteBox box;
        Color color;
        bool flipX = false, flipY = false;
    };
    // Brings together the object's transform, the rigs and the animators. DrawWorld and
    // WorldSprites both use it, so the reported boxes match what is drawn.
    std::optional<Placed> Place(Engine& e, const Camera& cam, const RigPoses& rigs, float pxPerWorld,
                                const SpriteRenderer& sr) {
        const GameObject& o = sr.gameObject();
        Pose pose = PoseOf(o);
        const PlacedObject placed = rigs.Place(o);
        // An animator's sprite comes first, then that of the object's own rig bone, then the one
        // set on the renderer.
        std::string name = !pose.sprite.empty()     ? pose.sprite
                           : !placed.sprite.empty() ? placed.sprite
                                                    : sr.sprite;
        if (name.empty()) return std::nullopt;
        const SvgInfo& svg = Info(name);
        if (!svg.ok) return std::nullopt;
        // The animator's offset is added in world units, after the rig has placed the object.
        glm::vec3 pos = placed.position + pose.offset;
        glm::vec3 scale = placed.scale * pose.scale;
        glm::vec3 screen = cam.WorldToScreenPoint(pos);
        Placed out;
        out.box.sprite = &sr;
        out.box.name = std::move(name);
        // A sprite 128 units wide at 64 pixels per unit is 2 world units; at scale 1 and 100 px
        // per world unit it is drawn 200 px wide. The sign of the scale is left to the flips
        // below.
        out.box.w = svg.width / settings.pixelsPerUnit * std::abs(scale.x) * pxPerWorld;
        out.box.h = svg.height / settings.pixelsPerUnit * std::abs(scale.y) * pxPerWorld;
        out.box.cx = screen.x;
        out.box.cy = static_cast<float>(e.screen.height) - screen.y;
        out.box.degrees = ZDegrees(placed.rotation) + pose.rotation;
        out.color = Tinted(sr.color, pose);
        out.color.a *= placed.alpha;
        // A negative scale mirrors the sprite, and together with a flip the two cancel out.
        out.flipX = sr.flipX != (scale.x < 0);
        out.flipY = sr.flipY != (scale.y < 0);
        return out;
    }

    // Lists the boxes in the order the engine finds the sprites, which is not the drawing order,
    // and takes no account of masks.
    std::vector<SpriteBox> WorldSprites(Engine& e) {
        std::vector<SpriteBox> out;
        Camera* cam = Camera::Main(e);
        if (!cam) return out;
        // The orthographic size is half the height of the view: 720 px with a size of 5 gives 72
        // px per world unit.
        const float pxPerWorld = static_cast<float>(e.screen.height) / (2.0f * cam->orthographicSize);
        const RigPoses rigs(e);
        for (SpriteRenderer* sr : e.FindObjectsOfType<SpriteRenderer>())
            if (auto placed = Place(e, *cam, rigs, pxPerWorld, *sr)) out.push_back(std::move(placed->box));
        return out;
    }

    void DrawWorld(Engine& e) {
        Camera* cam = Camera::Main(e);
        if (!cam) return;
        auto sprites = e.FindObjectsOfType<SpriteRenderer>();
        std::vector<std::pair<std::tuple<int, int, std::size_t>, SpriteRenderer*>> order;
        order.reserve(sprites.size());
        for (std::size_t i = 0; i < sprites.size(); ++i)
            order.push_back({{LayerIndex(sprites[i]->sortingLayerName), sprites[i]->sortingOrder, i}, sprites[i]});
        // Sorted by layer, then by order within it. The index settles ties, so sprites with equal
        // keys do not swap places from frame to frame.
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const float pxPerWorld = static_cast<float>(e.screen.height) / (2.0f * cam->orthographicSize);
        const std::vector<ScreenMask> masks = MasksOnScreen(e, *cam);
        // Rig bones are posed in their parent's space; an Animator's pose goes on top, as on
        // any object, and its sprite wins over the bone's.
        const RigPoses rigs(e);
        for (auto& [key, sr] : order) {
            const std::optional<Placed> placed = Place(e, *cam, rigs, pxPerWorld, *sr);
            if (!placed) continue;
            const SpriteBox& b = placed->box;
            const std::string& name = b.name;
            const float cx = b.cx, cy = b.cy, w = b.w, h = b.h, degrees = b.degrees;
            const Color& c = placed->color;
            const bool fx = placed->flipX, fy = placed->flipY;
            // A mask clips the sprites of its own layer only, so the sprite's layer index is taken
            // from the sort key.
            const ScreenMask* mask = masks.empty() ? nullptr : MaskOf(masks, sr->gameObject(), std::get<0>(key));
            if (!mask) {
                DrawSprite(name, cx, cy, w, h, degrees, c, fx, fy);
                continue;
            }
            // Drawn once through each piece of the mask it overlaps; the pieces do not overlap,
            // so nothing is drawn twice.
            const float rad = glm::radians(degrees);
            // Half the width of the upright box around the turned sprite: 100 x 20 turned by 90
            // degrees gives 10 here and 50 for the height. It serves to skip mask pieces that the
            // sprite cannot touch.
            const float hw = 0.5f * (std::abs(w * std::cos(rad)) + std::abs(h * std::sin(rad)));
            const float hh = 0.5f * (std::abs(w * std::sin(rad)) + std::abs(h * std::cos(rad)));
            const SDL_Rect bounds{static_cast<int>(std::floor(cx - hw)), static_cast<int>(std::floor(cy - hh)),
                                  static_cast<int>(std::ceil(2 * hw)) + 1, static_cast<int>(std::ceil(2 * hh)) + 1};
            for (const SDL_Rect& r : mask->rects) {
                SDL_Rect overlap;
                if (!SDL_IntersectRect(&bounds, &r, &overlap)) continue;
                SDL_RenderSetClipRect(renderer, &r);
                DrawSprite(name, cx, cy, w, h, degrees, c, fx, fy);
            }
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        // Particles come after all world sprites, whatever layer those are on.
        DrawParticles(e, *cam, pxPerWorld, masks);
    }

    // Draws a panel, a whole sprite or a partly filled one, in the image's rectangle scaled from
    // canvas units to pixels. The pose moves the centre and scales around it.
    void DrawImage(Engine& e, const engine::Image& img, const Pose& pose) {
        std::string name = pose.sprite.empty() ? img.sprite : pose.sprite;
        UIRect r = img.rect();
        float k = e.screen.CanvasScale();
        glm::vec2 centre = r.center() + glm::vec2(pose.offset) ;
        glm::vec2 size = r.size() * glm::vec2(pose.scale);
        glm::vec2 s = e.screen.CanvasToScreen(centre);
        float w = size.x * k, h = size.y * k;
        Color c = Tinted(img.color, pose);
        float cx = s.x, cy = static_cast<float>(e.screen.height) - s.y;
        // DrawSparing calls back into this method for each piece it leaves visible; `sparing` lets
        // those calls go on to the drawing instead of splitting again.
        if (const SpriteMask* spared = img.spareMask.get(); spared && spared->isActiveAndEnabled() && !sparing) {
            DrawSparing(e, img, pose, *spared, cx, cy, w, h);
            return;
        }
        if (name.empty()) {
            // A plain coloured panel.
            if (c.a <= 0) return;
            SDL_SetRenderDrawColor(renderer, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
            SDL_FRect rect{cx - w / 2, cy - h / 2, w, h};
            SDL_RenderFillRectF(renderer, &rect);
            return;
        }
        if (!Info(name).ok) return;
        if (img.preserveAspect && w > 0 && h > 0) {
            const SvgInfo& svg = Info(name);
            if (svg.width > 0 && svg.height > 0) {
                // The smaller ratio fits the whole picture in: a 50 x 50 sprite in a 200 x 100 box
                // gets min(4, 2) = 2 and is drawn 100 x 100, still centred.
                const float fit = std::min(w / svg.width, h / svg.height);
                w = svg.width * fit;
                h = svg.height * fit;
            }
        }
        if (img.fillMethod == engine::Image::FillMethod::None || img.fillAmount >= 1.0f) {
            DrawSprite(name, cx, cy, w, h, pose.rotation, c, false, false);
            return;
        }
        // Horizontal and vertical fills clip the sprite; radial fills are drawn as vertical ones.
        SDL_Texture* tex = Texture(name, static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
        if (!tex) return;
        int tw = 0, th = 0;
        // The texture's size was rounded up in steps, so the source part is measured in its own
        // pixels and not in those of the drawn size.
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
        SDL_SetTextureColorMod(tex, Channel(c.r), Channel(c.g), Channel(c.b));
        SDL_SetTextureAlphaMod(tex, Channel(c.a));
        if (img.fillMethod == engine::Image::FillMethod::Horizontal) {
            // The fill grows from the left: the same share is cut from the texture and from the
            // target, so the picture is not squeezed.
            SDL_Rect src{0, 0, static_cast<int>(tw * f), th};
            SDL_FRect dst{cx - w / 2, cy - h / 2, w * f, h};
            SDL_RenderCopyF(renderer, tex, &src, &dst);
        } else {
            int srcH = static_cast<int>(th * f);
            // The fill grows from the bottom. At a quarter of a texture 64 high the source is the
            // lowest 16 rows, starting at 48, and the target starts a quarter of the height above
            // the lower edge.
            SDL_Rect src{0, th - srcH, tw, srcH};
            SDL_FRect dst{cx - w / 2, cy + h / 2 - h * f, w, h * f};
            SDL_RenderCopyF(renderer, tex, &src, &dst);
        }
    }

    // Draws an image everywhere in its rectangle but over the mask's rectangles: the bands
    // between the rectangles' edges are cut into the pieces no rectangle covers, each drawn
    // through a clip of its own.
    bool sparing = false;
    void DrawSparing(Engine& e, const engine::Image& img, const Pose& pose, const SpriteMask& spared, float cx,
                     float cy, float w, float h) {
        Camera* cam = Camera::Main(e);
        std::vector<SDL_Rect> holes;
        // Without a camera there are no mask rectangles on the screen, and the image is drawn
        // whole.
        if (cam)
            for (const ScreenMask& m : MasksOnScreen(e, *cam))
                if (m.owner == &spared.gameObject()) holes = m.rects;
        const int left = static_cast<int>(std::lround(cx - w / 2)), right = static_cast<int>(std::lround(cx + w / 2));
        const int top = static_cast<int>(std::lround(cy - h / 2)), bottom = static_cast<int>(std::lround(cy + h / 2));
        std::vector<int> ys{top, bottom};
        for (const SDL_Rect& r : holes) {
            // Edges outside the image are pulled to its border, where removing duplicates merges
            // them, so the bands cover exactly the image's height.
            ys.push_back(std::clamp(r.y, top, bottom));
            ys.push_back(std::clamp(r.y + r.h, top, bottom));
        }
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        sparing = true;
        for (std::size_t b = 0; b + 1 < ys.size(); ++b) {
            const int y0 = ys[b], y1 = ys[b + 1];
            // Both edges of each rectangle are band borders, so a rectangle covers a band's full
            // height or none of it. That leaves just the horizontal gaps to be found.
            std::vector<std::pair<int, int>> covered;
            for (const SDL_Rect& r : holes)
                if (r.y <= y0 && r.y + r.h >= y1) covered.emplace_back(r.x, r.x + r.w);
            std::sort(covered.begin(), covered.end());
            int x = left;
            // Draws the whole image again with the clip set to one gap, so the pieces line up
            // exactly.
            auto draw = [&](int x0, int x1) {
                if (x1 <= x0) return;
                const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
                SDL_RenderSetClipRect(renderer, &clip);
                DrawImage(e, img, pose);
            };
            for (const auto& [a, z] : covered) {
                draw(x, std::min(a, right));
                // The larger end is kept, as rectangles may overlap. For an image from 0 to 300
                // with 50-100 and 80-150 covered, the pieces drawn are 0-50 and 150-300.
                x = std::max(x, z);
            }
            draw(x, right);
        }
        // Reset so that the next image with a mask to spare is split again.
        sparing = false;
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    // Renders a label's texture once per combination of text, size, width, alignment and colour,
    // then places it in the label's rectangle. A drawer without open fonts leaves all labels out.
    void DrawText(Engine& e, const engine::Text& label, const Pose& pose) {
        if (!text || !text->IsOpen() || label.text.empty()) return;
        float k = e.screen.CanvasScale();
        Color c = label.color;
        c.a *= pose.alpha;
        if (c.a <= 0) return;
        UIRect r = label.rect();
        // At least 4 px, so that a label shrunk by its pose never asks for a font of size zero.
        int sizePx = std::max(4, static_cast<int>(std::lround(label.fontSize * k * pose.scale.y)));
        int maxW = std::max(1, static_cast<int>(r.size().x * k * pose.scale.x));
        using A = engine::Text::Alignment;
        int column = 1;  // 0 left, 1 centre, 2 right
        switch (label.alignment) {
            case A::UpperLeft: case A::MiddleLeft: case A::LowerLeft: column = 0; break;
            case A::UpperRight: case A::MiddleRight: case A::LowerRight: column = 2; break;
            default: column = 1; break;
        }
        int row = 1;  // 0 top, 1 middle, 2 bottom
        switch (label.alignment) {
            case A::UpperLeft: case A::UpperCenter: case A::UpperRight: row = 0; break;
            case A::LowerLeft: case A::LowerCenter: case A::LowerRight: row = 2; break;
            default: row = 1; break;
        }
        Uint32 rgba = (Uint32{Channel(c.r)} << 24) | (Uint32{Channel(c.g)} << 16) | (Uint32{Channel(c.b)} << 8) |
                      Uint32{Channel(c.a)};
        TextKey key{label.text, sizePx, maxW, column, rgba};
        auto it = texts.find(key);
        if (it == texts.end()) {
            TextRenderer::Style style;
            style.sizePx = sizePx;
            // Rendered at full alpha, because the label's alpha is applied when the texture is
            // drawn; having it in both places would fade the text twice.
            style.color = {Channel(c.r), Channel(c.g), Channel(c.b), 255};
            style.maxWidth = maxW;
            style.align = column == 0 ? TextRenderer::Align::Left
                                      : column == 2 ? TextRenderer::Align::Right : TextRenderer::Align::Center;
            style.direction = label.rightToLeft ? TextRenderer::Direction::Rtl : TextRenderer::Direction::Ltr;
            TextEntry entry;
            entry.texture = text->RenderTexture(renderer, label.text, style);
            if (entry.texture) SDL_QueryTexture(entry.texture, nullptr, nullptr, &entry.w, &entry.h);
            it = texts.emplace(key, entry).first;
        }
        it->second.lastUsed = frame;
        if (!it->second.texture) return;
        SDL_SetTextureAlphaMod(it->second.texture, Channel(c.a));
        // The label's own colour is already in the texture, so the pose's tint is all that is
        // multiplied in here.
        SDL_SetTextureColorMod(it->second.texture, Channel(pose.tint.r), Channel(pose.tint.g), Channel(pose.tint.b));
        glm::vec2 lo = e.screen.CanvasToScreen(r.min + glm::vec2(pose.offset));
        glm::vec2 hi = e.screen.CanvasToScreen(r.max + glm::vec2(pose.offset));
        float left = lo.x, right = hi.x;
        // The upper edge in y-up canvas space has the larger y and becomes the smaller one on the
        // screen.
        float top = static_cast<float>(e.screen.height) - hi.y, bottom = static_cast<float>(e.screen.height) - lo.y;
        float w = static_cast<float>(it->second.w), h = static_cast<float>(it->second.h);
        // The texture keeps its rendered size and is moved, not stretched. Centred between 100 and
        // 300, a label 80 px wide starts at (400 - 80) / 2 = 160.
        float x = column == 0 ? left : column == 2 ? right - w : (left + right - w) / 2;
        float y = row == 0 ? top : row == 2 ? bottom - h : (top + bottom - h) / 2;
        SDL_FRect dst{x, y, w, h};
        SDL_RenderCopyF(renderer, it->second.texture, nullptr, &dst);
    }

    // Walks each canvas's object tree and draws the images and labels it meets, lowest sorting
    // order first.
    void DrawCanvases(Engine& e) {
        auto canvases = e.FindObjectsOfType<Canvas>();
        // A stable sort, so canvases with the same order keep the order in which the engine found
        // them.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        for (Canvas* canvas : canvases) {
            // Parents before children, siblings in order: later ones draw on top.
            std::vector<const GameObject*> stack{&canvas->gameObject()};
            while (!stack.empty()) {
                const GameObject* o = stack.back();
                stack.pop_back();
                // Its children have not been pushed yet, so an inactive object hides its whole
                // subtree.
                if (!o->activeInHierarchy()) continue;
                if (o != &canvas->gameObject() && o->GetComponent<Canvas>()) continue;  // drawn on its own
                Pose pose = PoseOf(*o);
                for (const auto& c : o->components()) {
                    if (!c->isActiveAndEnabled()) continue;
                    if (auto* img = dynamic_cast<const engine::Image*>(c.get())) DrawImage(e, *img, pose);
                    if (auto* t = dynamic_cast<const engine::Text*>(c.get())) DrawText(e, *t, pose);
                }
                // Pushed last to first, because the stack returns the latest entry first: child 0
                // is then drawn before child 1, with all its descendants.
                for (int i = o->childCount() - 1; i >= 0; --i) stack.push_back(o->GetChild(i));
            }
        }
    }

    void ForgetOldTexts() {
        // Labels not drawn for a few seconds are let go, so counting numbers do not pile up.
        for (auto it = texts.begin(); it != texts.end();) {
            // The unit is frames, not time, so the wait depends on the frame rate.
            if (frame - it->second.lastUsed > 600) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// The temporary Impl is copied into place while its caches are empty, so its destructor has no
// textures to free.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, Settings settings, TextRenderer* text)
    : impl_(std::make_unique<Impl>(Impl{renderer, std::move(settings), text, {}, {}, {}, {}, 0, {}})) {
    SDL_RendererInfo info{};
    // Resized copies pay off where scaling is done in software, and they can be made only if the
    // renderer can draw into a texture, so both flags are required.
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        impl_->sampleOnce = (info.flags & SDL_RENDERER_SOFTWARE) && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

SceneRenderer::~SceneRenderer() = default;

const std::vector<std::string>& SceneRenderer::MissingSprites() const { return impl_->missing; }

std::vector<SceneRenderer::SpriteBox> SceneRenderer::WorldSprites(Engine& engine) { return impl_->WorldSprites(engine); }

void SceneRenderer::Draw(Engine& e) {
    // Counted before drawing, so that whatever is used now is stamped with this frame.
    ++impl_->frame;
    impl_->log = &e.log;
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    // The world goes first, so the canvases always lie on top of it.
    impl_->DrawWorld(e);
    impl_->DrawCanvases(e);
    // Old entries are looked for once in 120 frames, so something unused can stay up to that much
    // longer than its 600 frames.
    if (impl_->frame % 120 == 0) {
        impl_->ForgetOldTexts();
        impl_->ForgetOldCopies();
    }
}

}  // namespace engine::sdl
