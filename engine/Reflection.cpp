/*
 * Implements the parts of content reading and class lookup that need no template: error text with
 * its place in the file, the registry's tables, and the codecs that turn asset names into shared
 * assets and back. A class enters through Insert, called by the header's Add, which then fills in
 * its fields, operations and field index. Lookups answer null for what is unknown and leave
 * reporting to the caller. The asset codecs leave loading and name lists to the context they are
 * given.
 */
#include "engine/Reflection.h"

#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/Files.h"
#include "engine/JsonPointer.h"
#include "engine/SkeletonData.h"
#include "engine/TimelineData.h"

namespace engine {

// Parts pushed as "objects" and 3 give "/objects/3"; with nothing pushed the result is empty,
// which in JSON Pointer means the whole document.
std::string ReadContext::Pointer() const {
    std::string out;
    for (const std::string& part : path_) out += '/' + PointerPart(part);
    return out;
}

void ReadContext::Expected(const char* what, const Json& got) {
    std::string text = got.dump();
    // Keeps the quoted value within 60 bytes: 57 of its own and three dots.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    Error(std::string("expected ") + what + ", got " + text);
}

// Relies on fieldIndex, which Add builds only after Describe has run, so a lookup made during
// Describe finds nothing. The pointer leads into the fields vector and would dangle if a field
// were added later.
const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    auto it = fieldIndex.find(std::string(n));
    return it == fieldIndex.end() ? nullptr : &fields[it->second];
}

// Scans in the order of declaration, so of two operations with the same name the first one is
// found.
const MethodInfo* ClassInfo::FindMethod(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Built on the first call, so code that registers classes during static initialization finds it
// ready.
ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

ClassInfo& ComponentRegistry::Insert(std::unique_ptr<ClassInfo> info) {
    // Taken before the move below; the ClassInfo stays at its heap address, so this reference and
    // the raw pointers in both maps remain valid while classes_ owns it.
    ClassInfo& stored = *info;
    // Registering a class again replaces nothing: the first declaration stands.
    if (auto it = byName_.find(stored.name); it != byName_.end()) return *it->second;
    byName_[stored.name] = &stored;
    // A type registered under a second name gets a second ClassInfo, and ClassOf then answers the
    // later one.
    byType_[stored.type] = &stored;
    classes_.push_back(std::move(info));
    return stored;
}

const ClassInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact dynamic type: an object of an unregistered class derived from a registered one
// gives null. ClassInfo::isInstance is the test that accepts derived classes.
const ClassInfo* ComponentRegistry::ClassOf(const Object& object) const {
    auto it = byType_.find(std::type_index(typeid(object)));
    return it == byType_.end() ? nullptr : it->second;
}

const MethodInfo* ComponentRegistry::FindMethod(std::string_view fullName) const {
    // Splits at the last dot, so the class name may hold dots itself: "A.B.Run" looks up "Run" in
    // class "A.B".
    const auto dot = fullName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const ClassInfo* info = Find(fullName.substr(0, dot));
    return info ? info->FindMethod(fullName.substr(dot + 1)) : nullptr;
}

// --- assets -------------------------------------------------------------------------------

namespace {
// Null is written for an empty pointer, and the Read functions below turn it back into one.
template <class A>
Json AssetName(const std::shared_ptr<const A>& a) {
    return a ? Json(a->name) : Json(nullptr);
}
}  // namespace

// JSON null clears the field, while a value of the wrong type is reported and leaves v as it was.
// A name with no asset also clears it, since the context reports the error and returns null.
void Codec<std::shared_ptr<const AudioClip>>::Read(const Json& j, std::shared_ptr<const AudioClip>& v, ReadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Expected("the name of a sound", j);
    v = ctx.Sound(j.get<std::string>());
}
Json Codec<std::shared_ptr<const AudioClip>>::Write(const std::shared_ptr<const AudioClip>& v, WriteContext&) {
    return AssetName(v);
}
Json Codec<std::shared_ptr<const AudioClip>>::Schema(SchemaContext& ctx) {
    Json names = ctx.AssetNames(AssetKind::Sound);
    // With no names to offer, any text or null is accepted; otherwise the value must fit the
    // schema of names or be null.
    return names.empty() ? Json{{"type", Json::array({"string", "null"})}} : Json{{"anyOf", Json::array({names, {{"type", "null"}}})}};
}

void Codec<std::shared_ptr<const AnimatorController>>::Read(const Json& j, std::shared_ptr<const AnimatorController>& v,
                                                             ReadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Expected("the name of an animation controller", j);
    v = ctx.Animation(j.get<std::string>());
}
Json Codec<std::shared_ptr<const AnimatorController>>::Write(const std::shared_ptr<const AnimatorController>& v,
                                                              WriteContext&) {
    return AssetName(v);
}
Json Codec<std::shared_ptr<const AnimatorController>>::Schema(SchemaContext& ctx) {
    Json names = ctx.AssetNames(AssetKind::Animation);
    return names.empty() ? Json{{"type", Json::array({"string", "null"})}} : Json{{"anyOf", Json::array({names, {{"type", "null"}}})}};
}

void Codec<std::shared_ptr<const SkeletonData>>::Read(const Json& j, std::shared_ptr<const SkeletonData>& v,
                                                       ReadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Expected("the name of a skeleton", j);
    v = ctx.Skeleton(j.get<std::string>());
}
// Only the name is stored, so reading it back depends on the context finding a skeleton under that
// same name.
Json Codec<std::shared_ptr<const SkeletonData>>::Write(const std::shared_ptr<const SkeletonData>& v, WriteContext&) {
    return AssetName(v);
}
Json Codec<std::shared_ptr<const SkeletonData>>::Schema(SchemaContext& ctx) {
    Json names = ctx.AssetNames(AssetKind::Skeleton);
    return names.empty() ? Json{{"type", Json::array({"string", "null"})}} : Json{{"anyOf", Json::array({names, {{"type", "null"}}})}};
}

void Codec<std::shared_ptr<const TimelineData>>::Read(const Json& j, std::shared_ptr<const TimelineData>& v,
                                                       ReadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Expected("the name of a timeline", j);
    v = ctx.Timeline(j.get<std::string>());
}
Json Codec<std::shared_ptr<const TimelineData>>::Write(const std::shared_ptr<const TimelineData>& v, WriteContext&) {
    return AssetName(v);
}
Json Codec<std::shared_ptr<const TimelineData>>::Schema(SchemaContext& ctx) {
    Json names = ctx.AssetNames(AssetKind::Timeline);
    return names.empty() ? Json{{"type", Json::array({"string", "null"})}} : Json{{"anyOf", Json::array({names, {{"type", "null"}}})}};
}

void Codec<std::shared_ptr<const TextAsset>>::Read(const Json& j, std::shared_ptr<const TextAsset>& v, ReadContext& ctx) {
    if (j.is_null()) return v.reset();
    if (!j.is_string()) return ctx.Expected("the path of a text file under the content folder", j);
    v = ctx.Text(j.get<std::string>());
}
// Read hands this text to the context as a path, so the asset's name has to be its path for the
// field to survive writing and reading.
Json Codec<std::shared_ptr<const TextAsset>>::Write(const std::shared_ptr<const TextAsset>& v, WriteContext&) {
    return AssetName(v);
}
// Lists no known files, so a wrong path passes the schema and shows up only when Read asks the
// context for it.
Json Codec<std::shared_ptr<const TextAsset>>::Schema(SchemaContext&) { return {{"type", Json::array({"string", "null"})}}; }

}  // namespace engine
