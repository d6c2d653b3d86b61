#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Ref.h"

namespace engine {

class ComponentRegistry;
struct ClassInfo;
class Engine;
class GameObject;
class Scene;
struct AnimatorController;
struct AudioClip;
struct MidiFile;
class NavMesh;
struct SkeletonData;
struct TimelineData;
struct TextAsset;

// One authoring error: the file (its path), the JSON pointer of the value and what is wrong.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string message;

    // "content/scenes/MainPage.json: /objects/3/components/1/price: expected a whole number, got \"12a\""
    std::string Text() const;
};

// The authored content of one engine, read through the component registry and kept for the
// engine's life (it survives Restart, as the templates it builds do):
//
//   scenes/NAME.json       a scene: {"objects": [object, ...]}
//   templates/NAME.json    a template: one object (NAME may name a subfolder: "pieces/Bomb")
//   sounds/*.json          sounds described for synthesis: {"clips": [{"name", "synthesis", "length"}]},
//                          or pieces of music: {"name", "music": "FILE.mid" (of music/), "gain": dB}
//   animations/NAME.json   an animation controller (engine/AnimatorController.h), whose states
//                          may carry "events" (calls at a time) and "behaviours"
//   skeletons/NAME.json    the animations of a cutout rig (engine/SkeletonData.h); the bones a
//                          SkeletonAnimation's skeleton keys are checked to be under its object
//   timelines/NAME.json    a timeline of a TimelinePlayer (engine/TimelineData.h): activation,
//                          animator states and markers; its paths are found when it plays
//   navigation/NAME.json   a walkable floor (engine/NavMesh.h), built once into a navigation mesh
//   sprites/NAME.svg       sprites; any other file (the level file) is a text asset by its path
//
// An object: {"name", "tag", "active", "dontDestroyOnLoad", "transform": {"position",
// "rotation" (degrees about x, y, z), "scale"}, "components": [{"type": class, "enabled", field:
// value, ...}], "children": [object, ...]}, or a placed template: {"template": NAME, with any of
// "name", "tag", "active", "transform", "overrides": {path in the template: {class: {field:
// value}}}, "children"}. References name an object of the same file by its path from the
// file's roots ("Canvas/General/Coins"; in a template, from its root, "" for the root itself),
// a template by {"template": NAME}, a component by a path (the first component there of the
// field's type) or {"object": path, "component": class}.
//
// Every authoring error is reported once, with its file and JSON pointer, to the engine's log
// and to errors(); the value keeps its default and the rest is built.
class SceneContent {
public:
    SceneContent() = default;
    SceneContent(const SceneContent&) = delete;
    SceneContent& operator=(const SceneContent&) = delete;
    ~SceneContent();

    // The content of this engine, read through the global registry.
    static SceneContent& Of(Engine& engine);

    struct BuildOptions {
        // Root objects of the scene file left out; references to them read as null, silently.
        std::set<std::string> skipRoots;
    };
    // Builds scenes/NAME.json into `scene`; false (and an error) when the file is missing or
    // is not a scene. A scene built a second time (with the same options, into an empty scene)
    // is built once more to be kept, never run, and that build and every later one copy it:
    // the same objects, components, field values and order as a build from the file, without
    // reading the file again.
    bool BuildScene(Scene& scene, const std::string& name, const BuildOptions& options);
    bool BuildScene(Scene& scene, const std::string& name) { return BuildScene(scene, name, BuildOptions{}); }
    bool HasScene(const std::string& name) const;
    std::filesystem::path ScenePath(const std::string& name) const;

    // Builds a fresh copy of templates/NAME.json into `scene` (under `parent`), as a scene file
    // placing it would: for code that assembles a scene of its own (tests, tools), and for
    // templates whose components cannot be copied. Null when there is no such template.
    GameObject* Place(Scene& scene, const std::string& name, GameObject* parent = nullptr);

    // The template of templates/NAME.json, built once into the engine's template store.
    GameObject* Template(const std::string& name);
    // The name a template object was built from (empty for any other object).
    std::string TemplateName(const GameObject& object) const;

    std::shared_ptr<const AudioClip> Sound(const std::string& name);
    std::shared_ptr<const AnimatorController> Animation(const std::string& name);
    std::shared_ptr<const SkeletonData> Skeleton(const std::string& name);
    std::shared_ptr<const TimelineData> Timeline(const std::string& name);
    // Null when the file is missing or nothing of it is walkable (reported).
    std::shared_ptr<const NavMesh> NavFloor(const std::string& name);
    bool HasNavFloor(const std::string& name) const;
    // A text file by its path under the content folder; null (with the reason in `why`) when
    // it cannot be read or its path leads out of the folder.
    std::shared_ptr<const TextAsset> Text(const std::string& path, std::string* why = nullptr);
    bool HasSprite(const std::string& name);
    bool HasTemplate(const std::string& name) const;

    // The names content offers, for the schema's completion.
    std::vector<std::string> SoundNames();
    std::vector<std::string> AnimationNames() const;
    std::vector<std::string> SkeletonNames() const;
    std::vector<std::string> TimelineNames() const;
    std::vector<std::string> NavFloorNames() const;
    std::vector<std::string> TemplateNames() const;
    std::vector<std::string> SpriteNames();
    std::vector<std::string> SceneNames() const;

    const std::vector<ContentError>& errors() const { return errors_; }

    // Forgets every file read so far, so the next build reads them again from disk (the
    // desktop's reload key). The templates built from them are destroyed at the end of the
    // frame; load a scene then to see the files as they are now. Errors are reported anew.
    void Reload();

    // A parsed content file (by its path under the content folder), read once; null when it
    // cannot be read or parsed: reported, or, with `failed`, handed to the caller instead.
    const nlohmann::json* Document(const std::string& relative, ContentError* failed = nullptr);
    // Gives a content file its text without a file on disk (an editor's unsaved scene, tools,
    // tests); it is then read instead of the disk's. False (reported) when it does not parse.
    bool SetDocument(const std::string& relative, const std::string& text);

    void Report(ContentError error);
    const std::filesystem::path& root() const { return root_; }
    Engine& engine() const { return *engine_; }
    const ComponentRegistry& registry() const { return *registry_; }

private:
    friend class ContentBuild;
    void Attach(Engine& engine, const ComponentRegistry& registry);
    // `persist`, when set, takes the roots that ask to survive loads instead of the engine.
    bool BuildFromFile(Scene& scene, const std::string& name, const BuildOptions& options,
                       std::vector<Ref<GameObject>>* persist);
    // A scene as built from its file, kept to be copied by its later builds.
    struct Prototype {
        int builds = 0;                        // builds from the file so far
        bool copyable = true;                  // false: every component could not be copied
        std::unique_ptr<Scene> scene;          // made at the second build
        std::vector<Ref<GameObject>> persist;  // its roots that survive loads, in the order asked
        // The components (by their place in the scene's creation order) whose class has
        // reference fields, to point at the copy.
        std::vector<std::pair<std::size_t, const ClassInfo*>> referencing;
        std::size_t componentCount = 0;
        // The originals and their copies of the last copy, kept for its room.
        CopyMap copies;
    };
    bool CopyPrototype(Prototype& prototype, Scene& scene);
    std::string FileName(const std::string& relative) const;
    void LoadSounds();
    std::shared_ptr<const MidiFile> ReadMusic(const nlohmann::json& file, const std::string& where,
                                                     const std::string& pointer);
    void ListSprites();

    Engine* engine_ = nullptr;
    const ComponentRegistry* registry_ = nullptr;
    std::filesystem::path root_;
    std::map<std::string, std::optional<nlohmann::json>> documents_;
    bool soundsLoaded_ = false;
    std::map<std::string, std::shared_ptr<const AudioClip>> sounds_;
    std::map<std::string, std::shared_ptr<const AnimatorController>> animations_;
    std::map<std::string, std::shared_ptr<const SkeletonData>> skeletons_;
    std::map<std::string, std::shared_ptr<const TimelineData>> timelines_;
    std::map<std::string, std::shared_ptr<const NavMesh>> navFloors_;
    std::map<std::string, std::shared_ptr<const TextAsset>> texts_;
    std::map<std::string, std::string> textErrors_;  // why a text file in texts_ is null
    std::optional<std::set<std::string>> sprites_;
    std::map<std::string, Ref<GameObject>> templates_;
    std::map<const GameObject*, std::string> templateNames_;
    std::vector<ContentError> errors_;
    std::set<std::string> reported_;
    std::map<std::string, Prototype> prototypes_;  // by scene name and left-out roots
};

// Writing objects back as content, the inverse of the loader: fields equal to their class's
// default are left out. `scope` is what paths are counted from: the scene's roots, or a
// template's root. `templateName` names template objects referenced from outside (empty:
// written as null).
struct ContentWriter {
    std::function<std::string(const GameObject&)> templateName;

    nlohmann::json Scene(const engine::Scene& scene) const;
    nlohmann::json Template(const GameObject& root) const;
};

// Content as a designer reads it: an object's members in authoring order (name, template,
// tag, active, transform, components, children), a component's "type" first and its fields in
// their class's order, and short lists and objects on one line.
std::string ContentText(const nlohmann::json& value, const ComponentRegistry& registry);

// The JSON Schema of scene and template files, from the registry; `content` (optional) adds
// the names of its sprites, sounds, animations, skeletons, timelines and templates for completion.
nlohmann::json ContentSchema(const ComponentRegistry& registry, SceneContent* content);

}  // namespace engine
