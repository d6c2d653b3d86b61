/*
 * Reads element overrides from a JSON file and makes canvas elements that follow them. For each
 * new object the builder works out its path below the root, looks it up in the entries and lets
 * what it finds replace the caller's defaults. The paths found are remembered, so Unused can name
 * the rest after building. The scene, layout and root are held by reference and must outlive the
 * builder.
 */
#include "app/LevelLayout.h"

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace app {

using json = nlohmann::json;

namespace {

// Accepts exactly two numbers: [10, 20] gives (10, 20), while [10] and [10, "20"] give nothing.
std::optional<glm::vec2> Pair(const json& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return glm::vec2(v[0].get<float>(), v[1].get<float>());
}

}  // namespace

// Errors cost as little as possible: a bad file gives an empty layout, a bad element loses its
// entry, and a bad member only itself.
LevelLayout LevelLayout::Read(const std::filesystem::path& file, engine::Log& log) {
    LevelLayout layout;
    const std::string where = "level/" + file.filename().string();
    auto j = engine::files::ReadJson(file, &log);
    if (!j) return layout;
    if (!j->is_object()) {
        log.Error(where + " is not an object of element paths");
        return layout;
    }
    for (const auto& [path, value] : j->items()) {
        if (!value.is_object()) {
            log.Error(where + ": \"" + path + "\" should be an object with \"at\", \"size\" or \"fontSize\"");
            continue;
        }
        Entry e;
        for (const auto& [member, v] : value.items()) {
            if (member == "at" || member == "size") {
                auto p = Pair(v);
                // A position may be negative, being an offset from the parent, but a size may not:
                // [-371, 861] is fine for "at" and refused for "size".
                const bool ok = p && (member == "at" || (p->x >= 0 && p->y >= 0));
                if (ok)
                    (member == "at" ? e.at : e.size) = p;
                else
                    log.Error(where + ": \"" + path + "\": \"" + member + "\" should be [x, y]" +
                              (member == "size" ? " from 0" : ""));
            } else if (member == "fontSize") {
                if (v.is_number() && v.get<double>() > 0)
                    e.fontSize = v.get<float>();
                else
                    log.Error(where + ": \"" + path + "\": \"fontSize\" should be a size above 0");
            } else {
                log.Error(where + ": \"" + path + "\" has an unknown member \"" + member + "\"");
            }
        }
        // Stored even when all its members were refused, so the path is still checked by Unused.
        layout.entries[path] = e;
    }
    return layout;
}

// Climbs from the object to the root, putting each name in front and leaving the root's out: the
// icon on the exit button gives "QuickButtons/ExitButton/Icon". Siblings with the same name share
// a path, and so an entry.
std::string UiBuilder::PathOf(const engine::GameObject& o) const {
    std::string path;
    for (const engine::GameObject* p = &o; p && p != &root_; p = p->parent())
        path = path.empty() ? p->name : p->name + "/" + path;
    return path;
}

// Marks the path as used. Object and then Image or Label call it for the same element, which the
// set absorbs.
const LevelLayout::Entry* UiBuilder::Find(const engine::GameObject& o) {
    const std::string path = PathOf(o);
    auto it = layout_.entries.find(path);
    if (it == layout_.entries.end()) return nullptr;
    used_.insert(path);
    return &it->second;
}

// The object is created under its parent before the lookup, because its path depends on its
// ancestors.
engine::GameObject& UiBuilder::Object(const std::string& name, engine::GameObject* parent, glm::vec2 at) {
    engine::GameObject& o = scene_.Create(name, parent);
    if (const LevelLayout::Entry* e = Find(o); e && e->at) at = *e->at;
    o.transform.localPosition = {at.x, at.y, 0.0f};
    return o;
}

engine::Image& UiBuilder::Image(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                                const std::string& sprite) {
    engine::GameObject& o = Object(name, parent, at);
    auto& img = o.AddComponent<engine::Image>();
    // Object has already applied "at"; only the size is left to take here.
    if (const LevelLayout::Entry* e = Find(o); e && e->size) size = *e->size;
    img.size = size;
    img.sprite = sprite;
    return img;
}

engine::Text& UiBuilder::Label(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                               const std::string& text, float fontSize, engine::Color color) {
    engine::GameObject& o = Object(name, parent, at);
    auto& t = o.AddComponent<engine::Text>();
    if (const LevelLayout::Entry* e = Find(o)) {
        if (e->size) size = *e->size;
        if (e->fontSize) fontSize = *e->fontSize;
    }
    t.size = size;
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

engine::Button& UiBuilder::Button(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                                  const std::string& sprite, const std::string& text) {
    engine::Image& img = Image(name, parent, at, size, sprite);
    auto& b = img.gameObject().AddComponent<engine::Button>();
    // Uses the image's final size, so a size from the layout changes the clickable area too. The
    // label below starts from it as well, but can be overridden by its own path, such as
    // "CollectButton/CollectButton Label".
    b.size = img.size;
    if (!text.empty()) Label(name + " Label", &img.gameObject(), {0, 6}, img.size, text, 48);
    return b;
}

void UiBuilder::Animate(engine::GameObject& o, std::shared_ptr<const engine::AnimatorController> controller) {
    if (controller) o.AddComponent<engine::Animator>(controller);
}

// Meaningful only after the last element has been made.
std::set<std::string> UiBuilder::Unused() const {
    std::set<std::string> out;
    for (const auto& [path, entry] : layout_.entries)
        if (!used_.count(path)) out.insert(path);
    return out;
}

}  // namespace app
