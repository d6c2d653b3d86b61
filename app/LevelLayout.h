#pragma once

#include <glm/glm.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Log;
class Scene;
class Text;
struct AnimatorController;
}  // namespace engine

namespace app {

// Where the level's interface puts its elements, read from content/level/layout.json: an
// object whose members are paths of elements under "Canvas" ("QuickButtons/ExitButton"), each
// with any of "at" ([x, y] from the parent, canvas units), "size" ([w, h]) and "fontSize". The
// code gives every element a default, used when the file says nothing or something wrong
// about it (an error line in the log).
struct LevelLayout {
    struct Entry {
        std::optional<glm::vec2> at, size;
        std::optional<float> fontSize;
    };
    std::map<std::string, Entry> entries;

    static LevelLayout Read(const std::filesystem::path& file, engine::Log& log);
};

// Makes the canvas's elements, taking their place and size from the layout where it has them,
// in the 1080 x 1920 reference (origin at the centre, y up).
class UiBuilder {
  public:
    UiBuilder(engine::Scene& scene, const LevelLayout& layout, const engine::GameObject& root)
        : scene_(scene), layout_(layout), root_(root) {}

    engine::GameObject& Object(const std::string& name, engine::GameObject* parent, glm::vec2 at);
    engine::Image& Image(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                         const std::string& sprite);
    engine::Text& Label(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                        const std::string& text, float fontSize, engine::Color color = engine::Color::white());
    // An image that clicks; with `text`, a label on it.
    engine::Button& Button(const std::string& name, engine::GameObject* parent, glm::vec2 at, glm::vec2 size,
                           const std::string& sprite, const std::string& text = {});
    void Animate(engine::GameObject& o, std::shared_ptr<const engine::AnimatorController> controller);

    // The layout's paths that no element took, so a misspelt path is reported.
    std::set<std::string> Unused() const;

  private:
    std::string PathOf(const engine::GameObject& o) const;
    const LevelLayout::Entry* Find(const engine::GameObject& o);

    engine::Scene& scene_;
    const LevelLayout& layout_;
    const engine::GameObject& root_;
    std::set<std::string> used_;
};

}  // namespace app
