/*
 * Turns the JSON files of a content folder into live objects and assets, and turns objects back
 * into JSON text and a schema for it. SceneContent parses each file once and keeps the documents,
 * and the assets made from them, by name until Reload. ContentBuild makes the objects in one pass
 * and queues their references to each other; Resolve connects these afterwards, so it has to run
 * once the whole tree stands. While a file is read, ContentBuild::File tracks the place in it and
 * sends problems to SceneContent::Report, and the build goes on with what is left. In the other
 * direction Writer mirrors the reader's rules for references, so that what it writes is read back
 * to the same target.
 */
#include "engine/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/GameObject.h"
#include "engine/JsonPointer.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SkeletonData.h"
#include "engine/StateBehaviour.h"
#include "engine/TimelineData.h"

namespace engine {

using nlohmann::json;

// Gives "file: pointer: message", or "file: message" when the problem concerns the whole file.
// Report uses this text as its key too, so two errors with the same text count as one.
std::string ContentError::Text() const {
    return file + ": " + (pointer.empty() ? "" : pointer + ": ") + message;
}

namespace {

// The demangler allocates its result with malloc, hence the free, which also accepts null. When
// the name cannot be demangled it is used as it stands, so a message still names some type.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}

// A sound's length: the end of its last voice.
float SynthesisLength(const json& d) {
    // A voice without a start begins at 0 and one without a length lasts 0.2 seconds. Voices
    // {start 0.5, length 0.3} and {start 1} end at 0.8 and 1.2, so the sound lasts 1.2 seconds.
    auto voiceEnd = [](const json& v) {
        if (!v.is_object()) return 0.0f;
        float start = v.contains("start") && v["start"].is_number() ? v["start"].get<float>() : 0.0f;
        float length = v.contains("length") && v["length"].is_number() ? v["length"].get<float>() : 0.2f;
        return start + length;
    };
    if (d.is_object() && d.contains("voices") && d["voices"].is_array()) {
        float end = 0;
        for (const json& v : d["voices"]) end = std::max(end, voiceEnd(v));
        return end;
    }
    // Without a list of voices the description is itself the one voice. An empty one makes no
    // sound and has length 0, not the default 0.2.
    return d.is_object() && !d.empty() ? voiceEnd(d) : 0.0f;
}

// The reason a file call gave in its log line, as " (reason)".
std::string ReasonOf(const Log& reasons) {
    // Takes what follows the last ": " of the newest log line: "a: b: c" gives " (c)". A line
    // without a colon is taken whole, and an empty log gives an empty text, so the result can be
    // appended to a message as it is.
    if (reasons.Recent().empty()) return "";
    const std::string& line = reasons.Recent().back().message;
    const auto colon = line.rfind(": ");
    return " (" + (colon == std::string::npos ? line : line.substr(colon + 2)) + ")";
}

// Names are relative to the folder, without their extension and with forward slashes, so
// "ui/button.json" becomes "ui/button". Errors go to ec instead of being thrown: a folder that is
// missing gives an empty list, and one that fails halfway gives what was found so far.
std::vector<std::string> FilesIn(const std::filesystem::path& folder, const std::string& extension, bool recursive) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return out;
    auto add = [&](const std::filesystem::directory_entry& e) {
        if (!e.is_regular_file(ec) || e.path().extension() != extension) return;
        std::filesystem::path rel = e.path().lexically_relative(folder);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    };
    if (recursive) {
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
             it.increment(ec))
            add(*it);
    } else {
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it); it.increment(ec))
            add(*it);
    }
    // A directory is listed in no fixed order. Sorting makes the result the same on each machine,
    // which matters to LoadSounds, where the first definition of a name wins.
    std::sort(out.begin(), out.end());
    return out;
}

// The argument of a call or an event that is a plain value: none, a whole number, a number, a
// switch or a text (`arg` null when the content gives none). False for the other kinds.
bool ReadPlainArgument(ArgumentKind kind, const std::string& method, const json* arg, ReadContext& ctx,
                       CallArgument& out) {
    // For the kinds with a value, a missing argument leaves 0, false or an empty text in `out`, so
    // the variant still holds the type the operation takes. An argument given to an operation that
    // takes none is reported and otherwise ignored. False does not mean a bad value, but a kind
    // that the caller has to read in its own way.
    switch (kind) {
        case ArgumentKind::None:
            if (arg) ctx.Error(method + " takes no argument");
            return true;
        case ArgumentKind::Int: {
            int v = 0;
            if (arg) Codec<int>::Read(*arg, v, ctx);
            out = v;
            return true;
        }
        case ArgumentKind::Float: {
            float v = 0;
            if (arg) Codec<float>::Read(*arg, v, ctx);
            out = v;
            return true;
        }
        case ArgumentKind::Bool: {
            bool v = false;
            if (arg) Codec<bool>::Read(*arg, v, ctx);
            out = v;
            return true;
        }
        case ArgumentKind::String: {
            std::string v;
            if (arg) Codec<std::string>::Read(*arg, v, ctx);
            out = v;
            return true;
        }
        case ArgumentKind::Object:
        case ArgumentKind::Component:
            return false;
    }
    return false;
}

// Where a component stands among its object's components of the same class (0 for the first).
int IndexInClass(const Component& c, const ClassInfo& info) {
    // Counts the way ContentBuild::Pick does: components asked to be destroyed are left out and
    // isInstance decides the class. The two must stay alike, or an index written by Writer would
    // be read back as another component.
    int index = 0;
    for (const auto& other : c.gameObject().components()) {
        if (other.get() == &c) break;
        if (!other->IsDestroyRequested() && info.isInstance(*other)) ++index;
    }
    return index;
}

}  // namespace

// --- the content of an engine -------------------------------------------------------------

SceneContent::~SceneContent() = default;

SceneContent& SceneContent::Of(Engine& engine) {
    // The engine keeps the one SceneContent; the first call ties it to the engine and the global
    // registry. An empty engine_ is the sign that this has not happened yet.
    SceneContent& c = engine.SharedContent<SceneContent>();
    if (!c.engine_) c.Attach(engine, ComponentRegistry::Global());
    return c;
}

void SceneContent::Attach(Engine& engine, const ComponentRegistry& registry) {
    engine_ = &engine;
    registry_ = &registry;
    root_ = engine.contentDir();
}

std::string SceneContent::FileName(const std::string& relative) const { return (root_ / relative).string(); }

void SceneContent::Report(ContentError error) {
    // Before Attach there is no engine to log to, so an error is then just kept in errors_. The
    // text is taken before the error is moved away.
    std::string text = error.Text();
    if (!reported_.insert(text).second) return;  // once, however often the file is built
    if (engine_) engine_->log.Error(text);
    errors_.push_back(std::move(error));
}

// Returns a pointer into documents_, so it must not be kept over a SetDocument or Reload. A
// failure is stored as well, as an entry without a value: later calls return null without opening
// the file or reporting again. `failed` is therefore filled by the first failing call and not by
// the ones after it; without `failed` the problem goes to Report.
const json* SceneContent::Document(const std::string& relative, ContentError* failed) {
    auto it = documents_.find(relative);
    if (it == documents_.end()) {
        std::optional<json> doc;
        std::optional<ContentError> problem;
        std::string why;
        // A private log catches the line ReadText writes, and ReasonOf takes the reason out of it.
        // The problem is then told once, as a content error with the file's name.
        Log reasons;
        reasons.SetEcho(false);
        std::optional<std::string> text;
        // Names come from content: one that leads out of the content folder is not read at all.
        if (!files::InsideFolder(root_, relative, &why))
            problem = ContentError{FileName(relative), "", "is not read: its name " + why};
        else if (!(text = files::ReadText(root_ / relative, &reasons)))
            problem = ContentError{FileName(relative), "", "cannot be read" + ReasonOf(reasons)};
        // There is a text here just when both checks above passed, so at most one problem is ever
        // set.
        if (text) {
            try {
                doc = json::parse(*text);
            } catch (const json::exception& e) {  // a syntax error, or a number out of range
                problem = ContentError{FileName(relative), "", std::string("is not well-formed JSON (") + e.what() + ")"};
            }
        }
        if (problem) {
            if (failed)
                *failed = std::move(*problem);
            else
                Report(std::move(*problem));
        }
        it = documents_.emplace(relative, std::move(doc)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Puts a text in the place of the file on disk: Document finds the entry and never looks at the
// folder. When the text does not parse, the entry is stored empty, so the document counts as
// unreadable and the former one does not live on behind the caller's back.
bool SceneContent::SetDocument(const std::string& relative, const std::string& text) {
    std::optional<json> doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // a syntax error, or a number out of range
        Report({FileName(relative), "", std::string("is not well-formed JSON (") + e.what() + ")"});
    }
    const bool ok = doc.has_value();
    documents_[relative] = std::move(doc);
    prototypes_.clear();  // they may have been built from the file's old text
    return ok;
}

std::filesystem::path SceneContent::ScenePath(const std::string& name) const { return root_ / "scenes" / (name + ".json"); }

// A scene given through SetDocument exists without a file. The entry may also be one that failed
// to parse, so true means the name is known, not that Document returns something.
bool SceneContent::HasScene(const std::string& name) const {
    return documents_.count("scenes/" + name + ".json") || files::Exists(ScenePath(name));
}

bool SceneContent::HasTemplate(const std::string& name) const {
    // The name becomes part of a path, so one with ".." is refused before the disk is asked. An
    // empty name would otherwise ask for a file called ".json".
    if (name.empty() || name.find("..") != std::string::npos) return false;
    return documents_.count("templates/" + name + ".json") || files::Exists(root_ / "templates" / (name + ".json"));
}

std::string SceneContent::TemplateName(const GameObject& object) const {
    // Looked up by address, and only the roots of templates built by Template are listed. An empty
    // text means the object is not such a root; Writer::ObjectRef relies on this.
    auto it = templateNames_.find(&object);
    return it == templateNames_.end() ? std::string() : it->second;
}

// Forgets what was read or made, so the next use goes to the disk again. Assets handed out before
// are shared pointers, so objects that hold them keep the old ones alive.
void SceneContent::Reload() {
    prototypes_.clear();
    // The templates live in the engine's template scene, which the map does not own: clearing the
    // map alone would leave them there. A ref is null when its object is already gone.
    for (auto& [name, ref] : templates_)
        if (GameObject* t = ref.get()) engine_->Destroy(*t);
    templates_.clear();
    templateNames_.clear();
    documents_.clear();
    // The flag has to go with the table; otherwise Sound would take the empty table for a loaded
    // one and find nothing.
    soundsLoaded_ = false;
    sounds_.clear();
    animations_.clear();
    skeletons_.clear();
    timelines_.clear();
    navFloors_.clear();
    texts_.clear();
    textErrors_.clear();
    // No value means "not listed yet", which differs from an empty set, the result for a folder
    // without sprites.
    sprites_.reset();
    // Errors still in the files are told again after a reload, since their texts are no longer
    // known.
    reported_.clear();
}

void SceneContent::LoadSounds() {
    // Set before reading, so the folder is gone through once even if files fail. A name that is
    // not found later costs a lookup and no new reading.
    soundsLoaded_ = true;
    for (const std::string& file : FilesIn(root_ / "sounds", ".json", false)) {
        const std::string rel = "sounds/" + file + ".json";
        const json* doc = Document(rel);
        if (!doc) continue;
        const std::string where = FileName(rel);
        // A file of the wrong shape is left out as a whole; the other files still count.
        if (!doc->is_object() || !doc->contains("clips") || !(*doc)["clips"].is_array()) {
            Report({where, "", "expected {\"clips\": [sound, ...]}"});
            continue;
        }
        const json& clips = (*doc)["clips"];
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const json& c = clips[i];
            const std::string at = "/clips/" + std::to_string(i);
            // A sound without a name could never be asked for, so it is dropped. The problems
            // below are reported too, but the sound is kept with the default in place of the bad
            // value.
            if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
                Report({where, at, "a sound needs a \"name\""});
                continue;
            }
            for (auto m = c.begin(); m != c.end(); ++m)
                if (m.key() != "name" && m.key() != "synthesis" && m.key() != "length" && m.key() != "music" &&
                    m.key() != "gain")
                    Report({where, at + "/" + m.key(), "unknown member of a sound"});
            const std::string name = c["name"].get<std::string>();
            const json synthesis = c.value("synthesis", json::object());
            // Three sources for the length, the later ones winning: the end of the last voice,
            // then the score's length, then an explicit "length". With voices ending at 1.2, a
            // score of 30 seconds and "length": 10, the clip lasts 10 seconds.
            float length = SynthesisLength(synthesis);
            std::shared_ptr<const MidiFile> music;
            if (auto m = c.find("music"); m != c.end()) {
                music = ReadMusic(*m, where, at + "/music");
                if (music) length = static_cast<float>(music->length);
            }
            // The file gives decibels and the clip holds a factor of amplitude, 10^(dB/20): 20 dB
            // gives 10, 0 dB gives 1 and -20 dB gives 0.1. A value that is no number or lies
            // outside -40 to 40 leaves the factor at 1.
            float gain = 1.0f;
            if (auto g = c.find("gain"); g != c.end()) {
                if (g->is_number() && std::isfinite(g->get<double>()) && std::abs(g->get<double>()) <= 40)
                    gain = static_cast<float>(std::pow(10.0, g->get<double>() / 20.0));
                else
                    Report({where, at + "/gain", "expected decibels from -40 to 40, got " + g->dump()});
            }
            if (auto l = c.find("length"); l != c.end()) {
                if (l->is_number())
                    length = l->get<float>();
                else
                    Report({where, at + "/length", "expected a number of seconds, got " + l->dump()});
            }
            // The first definition stays, in the sorted order of the files and then in the order
            // of the list, and the later one is reported. The check covers all the files, because
            // sounds_ is one table for the whole folder.
            if (sounds_.count(name)) {
                Report({where, at + "/name", "the sound \"" + name + "\" is defined twice"});
                continue;
            }
            auto clip = std::make_shared<AudioClip>();
            clip->name = name;
            clip->length = length;
            clip->synthesis = synthesis;
            clip->music = std::move(music);
            clip->gain = gain;
            sounds_[name] = std::move(clip);
        }
    }
}

std::shared_ptr<const MidiFile> SceneContent::ReadMusic(const json& file, const std::string& where,
                                                        const std::string& pointer) {
    // A score is a file of the music folder, named from there: nothing outside it is read.
    const std::string text = file.is_string() ? file.get<std::string>() : std::string();
    // This is the message for a value that is no text and for a wrong extension. When the name
    // leads out of the folder, InsideFolder puts its own reason in `why` instead.
    std::string why = "expected a .mid file of the music folder (\"level.mid\")";
    const auto path = text.empty() ? std::nullopt : files::InsideFolder(root_ / "music", text, &why);
    if (!path || path->extension() != ".mid") {
        Report({where, pointer, why + ", got " + file.dump()});
        return nullptr;
    }
    auto midi = std::make_shared<MidiFile>(MidiFile::Read(*path));
    // A score with an error is reported but still used if it has any events; one without events is
    // dropped. LoadSounds then keeps the length of the synthesis.
    if (!midi->error.empty()) {
        Report({FileName("music/" + text), "", midi->error});
        if (midi->events.empty()) return nullptr;
    }
    return midi;
}

std::shared_ptr<const AudioClip> SceneContent::Sound(const std::string& name) {
    // Sounds are defined many to a file, so a name does not tell which file holds it: the first
    // question loads them all. An unknown name gives null and the caller reports it, as it knows
    // where the name was used.
    if (!soundsLoaded_) LoadSounds();
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second;
}

std::vector<std::string> SceneContent::SoundNames() {
    if (!soundsLoaded_) LoadSounds();
    std::vector<std::string> out;
    for (const auto& [name, clip] : sounds_) out.push_back(name);
    return out;
}

void SceneContent::ListSprites() {
    // Made before the search, so a folder without sprites counts as listed and is not searched at
    // each question.
    sprites_.emplace();
    for (const std::string& s : FilesIn(root_ / "sprites", ".svg", false)) {
        // A sprite that is a link to a file elsewhere is not content.
        if (std::string why; !files::InsideFolder(root_ / "sprites", s + ".svg", &why)) {
            Report({FileName("sprites/" + s + ".svg"), "", "is left out: it " + why});
            continue;
        }
        sprites_->insert(s);
    }
}

bool SceneContent::HasSprite(const std::string& name) {
    // Answered from the list, so a sprite that appears on disk later is seen only after Reload.
    // Names carry no ".svg", and subfolders are not searched.
    if (!sprites_) ListSprites();
    return sprites_->count(name) > 0;
}

std::vector<std::string> SceneContent::SpriteNames() {
    if (!sprites_) ListSprites();
    return {sprites_->begin(), sprites_->end()};
}

// These lists are read from the disk at each call and are not kept. A document given through
// SetDocument without a file does not show up in them.
std::vector<std::string> SceneContent::AnimationNames() const { return FilesIn(root_ / "animations", ".json", false); }
std::vector<std::string> SceneContent::SkeletonNames() const { return FilesIn(root_ / "skeletons", ".json", false); }
std::vector<std::string> SceneContent::TimelineNames() const { return FilesIn(root_ / "timelines", ".json", false); }
std::vector<std::string> SceneContent::NavFloorNames() const { return FilesIn(root_ / "navigation", ".json", false); }
// The one recursive list: templates may lie in subfolders, and "templates/ui/button.json" is named
// "ui/button" here and wherever a template is asked for.
std::vector<std::string> SceneContent::TemplateNames() const { return FilesIn(root_ / "templates", ".json", true); }
std::vector<std::string> SceneContent::SceneNames() const { return FilesIn(root_ / "scenes", ".json", false); }

std::shared_ptr<const TextAsset> SceneContent::Text(const std::string& path, std::string* why) {
    // A null entry stands for a file that could not be read; its reason is kept beside it, so a
    // later caller gets the same explanation without a new attempt.
    if (auto it = texts_.find(path); it != texts_.end()) {
        if (!it->second && why) *why = textErrors_[path];
        return it->second;
    }
    std::string refused;
    // "/etc/passwd", "../../etc/hostname" or a link out of the folder: never opened.
    if (!files::InsideFolder(root_, path, &refused)) {
        if (why) *why = "its name " + refused;
        return nullptr;
    }
    std::shared_ptr<const TextAsset> made;
    Log reasons;
    reasons.SetEcho(false);
    if (auto text = files::ReadText(root_ / path, &reasons)) {
        auto asset = std::make_shared<TextAsset>();
        asset->name = path;  // written back by its path
        asset->text = std::move(*text);
        made = asset;
    } else {
        const std::string reason = ReasonOf(reasons);
        // ReasonOf wraps the reason as " (reason)", and the caller adds brackets of its own. The
        // cut drops two characters in front and one behind: " (denied)" has 9, so 6 are taken from
        // the third on, which leaves "denied".
        textErrors_[path] = reason.empty() ? "it cannot be read" : reason.substr(2, reason.size() - 3);
        if (why) *why = textErrors_[path];
    }
    // Successes and failures are both kept. A name refused above returned earlier and is checked
    // again each time.
    texts_[path] = made;
    return made;
}

// --- building -----------------------------------------------------------------------------

// One build of a scene or a template: the objects are made and their fields read, and the
// references are resolved once every object of the file is there.
class ContentBuild {
public:
    // Short-lived: made for one file, used to build, then to Resolve, then dropped. Building a
    // template that a field refers to uses a ContentBuild of its own, so the queues of the two do
    // not mix.
    explicit ContentBuild(SceneContent& content) : content_(content) {}

    // Where paths are looked up: a scene's roots, or a template's root.
    struct Scope {
        // A scope with a root looks paths up from that root and ignores the scene; a scope with
        // neither finds nothing. It is copied into every pending reference, so it outlives the
        // File it came from.
        Scene* scene = nullptr;
        GameObject* root = nullptr;
        // Names of roots that were left out of the build on purpose. A reference that starts at
        // one of them is passed over without an error.
        const std::set<std::string>* skip = nullptr;
    };

    class File;

    // Overrides of a placed template: {path: {class: {field: value}}}, read in the placing file.
    struct OverrideLayer {
        // Borrowed, like `file` and `used`: they belong to the BuildObject call that reads the
        // placement and are valid while the template's tree is built, not as long as Resolve.
        const json* overrides;
        File* file;
        std::string pointer;  // of "overrides" in that file
        // Grows on the way down, which is why each child gets its own copy of the layers. It is
        // also the key that is looked up in `overrides`.
        std::string relPath;  // of the object being built, from the placement's root
        // Collects "path\nclass" for each override that met a component; what is missing at the
        // end named something the template does not have.
        std::set<std::string>* used;
    };

    GameObject* BuildRoot(const json& node, Scene& scene, File& file, const char* where);
    void BuildChildren(const json& list, Scene& scene, GameObject& parent, File& file, std::vector<OverrideLayer> layers);
    GameObject* BuildObject(const json& node, Scene& scene, GameObject* parent, File& file, std::vector<OverrideLayer> layers,
                            bool fileRoot);
    void Resolve();

    SceneContent& content() { return content_; }

    // A reference by path, kept until all objects of the file exist, since it may name one further
    // down. An Object uses setObject and a Component uses accept; the other function is left
    // empty. The file and the pointer are copied because the reader has moved on by the time an
    // error is found.
    struct Pending {
        enum class Kind { Object, Component } kind;
        Scope scope;
        std::string path;
        std::string componentClass;  // Component: the class asked for, or empty
        const char* wanted;          // Component: the field's type (mangled), for the message
        std::function<void(GameObject*)> setObject;
        std::function<bool(Component*)> accept;
        std::string relative, pointer;  // the file (under the content folder) and the value
        int index = -1;  // Component: the n-th of its class; -1: the first `accept` takes
    };

    // The component of `o` a reference means; false when there is none that fits.
    static bool Pick(GameObject& o, const ClassInfo* cls, int index, const std::function<bool(Component*)>& accept) {
        // For index 1 of a class, the first instance is passed over (seen 0 is not 1) and the
        // second is offered to `accept`. Components of other classes and those asked to be
        // destroyed are not counted.
        int seen = 0;
        for (const auto& c : o.components()) {
            if (c->IsDestroyRequested() || (cls && !cls->isInstance(*c))) continue;
            if (index >= 0 && seen++ != index) continue;
            // `accept` both tests and stores: when it returns true, the field is set. Without an
            // index it may be called for several components, so it must change nothing when it
            // refuses one.
            if (accept(c.get())) return true;
            // An index means exactly that component. If it does not fit, no other one is tried in
            // its place.
            if (index >= 0) return false;
        }
        return false;
    }
    std::vector<Pending> pending;
    // Checks that need the whole tree of the file built (the bones of a rig), run by Resolve.
    std::vector<std::function<void()>> checks;
    std::vector<std::string> placing;  // templates being placed, against a template placing itself
    // Set while a scene is built to be kept and copied: the roots that ask to survive loads
    // are listed here, and their copies go to the engine.
    std::vector<Ref<GameObject>>* persist = nullptr;

private:
    // The three readers below report through `file`, so its pointer must stand at the value they
    // are given. They leave it as they found it.
    void ReadComponents(const json& list, GameObject& obj, File& file, const std::vector<OverrideLayer>& layers);
    void ReadTransform(const json& t, GameObject& obj, File& file);
    void CheckBonesLater(SkeletonAnimation& rig, File& file, bool named);
    // One member of a component: "enabled" or one of its class's fields.
    static void ReadField(const ClassInfo& info, void* self, Component& c, const std::string& key, const json& value,
                          File& file);
    void ApplyOverrides(const ClassInfo& info, void* self, Component& c, const std::vector<OverrideLayer>& layers);
    GameObject* Lookup(const Scope& scope, const std::string& path, bool& skipped) const;

    SceneContent& content_;
};

// One file being read, as the codecs see it: they ask it for assets, hand it references and report
// to it. Its pointer is the path of Push calls not yet undone by Pop, so each way out of a reader
// has to pop what it pushed, or later errors would name the wrong place.
class ContentBuild::File : public ReadContext {
public:
    File(ContentBuild& build, std::string relative, Scope scope)
        : ReadContext(build.content().registry()), scope(scope), build_(build), relative_(std::move(relative)) {}

    void Error(const std::string& message) override {
        // Counted here in any case, even if Report has seen the same text before and drops it.
        ++errorCount;
        build_.content().Report({FileName(), Pointer(), message});
    }
    std::string FileName() const { return (build_.content().root() / relative_).string(); }

    std::shared_ptr<const AudioClip> Sound(const std::string& name) override {
        // No check of the name as a path here: sounds come from one table of names, and the name
        // never becomes part of a path.
        auto c = build_.content().Sound(name);
        if (!c) Error("unknown sound \"" + name + "\" (sounds are defined in sounds/*.json)");
        return c;
    }
    std::shared_ptr<const AnimatorController> Animation(const std::string& name) override {
        // Checked before the lookup, so a name that leads out of the folder gets the message that
        // says so. Returning at once keeps it from being reported a second time as unknown.
        if (!Inside("the animation controller", "animations", name + ".json")) return nullptr;
        auto c = build_.content().Animation(name);
        if (!c) Error("unknown animation controller \"" + name + "\" (animations/" + name + ".json)");
        return c;
    }
    std::shared_ptr<const SkeletonData> Skeleton(const std::string& name) override {
        auto s = build_.content().Skeleton(name);
        if (!s) Error("unknown skeleton \"" + name + "\" (skeletons/" + name + ".json)");
        return s;
    }
    std::shared_ptr<const TimelineData> Timeline(const std::string& name) override {
        if (!Inside("the timeline", "timelines", name + ".json")) return nullptr;
        auto t = build_.content().Timeline(name);
        if (!t) Error("unknown timeline \"" + name + "\" (timelines/" + name + ".json)");
        return t;
    }
    std::shared_ptr<const TextAsset> Text(const std::string& path) override {
        std::string why;
        auto t = build_.content().Text(path, &why);
        if (!t) Error("no text file \"" + path + "\" under the content folder (" + why + ")");
        return t;
    }
    // A name of a file in `folder` of the content; false (reported) when it leads out of it.
    bool Inside(const char* what, const std::string& folder, const std::string& file) {
        std::string why;
        // The name only: the files themselves are checked once, when they are read or listed.
        if (files::InsideFolder(build_.content().root() / folder, file, &why, false)) return true;
        Error(std::string(what) + " \"" + file + "\" is not a file of the " + folder + " folder: it " + why);
        return false;
    }
    void CheckAsset(AssetKind kind, const std::string& name) override {
        // For fields that hold a name and not the asset. Sounds, controllers, skeletons,
        // timelines, floors and texts are loaded by the question itself, so mistakes in their own
        // files come out while the scene is built, not when the asset is first played.
        switch (kind) {
            case AssetKind::Sprite:
                if (Inside("the sprite", "sprites", name + ".svg") && !build_.content().HasSprite(name))
                    Error("unknown sprite \"" + name + "\" (sprites/" + name + ".svg)");
                break;
            case AssetKind::Sound:
                if (!build_.content().Sound(name)) Error("unknown sound \"" + name + "\"");
                break;
            case AssetKind::Animation:
                if (Inside("the animation controller", "animations", name + ".json") &&
                    !build_.content().Animation(name))
                    Error("unknown animation controller \"" + name + "\"");
                break;
            case AssetKind::Template:
                // Only looked for, not built. So a template may hold its own name in such a field,
                // or two may name each other, without one build leading into the next.
                if (Inside("the template", "templates", name + ".json") && !build_.content().HasTemplate(name))
                    Error("unknown template \"" + name + "\"");
                break;
            case AssetKind::Skeleton:
                if (!build_.content().Skeleton(name)) Error("unknown skeleton \"" + name + "\"");
                break;
            case AssetKind::Timeline:
                if (Inside("the timeline", "timelines", name + ".json") && !build_.content().Timeline(name))
                    Error("unknown timeline \"" + name + "\"");
                break;
            case AssetKind::Navigation:
                // A floor that is there but wrong is told in its own file.
                if (Inside("the walkable floor", "navigation", name + ".json")) {
                    if (build_.content().HasNavFloor(name))
                        build_.content().NavFloor(name);
                    else
                        Error("unknown walkable floor \"" + name + "\" (navigation/" + name + ".json)");
                }
                break;
            case AssetKind::Text:
                if (std::string why; !build_.content().Text(name, &why))
                    Error("no text file \"" + name + "\" under the content folder (" + why + ")");
                break;
            case AssetKind::None:
                break;
        }
    }

    void ReferObject(const json& ref, std::function<void(GameObject*)> set) override {
        // Null is a valid value and is passed on at once. The setter is called, not skipped, so an
        // override with null clears what the template had set.
        if (ref.is_null()) return set(nullptr);
        if (ref.is_object() && ref.size() == 1 && ref.contains("template") && ref["template"].is_string()) {
            const std::string name = ref["template"].get<std::string>();
            // A template lives outside the tree being read, so it can be built and set now. An
            // unknown one sets null after the error.
            GameObject* t = build_.content().Template(name);
            if (!t) Error("unknown template \"" + name + "\" (templates/" + name + ".json)");
            return set(t);
        }
        if (!ref.is_string()) return Expected("an object's path, {\"template\": name} or null", ref);
        // The scope is copied as it stands now. That is why BuildObject puts the new root into
        // scope.root before it reads any component: a copy taken earlier would have no root to
        // search from.
        build_.pending.push_back({Pending::Kind::Object, scope, ref.get<std::string>(), "", nullptr, std::move(set),
                                  nullptr, relative_, Pointer()});
    }

    // Takes null, a bare path, or an object that names the place and may narrow the choice by
    // class and index. `accept` has the last word on type, so a bare path means the first
    // component there that the field can hold.
    void ReferComponent(const json& ref, const char* wanted, std::function<bool(Component*)> accept) override {
        if (ref.is_null()) {
            accept(nullptr);
            return;
        }
        std::string path, cls, templateName;
        int index = -1;
        bool ok = ref.is_string();
        if (ok) {
            path = ref.get<std::string>();
        } else if (ref.is_object()) {
            // {"object": path | "template": name, "component": class, "index": n-th of that class}
            ok = ref.contains("object") != ref.contains("template");
            // Exactly one of "object" and "template" has to be there, as != on the two tests
            // demands. The loop then stops at the first member that is unknown, of the wrong type,
            // or an index of 1000 or more.
            for (auto it = ref.begin(); ok && it != ref.end(); ++it) {
                if ((it.key() == "object" || it.key() == "template" || it.key() == "component") && it->is_string())
                    (it.key() == "object" ? path : it.key() == "template" ? templateName : cls) = it->get<std::string>();
                else if (it.key() == "index" && it->is_number_unsigned() && it->get<std::uint64_t>() < 1000)
                    index = static_cast<int>(it->get<std::uint64_t>());
                else
                    ok = false;
            }
            // An index counts among components of one class, so it means nothing without
            // "component".
            ok = ok && (index < 0 || !cls.empty());
        }
        if (!ok)
            return Expected("an object's path or {\"object\": path, \"component\": class, \"index\": n}", ref);
        // The class is checked now, not in Resolve, so the error can point at the "component"
        // member itself. Nothing is queued after it, and the field keeps its value.
        const ClassInfo* info = cls.empty() ? nullptr : registry().Find(cls);
        if (!cls.empty() && !info) {
            Push("component");
            Error("unknown component \"" + cls + "\"");
            Pop();
            return;
        }
        if (!templateName.empty()) {
            const std::string wantedName = wanted ? Demangle(wanted) : std::string();
            // A component of a template: the template is built now.
            GameObject* t = build_.content().Template(templateName);
            if (!t) return Error("unknown template \"" + templateName + "\" (templates/" + templateName + ".json)");
            // The template's tree is complete here, so the component can be picked without
            // waiting. The rules are those Resolve uses for the paths of the file.
            if (!ContentBuild::Pick(*t, info, index, accept))
                Error("the template \"" + templateName + "\" has no such component of the wanted type" +
                      (wantedName.empty() ? std::string() : " (" + wantedName + ")"));
            return;
        }
        build_.pending.push_back({Pending::Kind::Component, scope, path, cls, wanted, nullptr, std::move(accept),
                                  relative_, Pointer(), index});
    }

    void ReferCall(const json& call, PersistentCall& into) override {
        if (!call.is_object() || !call.contains("method") || !call["method"].is_string())
            return Expected("a call {\"target\", \"method\": \"Class.Operation\", \"argument\"}", call);
        // An unknown member is reported but the call is still read, so a misspelt "argument" does
        // not also cost the target.
        for (auto it = call.begin(); it != call.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
                Push(it.key());
                Error("unknown member of a call");
                Pop();
            }
        const std::string method = call["method"].get<std::string>();
        const MethodInfo* m = registry().FindMethod(method);
        if (!m) {
            Push("method");
            Error("unknown operation \"" + method + "\"");
            Pop();
            return;
        }
        // The name is kept beside the resolved operation, because Writer::Call writes the name
        // back.
        into.method = method;
        into.resolved = m;
        const ClassInfo* cls = registry().Find(m->className);
        // The lambdas below keep this address and may run as late as Resolve. `into` must
        // therefore not move until then, for instance by growing a list that holds it.
        PersistentCall* target = &into;
        Push("target");
        const json targetRef = call.value("target", json());
        if (targetRef.is_null()) {
            Error("a call needs a \"target\"");
        } else if (cls && cls->kind == ClassKind::CallTarget) {
            ReferObject(targetRef, [target](GameObject* o) { target->target = o ? Ref<Object>(o) : Ref<Object>(); });
        } else if (cls) {
            // With a bare path, Pick offers each component in turn and this takes the first
            // instance of the operation's class. Null passes the test and clears the target.
            ReferComponent(targetRef, nullptr, [target, cls](Component* c) {
                if (c && !cls->isInstance(*c)) return false;
                target->target = c ? Ref<Object>(c) : Ref<Object>();
                return true;
            });
        }
        Pop();
        // value() gives null both for a missing argument and for one written as null. `has` tells
        // them apart: a missing one leaves the default, and a written null is read like any other
        // value.
        const bool has = call.contains("argument");
        const json arg = call.value("argument", json());
        Push("argument");
        switch (m->argument) {
            case ArgumentKind::Object:
                // Set before the reference is known, so the argument has the type the operation
                // expects even when none is given or the path is not found.
                into.argument = Ref<GameObject>();
                if (has) ReferObject(arg, [target](GameObject* o) { target->argument = Ref<GameObject>(o); });
                break;
            case ArgumentKind::Component:
                into.argument = Ref<Component>();
                if (has)
                    ReferComponent(arg, nullptr, [target](Component* c) {
                        target->argument = Ref<Component>(c);
                        return true;
                    });
                break;
            default:
                ReadPlainArgument(m->argument, method, has ? &arg : nullptr, *this, into.argument);
                break;
        }
        Pop();
    }

    Scope scope;

private:
    ContentBuild& build_;
    std::string relative_;
};

// In a template, "" and "." mean its root and other paths start below it, so "Panel/Title" does
// not name the root. In a scene the first part has to be a root: for "Canvas/Settings/Close" that
// is "Canvas", and "Settings/Close" is looked for under it.
GameObject* ContentBuild::Lookup(const Scope& scope, const std::string& path, bool& skipped) const {
    skipped = false;
    if (scope.root) {
        if (path.empty() || path == ".") return scope.root;
        return scope.root->Find(path);
    }
    if (!scope.scene) return nullptr;
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    // Only the first part can name a root that was left out. `skipped` tells Resolve that the null
    // is expected.
    if (scope.skip && scope.skip->count(first)) {
        skipped = true;
        return nullptr;
    }
    for (const auto& r : scope.scene->roots())
        if (r->name == first && !r->IsDestroyRequested()) {
            // Roots may share a name. One that lacks the rest of the path does not end the search;
            // the next of that name is tried.
            if (rest.empty()) return r.get();
            if (GameObject* o = r->Find(rest)) return o;
        }
    return nullptr;
}

// Connects the queued references in the order they were read, then runs the checks. Call it once
// all objects of the file are built. Setters must not queue new references here, because the loop
// is running over `pending`.
void ContentBuild::Resolve() {
    for (Pending& p : pending) {
        bool skipped = false;
        GameObject* o = Lookup(p.scope, p.path, skipped);
        // A reference to a root left out on purpose keeps whatever value the field has; its setter
        // is not called.
        if (skipped) continue;
        // A path that leads nowhere is reported at the place where it was written, and the others
        // are still resolved.
        if (!o) {
            content_.Report({(content_.root() / p.relative).string(), p.pointer, "no object at the path \"" + p.path + "\""});
            continue;
        }
        if (p.kind == Pending::Kind::Object) {
            p.setObject(o);
            continue;
        }
        const ClassInfo* cls = p.componentClass.empty() ? nullptr : content_.registry().Find(p.componentClass);
        if (!Pick(*o, cls, p.index, p.accept))
            content_.Report({(content_.root() / p.relative).string(), p.pointer,
                             "\"" + p.path + "\" has no component " +
                                 (p.componentClass.empty() ? std::string("of the wanted type")
                                                           : "\"" + p.componentClass + "\" of the wanted type") +
                                 (p.wanted ? " (" + Demangle(p.wanted) + ")" : std::string())});
    }
    pending.clear();
    // After the references and with the whole tree standing: a check made while the rig's
    // component is read would miss the bones, which are children built later.
    for (const auto& check : checks) check();
    checks.clear();
}

void ContentBuild::CheckBonesLater(SkeletonAnimation& rig, File& file, bool named) {
    // Copied now, because the pointer moves on with the reading. When the component's entry names
    // no skeleton, for example because an override sets it, the error points at the component as a
    // whole.
    const std::string where = file.FileName(), pointer = file.Pointer() + (named ? "/skeleton" : "");
    // Held through a Ref, so a rig that was destroyed before the checks run is passed over.
    checks.push_back([this, r = Ref<SkeletonAnimation>(&rig), where, pointer] {
        SkeletonAnimation* built = r.get();
        if (!built || !built->skeleton) return;
        const SkeletonData& data = *built->skeleton;
        for (std::size_t i = 0; i < data.animations.size(); ++i)
            for (const AnimationState& bone : data.animations[i].bones)
                if (!built->gameObject().Find(bone.name)) {
                    content_.Report({where, pointer,
                                     "the skeleton \"" + data.name + "\" keys the bone \"" + bone.name + "\" (skeletons/" +
                                         data.name + ".json: /animations/" + std::to_string(i) + "/bones/" +
                                         PointerPart(bone.name) + "), which is not under \"" +
                                         built->gameObject().name + "\""});
                }
    });
}

void ContentBuild::ReadTransform(const json& t, GameObject& obj, File& file) {
    if (!t.is_object()) return file.Expected("{\"position\", \"rotation\", \"scale\"}", t);
    // Members that are not given keep their value. A placement that sets just "position" therefore
    // keeps the rotation and scale of the template.
    for (auto it = t.begin(); it != t.end(); ++it) {
        file.Push(it.key());
        if (it.key() == "position") {
            Codec<glm::vec3>::Read(it.value(), obj.transform.localPosition, file);
        } else if (it.key() == "scale") {
            Codec<glm::vec3>::Read(it.value(), obj.transform.localScale, file);
        } else if (it.key() == "rotation") {
            // The transform stores a rotation, not angles. The current angles are taken out,
            // handed to the codec and set back, so the reading starts from the present rotation.
            glm::vec3 euler = obj.transform.eulerAngles();
            Codec<glm::vec3>::Read(it.value(), euler, file);
            obj.transform.SetEulerAngles(euler);
        } else {
            file.Error("unknown member of a transform");
        }
        file.Pop();
    }
}

void ContentBuild::ApplyOverrides(const ClassInfo& info, void* self, Component& c, const std::vector<OverrideLayer>& layers) {
    // Only the first component of a class on the object takes its overrides.
    for (const auto& other : c.gameObject().components()) {
        // The components before this one are searched for the same class. Overrides are keyed by
        // class name and cannot say which of two is meant, so the second one is left as the
        // template wrote it.
        if (other.get() == &c) break;
        if (content_.registry().ClassOf(*other) == &info) return;
    }
    for (const OverrideLayer& layer : layers) {
        // Each layer is asked for this object's path and then for the class. The layers are
        // applied in the order of the list, so the last one that names a field sets it.
        auto at = layer.overrides->find(layer.relPath);
        if (at == layer.overrides->end() || !at->is_object()) continue;
        auto fields = at->find(info.name);
        if (fields == at->end()) continue;
        // Marked before the fields are looked at: an override of the wrong shape gets its own
        // error and is not also reported as matching no component.
        layer.used->insert(layer.relPath + "\n" + info.name);
        // Errors and references belong to the file that wrote the override, not to the template
        // being built, so paths in it are looked up in the placing file's scope.
        File& f = *layer.file;
        if (!fields->is_object()) {
            f.Push(layer.relPath);
            f.Push(info.name);
            f.Expected("an object of fields", *fields);
            f.Pop();
            f.Pop();
            continue;
        }
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            f.Push(layer.relPath);
            f.Push(info.name);
            f.Push(it.key());
            ReadField(info, self, c, it.key(), it.value(), f);
            f.Pop();
            f.Pop();
            f.Pop();
        }
    }
}

void ContentBuild::ReadField(const ClassInfo& info, void* self, Component& c, const std::string& key, const json& value,
                             File& file) {
    // "enabled" belongs to every component and not to a class, so it is tested before the class's
    // fields. The present state is the starting value, and SetEnabled is used so that the change
    // goes through the component.
    if (key == "enabled") {
        bool v = c.enabled();
        Codec<bool>::Read(value, v, file);
        c.SetEnabled(v);
    } else if (const FieldInfo* field = info.FindField(key)) {
        field->read(self, value, file);
    } else {
        file.Error("unknown field \"" + key + "\" of " + info.name);
    }
}

void ContentBuild::ReadComponents(const json& list, GameObject& obj, File& file, const std::vector<OverrideLayer>& layers) {
    if (!list.is_array()) return file.Expected("a list of components", list);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const json& entry = list[k];
        file.Push(k);
        // A bad entry is left out and the next ones are still read. The index k counts it all the
        // same, so later errors point at the right place in the file.
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            file.Expected("a component {\"type\": class, field: value, ...}", entry);
            file.Pop();
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        const ClassInfo* info = content_.registry().Find(type);
        // A class can be registered without being something to add to an object, such as a state
        // behaviour. It gets a message other than that for a name nobody knows.
        if (!info || info->kind != ClassKind::Component || !info->add) {
            file.Push("type");
            file.Error(info ? "\"" + type + "\" is not a component" : "unknown component \"" + type + "\"");
            file.Pop();
            file.Pop();
            continue;
        }
        // The component is on the object before its fields are read, so it keeps its place in the
        // list even if a field fails.
        Component& c = info->add(obj);
        // The fields are read through this pointer, which the class makes from the component;
        // FieldInfo::read takes no Component.
        void* self = info->self(c);
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (it.key() == "type") continue;
            file.Push(it.key());
            ReadField(*info, self, c, it.key(), it.value(), file);
            file.Pop();
        }
        // After the component's own members, so the overrides replace what the template's file has
        // just set.
        if (!layers.empty()) ApplyOverrides(*info, self, c, layers);
        if (auto* rig = dynamic_cast<SkeletonAnimation*>(&c)) CheckBonesLater(*rig, file, entry.contains("skeleton"));
        file.Pop();
    }
}

void ContentBuild::BuildChildren(const json& list, Scene& scene, GameObject& parent, File& file, std::vector<OverrideLayer> layers) {
    if (!list.is_array()) return file.Expected("a list of objects", list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        file.Push(i);
        // A fresh copy for each child: the paths of two siblings differ, and extending the shared
        // layers would carry the first name into the second.
        std::vector<OverrideLayer> childLayers = layers;
        const json& child = list[i];
        const std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                                     ? child["name"].get<std::string>()
                                     : std::string();
        // Under the root the path is the name itself, below that it is joined: "" and "Panel" give
        // "Panel", then "Title" gives "Panel/Title". These are the keys used in "overrides".
        for (OverrideLayer& l : childLayers) l.relPath = l.relPath.empty() ? name : l.relPath + "/" + name;
        BuildObject(child, scene, &parent, file, std::move(childLayers), false);
        file.Pop();
    }
}

// Builds one node and what is below it. A plain node is created and filled; a node with "template"
// has the template's tree built in its place and then gets the node's own values. Null means no
// object was made and the reason is reported. `fileRoot` marks the top node of a template file,
// from which the paths in that file start.
GameObject* ContentBuild::BuildObject(const json& node, Scene& scene, GameObject* parent, File& file,
                                      std::vector<OverrideLayer> layers, bool fileRoot) {
    if (!node.is_object()) {
        file.Expected("an object {\"name\", \"components\", \"children\"}", node);
        return nullptr;
    }
    static const std::set<std::string> kMembers = {"name", "tag", "active", "dontDestroyOnLoad", "transform",
                                                   "components", "children", "template", "overrides"};
    // Unknown members are reported and ignored, so a misspelt one does not cost the object.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kMembers.count(it.key())) {
            file.Push(it.key());
            file.Error("unknown member of an object");
            file.Pop();
        }

    GameObject* obj = nullptr;
    if (auto t = node.find("template"); t != node.end()) {
        // A placed template: the template's tree, then this node's own values over it.
        file.Push("template");
        if (!t->is_string()) {
            file.Expected("a template's name", *t);
            file.Pop();
            return nullptr;
        }
        const std::string name = t->get<std::string>();
        // A template whose document cannot be parsed ends up here too: Document has reported the
        // cause, and this adds where it was to be placed.
        const json* doc = content_.HasTemplate(name) ? content_.Document("templates/" + name + ".json") : nullptr;
        if (!doc) {
            file.Error("unknown template \"" + name + "\" (templates/" + name + ".json)");
            file.Pop();
            return nullptr;
        }
        // `placing` is the chain of templates now being built, from the outermost in. If A places
        // B and B places A, the chain is A, B when A comes up again, and the build stops there
        // instead of going on without end.
        if (std::find(placing.begin(), placing.end(), name) != placing.end()) {
            file.Error("the template \"" + name + "\" places itself");
            file.Pop();
            return nullptr;
        }
        file.Pop();
        // Both live until this placement is built and checked. The layers point at `used` and at
        // the overrides, so they may be passed down but not kept.
        std::set<std::string> used;
        std::vector<OverrideLayer> inner;
        const json* overrides = nullptr;
        if (auto o = node.find("overrides"); o != node.end()) {
            if (o->is_object())
                overrides = &*o;
            else {
                file.Push("overrides");
                file.Expected("{path: {class: {field: value}}}", *o);
                file.Pop();
            }
        }
        // The placing file's overrides go last, so they win over the template's own.
        for (OverrideLayer l : layers) inner.push_back(l);
        file.Push("overrides");
        // The path starts empty because the template's root stands where this node stands. Layers
        // from further out keep theirs for the same reason: the root is the object they have
        // already reached.
        if (overrides) inner.push_back({overrides, &file, file.Pointer(), "", &used});
        file.Pop();
        placing.push_back(name);
        // The template is read in a file and a scope of its own, so its paths start at its root
        // and its errors name its file. Pending references copy both, so this File can go before
        // Resolve runs.
        File templateFile(*this, "templates/" + name + ".json", Scope{});
        obj = BuildObject(*doc, scene, parent, templateFile, inner, true);
        placing.pop_back();
        // The placement has failed and the nested call has told why; the values of this node have
        // nothing to be set on.
        if (!obj) return nullptr;
        // A template file whose top node is itself a placement: its root is the object just built,
        // and paths read after this start there.
        if (fileRoot && !file.scope.root) file.scope.root = obj;
        if (overrides)
            for (auto p = overrides->begin(); p != overrides->end(); ++p) {
                if (!p->is_object()) continue;
                // Whatever no component took up is reported. An entry "Panel": {"Label": ...} is
                // looked for in `used` as "Panel", a line break and "Label"; it is missing if the
                // path, the class or both do not exist in the template.
                for (auto c = p->begin(); c != p->end(); ++c)
                    if (!used.count(p.key() + "\n" + c.key())) {
                        file.Push("overrides");
                        file.Push(p.key());
                        file.Push(c.key());
                        file.Error("the template \"" + name + "\" has no component \"" + c.key() + "\" at \"" + p.key() + "\"");
                        file.Pop();
                        file.Pop();
                        file.Pop();
                    }
            }
    } else {
        std::string name = "GameObject";
        if (auto n = node.find("name"); n != node.end()) {
            file.Push("name");
            Codec<std::string>::Read(*n, name, file);
            if (name.find('/') != std::string::npos) {
                // A path could never name it.
                file.Error("a name cannot hold '/'");
                // The name is repaired and the build goes on: "A/B" becomes "A_B", which a path
                // can reach.
                std::replace(name.begin(), name.end(), '/', '_');
            }
            file.Pop();
        }
        obj = &scene.Create(name, parent);
        // Set before the components are read, since each reference copies the scope as it is at
        // that moment.
        if (fileRoot) file.scope.root = obj;
        if (auto c = node.find("components"); c != node.end()) {
            file.Push("components");
            ReadComponents(*c, *obj, file, layers);
            file.Pop();
        }
        if (auto c = node.find("children"); c != node.end()) {
            file.Push("children");
            BuildChildren(*c, scene, *obj, file, layers);
            file.Pop();
        }
    }

    // The node's own values (for a placement, over the template's).
    if (auto n = node.find("name"); n != node.end() && node.contains("template")) {
        file.Push("name");
        Codec<std::string>::Read(*n, obj->name, file);
        if (obj->name.find('/') != std::string::npos) {
            file.Error("a name cannot hold '/'");
            std::replace(obj->name.begin(), obj->name.end(), '/', '_');
        }
        file.Pop();
    }
    if (auto n = node.find("tag"); n != node.end()) {
        file.Push("tag");
        Codec<std::string>::Read(*n, obj->tag, file);
        file.Pop();
    }
    if (auto n = node.find("transform"); n != node.end()) {
        file.Push("transform");
        ReadTransform(*n, *obj, file);
        file.Pop();
    }
    // A placement may add children to those of the template. They are written in the placing file,
    // so they are read with it and its paths. A plain node had its children built above and must
    // not get them twice.
    if (node.contains("template"))
        if (auto c = node.find("children"); c != node.end()) {
            file.Push("children");
            BuildChildren(*c, scene, *obj, file, layers);
            file.Pop();
        }
    // Comes after the components and children, so the whole tree is there when it is switched off.
    // SetActive is called only for a change: "active": true matters for a placed template whose
    // own root is inactive.
    if (auto n = node.find("active"); n != node.end()) {
        bool active = true;
        file.Push("active");
        Codec<bool>::Read(*n, active, file);
        file.Pop();
        if (!active) obj->SetActive(false);
        else if (!obj->activeSelf()) obj->SetActive(true);
    }
    if (auto n = node.find("dontDestroyOnLoad"); n != node.end()) {
        bool keep = false;
        file.Push("dontDestroyOnLoad");
        Codec<bool>::Read(*n, keep, file);
        // Surviving a load is a matter of whole trees, so children are refused, as are the roots
        // of templates. While a scene to copy from is built, the root is only noted in `persist`;
        // handing it to the engine would take the original away, and CopyPrototype hands over the
        // copy.
        if (keep && (parent || scene.kind() != Scene::Kind::Regular)) file.Error("only a root object of a scene can survive loads");
        else if (keep && persist) persist->emplace_back(obj);
        else if (keep) content_.engine().DontDestroyOnLoad(*obj);
        file.Pop();
    }
    return obj;
}

bool SceneContent::BuildScene(Scene& scene, const std::string& name, const BuildOptions& options) {
    // Scenes built without different roots are different prototypes. The skipped names come from a
    // set, so they are in sorted order and the same choice gives the same key, for example
    // "level\nMusic\nPlayer".
    std::string key = name;
    for (const std::string& root : options.skipRoots) key += "\n" + root;
    // Fills the scene from the file the first time, builds a kept scene and copies it the second
    // time, and from then on just copies.
    Prototype& p = prototypes_[key];
    // Paths of the file could name objects already in the scene: only an empty one is a copy.
    if (!scene.roots().empty() || !p.copyable) return BuildFromFile(scene, name, options, nullptr);
    if (!p.scene) {
        // A scene built once is seldom built again (the game's own scenes, a test's): only the
        // second build keeps one.
        if (p.builds++ == 0) return BuildFromFile(scene, name, options, nullptr);
        // Same name, index and kind as the real scene, because the build asks for the kind: in one
        // that is not Regular, "dontDestroyOnLoad" would be refused.
        auto kept = std::make_unique<Scene>(scene.engine(), scene.name(), scene.buildIndex(), scene.kind());
        std::vector<Ref<GameObject>> persist;
        if (!BuildFromFile(*kept, name, options, &persist)) return false;
        // Checks that a copy can stand for a build. One component of an unregistered class or one
        // that cannot be copied rules it out, and `copyable` then sends later calls straight to
        // the file; the kept scene is dropped on return.
        for (Component* c : kept->components()) {
            if (!c) continue;
            const ClassInfo* info = registry_->ClassOf(*c);
            if (!info || !info->copyable) {
                p.copyable = false;
                return BuildFromFile(scene, name, options, nullptr);
            }
            // The number is the component's place in creation order, with empty slots left out.
            // CopyPrototype uses it to go straight to the components that have references to
            // redirect.
            if (info->holdsReferences) p.referencing.emplace_back(p.componentCount, info);
            ++p.componentCount;
        }
        p.persist = std::move(persist);
        p.scene = std::move(kept);
    }
    return CopyPrototype(p, scene);
}

bool SceneContent::CopyPrototype(Prototype& p, Scene& scene) {
    // A table of a few hundred entries is allocated in one block large enough that the
    // allocator tidies all its small free blocks first: the one of the last copy is used again.
    CopyMap& copies = p.copies;
    // The map takes each original to its copy. Entries of the last copy have to go first, since
    // they lead to objects of an earlier scene.
    copies.clear();
    const std::vector<Component*> made = scene.engine().CopyScene(*p.scene, scene, copies);
    // A copied field still refers to the kept scene. remap replaces such a reference with the copy
    // of its target; fields without a remap function hold nothing to redirect.
    auto remap = [&copies](const ClassInfo& info, Component& c) {
        void* self = info.self(c);
        for (const FieldInfo& f : info.fields)
            if (f.remap) f.remap(self, copies);
    };
    // The stored numbers fit only when every component was copied, since one missing would shift
    // all that follow. With 5 expected and 4 made, number 3 may be another class than noted.
    if (made.size() == p.componentCount) {
        for (const auto& [index, info] : p.referencing) remap(*info, *made[index]);
    } else {
        // A component went missing on the way: the classes are asked one by one.
        for (Component* c : made)
            if (const ClassInfo* info = registry_->ClassOf(*c); info && info->holdsReferences) remap(*info, *c);
    }
    // The kept scene's originals stay where they are, and their copies are handed to the engine. A
    // root that is gone or was not copied is passed over.
    for (const Ref<GameObject>& root : p.persist)
        if (GameObject* o = root.get())
            if (auto it = copies.find(o); it != copies.end())
                scene.engine().DontDestroyOnLoad(static_cast<GameObject&>(*it->second));
    return true;
}

// True means the file could be read as a scene, not that it was free of errors: problems in single
// objects are reported and the rest is built. False leaves the scene without objects.
bool SceneContent::BuildFromFile(Scene& scene, const std::string& name, const BuildOptions& options,
                                 std::vector<Ref<GameObject>>* persist) {
    const std::string rel = "scenes/" + name + ".json";
    if (!HasScene(name)) {
        Report({FileName(rel), "", "no such scene file"});
        return false;
    }
    const json* doc = Document(rel);
    if (!doc) return false;
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        Report({FileName(rel), "", "expected a scene {\"objects\": [object, ...]}"});
        return false;
    }
    ContentBuild build(*this);
    build.persist = persist;
    // With a scene and no root, paths start at the scene's roots. The skipped names go along, so a
    // reference to a root that is left out below is not taken for a mistake.
    ContentBuild::File file(build, rel, ContentBuild::Scope{&scene, nullptr, &options.skipRoots});
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (it.key() != "objects") {
            file.Push(it.key());
            file.Error("unknown member of a scene");
            file.Pop();
        }
    const json& objects = (*doc)["objects"];
    file.Push("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& node = objects[i];
        // A node without a proper name is not skipped, so that BuildObject can report or name it.
        if (node.is_object() && node.contains("name") && node["name"].is_string() &&
            options.skipRoots.count(node["name"].get<std::string>()))
            continue;
        // The index in the file, not the number built, so errors point at the right node after a
        // skipped one.
        file.Push(i);
        build.BuildObject(node, scene, nullptr, file, {}, false);
        file.Pop();
    }
    file.Pop();
    // After the last root, because the first one may refer to it by path.
    build.Resolve();
    return true;
}

// Builds the template anew in the given scene, without the stored object that Template keeps, so
// the caller gets a tree of its own. Its references are resolved before it is returned.
GameObject* SceneContent::Place(Scene& scene, const std::string& name, GameObject* parent) {
    const std::string rel = "templates/" + name + ".json";
    const json* doc = HasTemplate(name) ? Document(rel) : nullptr;
    if (!doc) {
        Report({FileName(rel), "", "no such template"});
        return nullptr;
    }
    ContentBuild build(*this);
    ContentBuild::File file(build, rel, ContentBuild::Scope{});
    // The template counts as being placed from the start, so one that contains itself is caught at
    // the first nested placement.
    build.placing.push_back(name);
    GameObject* root = build.BuildObject(*doc, scene, parent, file, {}, true);
    build.Resolve();
    return root;
}

GameObject* SceneContent::Template(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    // Nothing is reported for an unknown name: callers such as ReferObject say where it was asked
    // for.
    if (!engine_ || !HasTemplate(name)) return nullptr;
    const std::string rel = "templates/" + name + ".json";
    const json* doc = Document(rel);
    if (!doc) return nullptr;
    ContentBuild build(*this);
    ContentBuild::File file(build, rel, ContentBuild::Scope{});
    // Listed before it is built, so a template that refers to itself gets itself.
    templates_[name] = Ref<GameObject>();
    build.placing.push_back(name);
    GameObject* root = nullptr;
    {
        // The root is made by BuildObject; it registers itself through the scope.
        root = build.BuildObject(*doc, engine_->templates(), nullptr, file, {}, true);
    }
    if (root) {
        templates_[name] = Ref<GameObject>(root);
        // The way back from object to name, used when a reference to this object is written.
        templateNames_[root] = name;
    } else {
        // A failed build leaves no entry, so a later call tries again. A file that did not parse
        // is not read anew, since its document is kept as failed.
        templates_.erase(name);
    }
    build.Resolve();
    return root;
}

// --- animation controllers ------------------------------------------------------------------

std::shared_ptr<const AnimatorController> SceneContent::Animation(const std::string& name) {
    // Controllers are kept by name and shared, so objects with the same controller get the same
    // states. The stored value may be null, for a file that was missing or did not parse.
    if (auto it = animations_.find(name); it != animations_.end()) return it->second;
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    const std::string rel = "animations/" + name + ".json";
    std::shared_ptr<const AnimatorController> made;
    if (files::Exists(root_ / rel))
        if (const json* doc = Document(rel)) {
            std::vector<std::string> problems;
            // The controller reads its own part of the file first. Events and behaviours are added
            // here, because they need the registry and the readers of fields.
            auto c = std::make_shared<AnimatorController>(AnimatorController::FromJson(*doc, &problems));
            c->name = name;
            for (const std::string& p : problems) Report({FileName(rel), "", p});
            // What the states call: events at a time, behaviours on entering and leaving.
            ContentBuild build(*this);
            // The scope is empty, as a controller belongs to no tree. An object's path in a
            // behaviour's field is queued like any other and then reported by Resolve as leading
            // nowhere; a template can be referred to.
            ContentBuild::File file(build, rel, ContentBuild::Scope{});
            const json states = doc->is_object() ? doc->value("states", json::array()) : json::array();
            for (std::size_t i = 0; states.is_array() && i < states.size(); ++i) {
                const json& s = states[i];
                if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) continue;
                AnimationState* state = nullptr;
                // Matched by name, since the states in the controller need not stand at the same
                // places as in the file. One that the controller did not take has nothing to add
                // to.
                for (AnimationState& st : c->states)
                    if (st.name == s["name"].get<std::string>()) state = &st;
                if (!state) continue;
                file.Push("states");
                file.Push(i);
                if (auto ev = s.find("events"); ev != s.end()) {
                    file.Push("events");
                    if (!ev->is_array()) file.Expected("a list of events {\"time\", \"method\", \"argument\"}", *ev);
                    for (std::size_t k = 0; ev->is_array() && k < ev->size(); ++k) {
                        const json& e = (*ev)[k];
                        file.Push(k);
                        AnimationEvent out;
                        if (!e.is_object() || !e.contains("method") || !e["method"].is_string()) {
                            file.Expected("an event {\"time\", \"method\", \"argument\"}", e);
                            file.Pop();
                            continue;
                        }
                        // The argument is only let through here. Its type depends on the
                        // operation, and the members come sorted by name, so "argument" is met
                        // before "method".
                        for (auto m = e.begin(); m != e.end(); ++m) {
                            file.Push(m.key());
                            if (m.key() == "time") {
                                Codec<float>::Read(m.value(), out.time, file);
                            } else if (m.key() == "method") {
                                out.method = m->get<std::string>();
                                out.resolved = registry_->FindMethod(out.method);
                                if (!out.resolved) file.Error("unknown operation \"" + out.method + "\"");
                                else if (registry_->Find(out.resolved->className)->kind != ClassKind::Component)
                                    file.Error("an animation event calls a component of the animated object");
                            } else if (m.key() != "argument") {
                                file.Error("unknown member of an event");
                            }
                            file.Pop();
                        }
                        if (out.resolved) {
                            const json arg = e.value("argument", json());
                            const bool has = e.contains("argument");
                            file.Push("argument");
                            if (!ReadPlainArgument(out.resolved->argument, out.method, has ? &arg : nullptr, file,
                                                   out.argument)) {
                                // A controller is shared by every object that plays it.
                                file.Error("an animation event cannot pass an object or a component");
                                // The event is given up, as the test below keeps just those with
                                // an operation.
                                out.resolved = nullptr;
                            }
                            file.Pop();
                            if (out.resolved) state->events.push_back(std::move(out));
                        }
                        file.Pop();
                    }
                    // Put in order of time, for a file may list events in any order. The sort is
                    // stable: with times 0.5, 0.2, 0.5 the two at 0.5 stay in the order they were
                    // written.
                    std::stable_sort(state->events.begin(), state->events.end(),
                                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
                    file.Pop();
                }
                if (auto bh = s.find("behaviours"); bh != s.end()) {
                    file.Push("behaviours");
                    if (!bh->is_array()) file.Expected("a list of behaviours {\"type\": class, field: value}", *bh);
                    for (std::size_t k = 0; bh->is_array() && k < bh->size(); ++k) {
                        const json& b = (*bh)[k];
                        file.Push(k);
                        const ClassInfo* info = b.is_object() && b.contains("type") && b["type"].is_string()
                                                    ? registry_->Find(b["type"].get<std::string>())
                                                    : nullptr;
                        // One test covers a behaviour that is no object, lacks a type, or names a
                        // class that is unknown or of another kind. Such an entry is left out and
                        // the next is read.
                        if (!info || info->kind != ClassKind::StateBehaviour) {
                            file.Push("type");
                            file.Error(b.is_object() && b.contains("type") ? "unknown state behaviour " + b["type"].dump()
                                                                           : "a behaviour needs a \"type\"");
                            file.Pop();
                            file.Pop();
                            continue;
                        }
                        // One instance for the state, held by the controller. Its fields are read
                        // the way a component's are, but there is no "enabled" and an unknown
                        // member is always an error.
                        std::shared_ptr<StateBehaviour> behaviour = info->make();
                        void* self = info->self(*behaviour);
                        for (auto m = b.begin(); m != b.end(); ++m) {
                            if (m.key() == "type") continue;
                            file.Push(m.key());
                            if (const FieldInfo* f = info->FindField(m.key()))
                                f->read(self, m.value(), file);
                            else
                                file.Error("unknown field \"" + m.key() + "\" of " + info->name);
                            file.Pop();
                        }
                        state->behaviours.push_back(std::move(behaviour));
                        file.Pop();
                    }
                    file.Pop();
                }
                file.Pop();
                file.Pop();
            }
            // Settles what the behaviours' fields have queued, before the controller is handed
            // out.
            build.Resolve();
            made = c;
        }
    // A null is kept too, so a missing controller is looked for on disk once and not at each use,
    // until Reload.
    animations_[name] = made;
    return made;
}

// --- skeletons ------------------------------------------------------------------------------

std::shared_ptr<const SkeletonData> SceneContent::Skeleton(const std::string& name) {
    // Same course as Animation: the kept value first, then the name, then the file, and the result
    // is kept even when it is null. A skeleton with problems is still used, with what could be
    // read of it.
    if (auto it = skeletons_.find(name); it != skeletons_.end()) return it->second;
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    const std::string rel = "skeletons/" + name + ".json";
    std::shared_ptr<const SkeletonData> made;
    if (files::Exists(root_ / rel))
        if (const json* doc = Document(rel)) {
            std::vector<SkeletonData::Problem> problems;
            auto data = std::make_shared<SkeletonData>(SkeletonData::FromJson(*doc, &problems));
            data->name = name;
            for (const SkeletonData::Problem& p : problems) Report({FileName(rel), p.pointer, p.message});
            made = data;
        }
    skeletons_[name] = made;
    return made;
}

// --- timelines ------------------------------------------------------------------------------

std::shared_ptr<const TimelineData> SceneContent::Timeline(const std::string& name) {
    if (auto it = timelines_.find(name); it != timelines_.end()) return it->second;
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    const std::string rel = "timelines/" + name + ".json";
    std::shared_ptr<const TimelineData> made;
    // A document given through SetDocument counts as well as a file, so a timeline can exist
    // without one. The registry goes along, since markers call operations by name.
    if (documents_.count(rel) || files::Exists(root_ / rel))
        if (const json* doc = Document(rel)) {
            std::vector<TimelineData::Problem> problems;
            auto data = std::make_shared<TimelineData>(TimelineData::FromJson(*doc, *registry_, &problems));
            data->name = name;
            for (const TimelineData::Problem& p : problems) Report({FileName(rel), p.pointer, p.message});
            made = data;
        }
    timelines_[name] = made;
    return made;
}

// --- walkable floors ------------------------------------------------------------------------

bool SceneContent::HasNavFloor(const std::string& name) const {
    // A name that is empty or holds ".." is never looked for. NavFloor relies on this test and has
    // none of its own.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    const std::string rel = "navigation/" + name + ".json";
    return documents_.count(rel) || files::Exists(root_ / rel);
}

std::shared_ptr<const NavMesh> SceneContent::NavFloor(const std::string& name) {
    // The result is kept whatever it is. A caller that wants to tell a missing floor from a broken
    // one asks HasNavFloor first, as CheckAsset does.
    if (auto it = navFloors_.find(name); it != navFloors_.end()) return it->second;
    std::shared_ptr<NavMesh> made;
    const std::string rel = "navigation/" + name + ".json";
    if (HasNavFloor(name))
        if (const json* doc = Document(rel)) {
            // Reading and building add to the same list, so problems of the file and of the floor
            // made from it are reported together. Build may return null, and the problems then say
            // why.
            std::vector<NavFloorData::Problem> problems;
            const NavFloorData data = NavFloorData::FromJson(*doc, &problems);
            made = NavMesh::Build(data, &problems);
            if (made) made->name = name;
            for (const NavFloorData::Problem& p : problems) Report({FileName(rel), p.pointer, p.message});
        }
    navFloors_[name] = made;
    return made;
}

// --- writing --------------------------------------------------------------------------------

namespace {

// Writes objects in the form ContentBuild reads. Either a scene or a root is given: with a scene,
// paths start at its roots, and with a root they are relative to it, as in a template file.
class Writer : public WriteContext {
public:
    Writer(const ContentWriter& w, const Scene* scene, const GameObject* root) : w_(w), scene_(scene), root_(root) {}

    // Climbs to the top and puts each name in front: "Title", "Panel/Title", "Canvas/Panel/Title".
    // The root of a template gives an empty path, which Lookup reads as the root. No value means
    // the object is out of the file's reach: outside the template's tree or in another scene.
    std::optional<std::string> PathOf(const GameObject* o) const {
        std::string path;
        for (const GameObject* p = o; p; p = p->parent()) {
            if (root_ && p == root_) return path;
            path = path.empty() ? p->name : p->name + "/" + path;
            if (!p->parent()) {
                if (root_) return std::nullopt;
                if (&p->scene() != scene_) return std::nullopt;
                return path;
            }
        }
        return std::nullopt;
    }

    json ObjectRef(const GameObject* o) override {
        if (!o) return nullptr;
        if (auto p = PathOf(o)) return *p;
        // Only a root can be a template, so an object with a parent is not asked for. What has
        // neither a path nor a template's name is written as null, as no file could name it.
        if (!o->parent() && w_.templateName) {
            const std::string name = w_.templateName(*o);
            if (!name.empty()) return json{{"template", name}};
        }
        return nullptr;
    }
    json ComponentRef(const Component* c, const std::function<bool(const Component&)>& fits) override {
        if (!c) return nullptr;
        json obj = ObjectRef(&c->gameObject());
        const ClassInfo* info = ComponentRegistry::Global().ClassOf(*c);
        if (!info) return nullptr;
        // An object here means a template, a text means a path. The index is left out when it is
        // 0, because the reader then takes the first of the class, which is the same one.
        if (obj.is_object()) {
            json out{{"template", obj["template"]}, {"component", info->name}};
            if (const int index = IndexInClass(*c, *info)) out["index"] = index;
            return out;
        }
        if (!obj.is_string()) return nullptr;
        // The bare path where the reader would take this very component from it.
        if (fits)
            for (const auto& other : c->gameObject().components()) {
                if (other->IsDestroyRequested() || !fits(*other)) continue;
                if (other.get() == c) return obj;
                break;
            }
        json out{{"object", obj}, {"component", info->name}};
        if (const int index = IndexInClass(*c, *info)) out["index"] = index;
        return out;
    }
    json Call(const PersistentCall& call) override {
        json out = json::object();
        const engine::Object* t = call.target.get();
        // The target is stored as a plain Object, so its real type decides between the two forms.
        // One that is gone matches neither and is written as null.
        if (const auto* o = dynamic_cast<const GameObject*>(t))
            out["target"] = ObjectRef(o);
        else if (const auto* c = dynamic_cast<const Component*>(t)) {
            const ClassInfo* cls = call.resolved ? ComponentRegistry::Global().Find(call.resolved->className) : nullptr;
            // The same test as the one in ReferCall, so a bare path is written just where reading
            // it gives this component again.
            out["target"] = ComponentRef(c, [cls](const Component& other) { return cls && cls->isInstance(other); });
        }
        else
            out["target"] = nullptr;
        out["method"] = call.method;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // No argument means no member at all: even a null would be reported on reading, as
                // the operation takes none.
                if constexpr (std::is_same_v<V, std::monostate>) {
                } else if constexpr (std::is_same_v<V, float>) {
                    out["argument"] = detail::FloatJson(v);
                } else if constexpr (std::is_same_v<V, Ref<GameObject>>) {
                    out["argument"] = ObjectRef(v.get());
                } else if constexpr (std::is_same_v<V, Ref<Component>>) {
                    out["argument"] = ComponentRef(v.get(), nullptr);
                } else {
                    out["argument"] = v;
                }
            },
            call.argument);
        return out;
    }

    // Leaves out whatever equals the default, so a file holds what was changed and nothing else.
    // An object without components or children has no empty lists.
    json WriteObject(const GameObject& o) {
        json j = json::object();
        j["name"] = o.name;
        if (o.tag != "Untagged") j["tag"] = o.tag;
        if (!o.activeSelf()) j["active"] = false;
        json t = json::object();
        // Compared exactly: the slightest change from zero position, no rotation or scale 1 is
        // written. The rotation goes out as angles, which is how ReadTransform takes it.
        if (o.transform.localPosition != glm::vec3(0.0f)) t["position"] = VectorCodec<3>::Write(o.transform.localPosition);
        if (o.transform.localRotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
            t["rotation"] = VectorCodec<3>::Write(o.transform.eulerAngles());
        if (o.transform.localScale != glm::vec3(1.0f)) t["scale"] = VectorCodec<3>::Write(o.transform.localScale);
        if (!t.empty()) j["transform"] = t;
        json comps = json::array();
        for (const auto& c : o.components()) {
            if (c->IsDestroyRequested()) continue;
            const ClassInfo* info = ComponentRegistry::Global().ClassOf(*c);
            if (!info) continue;  // not content: made by code at run time
            json cj = {{"type", info->name}};
            if (!c->enabled()) cj["enabled"] = false;
            // A fresh instance of the class to compare with. The values are compared as written
            // JSON, so fields need no comparison of their own. A class that cannot make a default
            // gets all its fields written.
            std::shared_ptr<void> defaults = info->makeDefault ? info->makeDefault() : nullptr;
            void* self = info->self(*c);
            for (const FieldInfo& f : info->fields) {
                json v = f.write(self, *this);
                if (defaults && v == f.write(defaults.get(), *this)) continue;
                cj[f.name] = std::move(v);
            }
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);
        json children = json::array();
        for (int i = 0; i < o.childCount(); ++i)
            if (!o.GetChild(i)->IsDestroyRequested()) children.push_back(WriteObject(*o.GetChild(i)));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

private:
    const ContentWriter& w_;
    const Scene* scene_;
    const GameObject* root_;
};

}  // namespace

json ContentWriter::Scene(const engine::Scene& scene) const {
    Writer w(*this, &scene, nullptr);
    json objects = json::array();
    // Objects asked to be destroyed are still in the list until they go; they are not part of what
    // is saved. WriteObject does the same for children and components.
    for (const auto& r : scene.roots())
        if (!r->IsDestroyRequested()) objects.push_back(w.WriteObject(*r));
    return json{{"objects", objects}};
}

json ContentWriter::Template(const GameObject& root) const {
    // Without a scene, a reference to something outside the tree becomes a template's name or
    // null, never a path the template could not follow.
    Writer w(*this, nullptr, &root);
    return w.WriteObject(root);
}

// --- text ---------------------------------------------------------------------------------

namespace {

// The JSON library sorts members by name, so a readable order is made here: the known heads, the
// class's fields in the order they are registered, what is left by name, and the long lists last.
// Members "children", "name", "speed" come out as name, speed, children.
std::vector<std::string> KeysInOrder(const json& v, const ComponentRegistry& registry) {
    std::vector<std::string> keys;
    static const char* kFirst[] = {"type",   "name",   "template", "tag",    "active",   "enabled",
                                   "object", "component", "index", "target", "method",   "argument", "dontDestroyOnLoad", "transform"};
    for (const char* k : kFirst)
        if (v.contains(k)) keys.push_back(k);
    if (v.contains("type") && v["type"].is_string())
        if (const ClassInfo* info = registry.Find(v["type"].get<std::string>()))
            for (const FieldInfo& f : info->fields)
                if (v.contains(f.name) && std::find(keys.begin(), keys.end(), f.name) == keys.end()) keys.push_back(f.name);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "overrides" && it.key() != "components" && it.key() != "children" &&
            std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            keys.push_back(it.key());
    for (const char* k : {"overrides", "components", "children"})
        if (v.contains(k)) keys.push_back(k);
    return keys;
}

// The value on one line, with the members in the order Print uses. Print calls it for the output
// of short values and to measure long ones.
std::string Inline(const json& v, const ComponentRegistry& registry) {
    if (v.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Inline(v[i], registry);
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const std::string& k : KeysInOrder(v, registry)) {
            // The key goes through the library too, so quotes and control characters in it are
            // escaped.
            out += (first ? "" : ", ") + json(k).dump() + ": " + Inline(v[k], registry);
            first = false;
        }
        return out + "}";
    }
    // Bytes that are not valid UTF-8 are replaced by the replacement character; by default the
    // library would throw and nothing would be written.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

void Print(const json& v, const ComponentRegistry& registry, int indent, std::string& out) {
    const std::string flat = Inline(v, registry);
    // Short values, and lists of numbers however long (vectors, colours), stay on one line;
    // an object with components always spreads out.
    bool numbers = v.is_array() && !v.empty();
    // One element that is no number is enough to end this, so a list of vectors is not a list of
    // numbers and may be spread out, with each vector on its own line.
    for (const json& e : v.is_array() ? v : json::array()) numbers = numbers && e.is_number();
    // The limit is 100 columns with the indent: at indent 10 a text of 90 stays on its line (100),
    // at indent 12 it is spread out (102). The key in front of the value is not counted.
    if (!v.is_structured() || v.empty() || numbers ||
        (flat.size() + static_cast<std::size_t>(indent) <= 100 && !(v.is_object() && v.contains("components")))) {
        out += flat;
        return;
    }
    // Two spaces deeper than the value itself; the closing bracket goes back to `indent`.
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    if (v.is_array()) {
        out += "[\n";
        for (std::size_t i = 0; i < v.size(); ++i) {
            out += pad;
            Print(v[i], registry, indent + 2, out);
            // JSON allows no comma after the last element.
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<std::size_t>(indent), ' ') + "]";
        return;
    }
    const std::vector<std::string> keys = KeysInOrder(v, registry);
    out += "{\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        out += pad + json(keys[i]).dump() + ": ";
        Print(v[keys[i]], registry, indent + 2, out);
        out += i + 1 < keys.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<std::size_t>(indent), ' ') + "}";
}

}  // namespace

// The line break at the end makes the result a complete text file.
std::string ContentText(const json& value, const ComponentRegistry& registry) {
    std::string out;
    Print(value, registry, 0, out);
    return out + "\n";
}

// --- schema ---------------------------------------------------------------------------------

namespace {

class Schema : public SchemaContext {
public:
    Schema(SceneContent* content) : content_(content) {}

    // Each record type is described once under $defs and used by reference. The id is the readable
    // type name with dots for colons, so "a::B" becomes "a..B".
    json Def(const std::string& name, const std::function<json()>& make) override {
        std::string id = Demangle(name.c_str());
        std::replace(id.begin(), id.end(), ':', '.');
        if (!defs_.contains(id)) {
            // While make() describes a record that contains itself, it comes back here, finds the
            // id taken and gets the reference. Without the entry the two would call each other
            // without end.
            defs_[id] = json::object();  // against a record that contains itself
            defs_[id] = make();
        }
        return json{{"$ref", "#/$defs/" + id}};
    }
    json AssetNames(AssetKind kind) override {
        // An empty schema accepts anything. It is the answer without content to list, and also for
        // an empty list, since an "enum" without values would refuse every name.
        if (!content_) return json::object();
        std::vector<std::string> names;
        switch (kind) {
            case AssetKind::Sprite: names = content_->SpriteNames(); break;
            case AssetKind::Sound: names = content_->SoundNames(); break;
            case AssetKind::Animation: names = content_->AnimationNames(); break;
            case AssetKind::Template: names = content_->TemplateNames(); break;
            case AssetKind::Skeleton: names = content_->SkeletonNames(); break;
            case AssetKind::Timeline: names = content_->TimelineNames(); break;
            case AssetKind::Navigation: names = content_->NavFloorNames(); break;
            // Any text file of the content folder may be named, so these are not listed and the
            // names stay free.
            case AssetKind::Text:
            case AssetKind::None: break;
        }
        if (names.empty()) return json::object();
        return json{{"enum", names}};
    }
    json ObjectRefSchema() override { return json{{"$ref", "#/$defs/objectReference"}}; }
    json ComponentRefSchema() override { return json{{"$ref", "#/$defs/componentReference"}}; }
    json CallSchema() override { return json{{"$ref", "#/$defs/call"}}; }

    json defs_ = json::object();

private:
    SceneContent* content_;
};

}  // namespace

// Builds the schema from the registered classes, so it follows the code without being written by
// hand. The definitions are collected in s.defs_ under fixed names that refer to each other by
// "$ref", so the order in which they are added does not matter. `content` may be null; names of
// assets are then not checked.
json ContentSchema(const ComponentRegistry& registry, SceneContent* content) {
    Schema s(content);
    // Empty when there is no content or no template. The places that use it then fall back to any
    // string.
    json templates = s.AssetNames(AssetKind::Template);
    s.defs_["objectReference"] = {
        {"description", "an object of this file by its path (\"Canvas/Settings\"), a template, or null"},
        {"anyOf", json::array({{{"type", "string"}},
                               {{"type", "object"},
                                {"properties", {{"template", templates.empty() ? json{{"type", "string"}} : templates}}},
                                {"required", {"template"}},
                                {"additionalProperties", false}},
                               {{"type", "null"}}})}};
    // Components can be put on an object, so only their kind is listed by name. Operations are
    // taken from all classes, because a call may also aim at a CallTarget, which is no component.
    json componentNames = json::array(), methodNames = json::array();
    for (const auto& c : registry.classes()) {
        if (c->kind == ClassKind::Component) componentNames.push_back(c->name);
        for (const MethodInfo& m : c->methods) methodNames.push_back(m.FullName());
    }
    // The object forms are two separate closed ones, each requiring its own place, so one with
    // both "object" and "template" fits neither. ReferComponent refuses it as well.
    s.defs_["componentReference"] = {
        {"description", "a component: the path of its object, or {\"object\": path, \"component\": class}"},
        {"anyOf", json::array({{{"type", "string"}},
                               {{"type", "object"},
                                {"properties",
                                 {{"object", {{"type", "string"}}},
                                  {"component", {{"enum", componentNames}}},
                                  {"index", {{"type", "integer"}, {"minimum", 0}}}}},
                                {"required", {"object"}},
                                {"additionalProperties", false}},
                               {{"type", "object"},
                                {"properties",
                                 {{"template", templates.empty() ? json{{"type", "string"}} : templates},
                                  {"component", {{"enum", componentNames}}},
                                  {"index", {{"type", "integer"}, {"minimum", 0}}}}},
                                {"required", {"template"}},
                                {"additionalProperties", false}},
                               {{"type", "null"}}})}};
    // Checks the shape and the name of the operation. Whether the argument suits that operation is
    // left to ReferCall, which knows its kind.
    s.defs_["call"] = {{"type", "object"},
                       {"properties",
                        {{"target", {{"anyOf", json::array({{{"$ref", "#/$defs/objectReference"}}, {{"$ref", "#/$defs/componentReference"}}})}}},
                         {"method", {{"enum", methodNames}}},
                         {"argument", {{"type", json::array({"number", "boolean", "string", "object", "null"})}}}}},
                       {"required", {"target", "method"}},
                       {"additionalProperties", false}};
    s.defs_["vector3"] = VectorCodec<3>::Schema(2);
    // A timeline file (timelines/NAME.json), for an editor that checks one against "#/$defs/timeline".
    {
        const json seconds = {{"type", "number"}, {"minimum", 0}};
        const json path = {{"type", "string"}, {"description", "an object's path from the player's root"}};
        // A record that allows just the listed members, so a misspelt one shows up in the editor.
        auto closed = [](json props, json required) {
            return json{{"type", "object"}, {"properties", std::move(props)}, {"required", std::move(required)},
                        {"additionalProperties", false}};
        };
        // A range needs its start but not its end. Nothing at the top level at the bottom refers
        // to this definition; a timeline file has to be checked against it by name.
        s.defs_["timeline"] = closed(
            {{"duration", seconds},
             {"loop", {{"type", "boolean"}}},
             {"activation",
              {{"type", "array"},
               {"items", closed({{"object", path},
                                 {"ranges", {{"type", "array"}, {"items", closed({{"start", seconds}, {"end", seconds}}, {"start"})}}}},
                                {"object"})}}},
             {"animators",
              {{"type", "array"},
               {"items", closed({{"object", path},
                                 {"keys", {{"type", "array"},
                                           {"items", closed({{"time", seconds}, {"state", {{"type", "string"}, {"minLength", 1}}}},
                                                            {"time", "state"})}}}},
                                {"object"})}}},
             {"markers",
              {{"type", "array"},
               {"items", closed({{"time", seconds},
                                 {"target", path},
                                 {"method", {{"enum", methodNames}}},
                                 {"argument",
                                  {{"anyOf", json::array({{{"type", json::array({"number", "boolean", "string", "null"})}},
                                                          closed({{"object", path}, {"component", {{"enum", componentNames}}}},
                                                                 {"object"})})}}}},
                                {"time", "target", "method"})}}}},
            json::array());
    }

    json allOf = json::array();
    for (const auto& c : registry.classes()) {
        if (c->kind != ClassKind::Component) continue;
        // "type" and "enabled" are no fields of the class, so they are added by hand; the closed
        // definition would refuse them otherwise. FieldInfo::schema may add definitions of its own
        // to `s`.
        json props = {{"type", {{"const", c->name}}}, {"enabled", {{"type", "boolean"}}}};
        for (const FieldInfo& f : c->fields) props[f.name] = f.schema(s);
        json def = {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
        if (!c->description.empty()) def["description"] = c->description;
        s.defs_["component." + c->name] = def;
        // One rule for each class: if the type is this name, the class's definition applies.
        // "required" in the condition matters, because "properties" alone also holds for an entry
        // without a type, and then the definitions of all the classes would apply to it at once.
        allOf.push_back({{"if", {{"properties", {{"type", {{"const", c->name}}}}}, {"required", {"type"}}}},
                         {"then", {{"$ref", "#/$defs/component." + c->name}}}});
    }
    // The list of names makes an unknown type an error of its own; without it no rule would match
    // and the entry would pass.
    s.defs_["component"] = {{"type", "object"},
                            {"required", {"type"}},
                            {"properties", {{"type", {{"enum", componentNames}}}}},
                            {"allOf", allOf}};
    // The members are those of kMembers in BuildObject; a new one has to be added in both places.
    // Children refer back to this definition, which allows any depth.
    s.defs_["object"] = {
        {"type", "object"},
        {"properties",
         {{"name", {{"type", "string"}}},
          {"tag", {{"type", "string"}}},
          {"active", {{"type", "boolean"}}},
          {"dontDestroyOnLoad", {{"type", "boolean"}}},
          {"transform",
           {{"type", "object"},
            {"properties",
             {{"position", {{"$ref", "#/$defs/vector3"}}}, {"rotation", {{"$ref", "#/$defs/vector3"}}}, {"scale", {{"$ref", "#/$defs/vector3"}}}}},
            {"additionalProperties", false}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
          {"template", templates.empty() ? json{{"type", "string"}} : templates},
          {"overrides",
           {{"type", "object"},
            {"description", "{path in the template (\"\" for its root): {class: {field: value}}}"},
            {"additionalProperties", {{"type", "object"}, {"additionalProperties", {{"type", "object"}}}}}}}}},
        {"additionalProperties", false}};
    s.defs_["scene"] = {{"type", "object"},
                        {"properties", {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
                        {"required", {"objects"}},
                        {"additionalProperties", false}};
    // The definitions go in last, when the fields of all classes have added theirs. A file may be
    // a scene or a single object, so the same schema serves scenes and templates.
    return json{{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                {"title", "Qandan scene or template"},
                {"description", "content/scenes/NAME.json is a scene; content/templates/NAME.json is one object"},
                {"$defs", s.defs_},
                {"anyOf", json::array({{{"$ref", "#/$defs/scene"}}, {{"$ref", "#/$defs/object"}}})}};
}

}  // namespace engine
