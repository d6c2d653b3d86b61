#pragma once

// The component registry: every class that content may place (components, animation-state
// behaviours) states its authored fields and its callable operations once, next to the class,
// in a template member
//
//     template <class C> static void Describe(C& c) {
//         c.Field("FillTime", &MyGrid::FillTime);
//         c.Field("BackgroundPiece", &MyGrid::BackgroundPiece);
//         c.Call("UseInGameBooster", &MyGrid::UseInGameBooster);
//     }
//
// and a library's registration list names it (`registry.Add<MyGrid>("MyGrid")`). The header of
// the class needs nothing of this file: `C` is only known where the registration instantiates
// it. From that one declaration the scene loader reads the field, the writer writes it back,
// and the schema describes it; a member of a type no codec knows does not compile. Records
// (a row of a list) describe themselves the same way; enumerations give their member names
// through a function `EnumNames(E)` found next to the enumeration.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/PersistentCall.h"
#include "engine/Ref.h"
#include "engine/StateBehaviour.h"

namespace engine {

using Json = nlohmann::json;

struct AnimatorController;
struct AudioClip;
struct SkeletonData;
struct TextAsset;
struct TimelineData;
struct ClassInfo;
class ComponentRegistry;

// Reading one file: where the reader is (a JSON pointer), the errors, the file's assets and
// references. The loader implements it; codecs only call it.
class ReadContext {
public:
    explicit ReadContext(const ComponentRegistry& registry) : registry_(registry) {}
    virtual ~ReadContext() = default;

    const ComponentRegistry& registry() const { return registry_; }

    // An error about the value at the current pointer.
    virtual void Error(const std::string& message) = 0;
    void Expected(const char* what, const Json& got);

    // Assets by name; null (and an error) when there is no such asset.
    virtual std::shared_ptr<const AudioClip> Sound(const std::string& name) = 0;
    virtual std::shared_ptr<const AnimatorController> Animation(const std::string& name) = 0;
    virtual std::shared_ptr<const SkeletonData> Skeleton(const std::string& name) = 0;
    virtual std::shared_ptr<const TimelineData> Timeline(const std::string& name) = 0;
    virtual std::shared_ptr<const TextAsset> Text(const std::string& path) = 0;
    // Reports an error when the named asset does not exist (sprites, templates by name).
    virtual void CheckAsset(AssetKind kind, const std::string& name) = 0;

    // References are resolved once the whole file is built: `set` is called then with the
    // object (a path in the file, or {"template": name}), or with null for JSON null.
    virtual void ReferObject(const Json& ref, std::function<void(GameObject*)> set) = 0;
    // A component: a path (the first component there that `accept` takes) or
    // {"object": path, "component": registered class}. `accept` answers whether it fits.
    virtual void ReferComponent(const Json& ref, const char* wanted, std::function<bool(Component*)> accept) = 0;
    // A persistent call's method, "Class.Operation", resolved against the registry.
    virtual void ReferCall(const Json& call, PersistentCall& into) = 0;

    // The current JSON pointer ("/objects/3/components/1/price").
    std::string Pointer() const;
    void Push(std::string_view key) { path_.emplace_back(key); }
    void Push(std::size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }

    AssetKind hint = AssetKind::None;  // what the field being read names
    int errorCount = 0;                // errors reported so far (Error counts them)

private:
    const ComponentRegistry& registry_;
    std::vector<std::string> path_;
};

// Writing one file back: references become paths of the file, assets their names.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual Json ObjectRef(const GameObject* object) = 0;
    // `fits` tells which components the reading side would take from a bare path (the
    // field's type), so the path alone is written where it finds this one.
    virtual Json ComponentRef(const Component* component, const std::function<bool(const Component&)>& fits) = 0;
    virtual Json Call(const PersistentCall& call) = 0;
};

// Building the JSON Schema: records are described once under "$defs".
class SchemaContext {
public:
    virtual ~SchemaContext() = default;
    // A "$ref" to the definition `name`, built by `make` the first time.
    virtual Json Def(const std::string& name, const std::function<Json()>& make) = 0;
    virtual Json AssetNames(AssetKind kind) = 0;  // a schema of the names that exist, or {}
    virtual Json ObjectRefSchema() = 0;
    virtual Json ComponentRefSchema() = 0;
    virtual Json CallSchema() = 0;
    AssetKind hint = AssetKind::None;
};

// ----------------------------------------------------------------------------------------
// Codecs: how a C++ type is read, written and described. There is no general case, so a
// field of a type without a codec is a compile error.

template <class V, class = void>
struct Codec;

// A type that can hold references to scene objects has a `Remap` in its codec.
template <class V>
concept HasRemap = requires(V& v, const CopyMap& copies) { Codec<V>::Remap(v, copies); };

namespace detail {
// The shortest text that reads back as the same float: 0.1f is written 0.1.
inline Json FloatJson(float f) {
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    // Whole numbers read as such: 10, not 10.0.
    if (std::fabs(d) < 1e15 && std::floor(d) == d) return static_cast<std::int64_t>(d);
    return d;
}
inline bool ReadFloat(const Json& j, float& out, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.Expected("a number", j);
        return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.Expected("a number within a float's range", j);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}
}  // namespace detail

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& ctx) {
        if (j.is_boolean())
            v = j.get<bool>();
        else
            ctx.Expected("true or false", j);
    }
    static Json Write(const bool& v, WriteContext&) { return v; }
    static Json Schema(SchemaContext&) { return {{"type", "boolean"}}; }
};

template <>
struct Codec<int> {
    static void Read(const Json& j, int& v, ReadContext& ctx) {
        if (j.is_number_integer() && j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            (j.is_number_unsigned() ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                    : j.get<std::int64_t>() <= std::numeric_limits<int>::max()))
            v = j.get<int>();
        else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                 std::fabs(j.get<double>()) < 2147483647.0)
            v = static_cast<int>(j.get<double>());  // 3.0 is a whole number too
        else
            ctx.Expected("a whole number", j);
    }
    static Json Write(const int& v, WriteContext&) { return v; }
    static Json Schema(SchemaContext&) { return {{"type", "integer"}}; }
};

template <>
struct Codec<float> {
    static void Read(const Json& j, float& v, ReadContext& ctx) { detail::ReadFloat(j, v, ctx); }
    static Json Write(const float& v, WriteContext&) { return detail::FloatJson(v); }
    static Json Schema(SchemaContext&) { return {{"type", "number"}}; }
};

template <>
struct Codec<double> {
    static void Read(const Json& j, double& v, ReadContext& ctx) {
        if (j.is_number())
            v = j.get<double>();
        else
            ctx.Expected("a number", j);
    }
    static Json Write(const double& v, WriteContext&) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
    static Json Schema(SchemaContext&) { return {{"type", "number"}}; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Expected("a text", j);
        v = j.get<std::string>();
        if (ctx.hint != AssetKind::None && !v.empty()) ctx.CheckAsset(ctx.hint, v);
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
    static Json Schema(SchemaContext& ctx) {
        Json s = {{"type", "string"}};
        if (ctx.hint != AssetKind::None) {
            Json names = ctx.AssetNames(ctx.hint);
            if (!names.empty()) s = {{"anyOf", Json::array({names, {{"const", ""}}})}};
        }
        return s;
    }
};

// Enumerations by member name: `EnumNames(E{})`, found next to the enumeration, gives pairs
// of value and name.
template <class E>
    requires std::is_enum_v<E> && requires { EnumNames(E{}); }
struct Codec<E> {
    static void Read(const Json& j, E& v, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Expected("the name of a member", j);
        const std::string name = j.get<std::string>();
        for (const auto& [value, text] : EnumNames(E{}))
            if (name == text) {
                v = value;
                return;
            }
        std::string known;
        for (const auto& [value, text] : EnumNames(E{})) known += (known.empty() ? "" : ", ") + std::string(text);
        ctx.Error("unknown member \"" + name + "\" (one of " + known + ")");
    }
    static Json Write(const E& v, WriteContext&) {
        for (const auto& [value, text] : EnumNames(E{}))
            if (value == v) return text;
        return static_cast<std::int64_t>(v);
    }
    static Json Schema(SchemaContext&) {
        Json names = Json::array();
        for (const auto& [value, text] : EnumNames(E{})) names.push_back(text);
        return {{"enum", names}};
    }
};

template <int N>
struct VectorCodec {
    template <class V>
    static void Read(const Json& j, V& v, ReadContext& ctx, int minimum = N) {
        const char* what = N == 2 ? "a list of two numbers" : N == 3 ? "a list of two or three numbers" : "a list of four numbers";
        if (!j.is_array() || static_cast<int>(j.size()) < minimum || static_cast<int>(j.size()) > N)
            return ctx.Expected(what, j);
        V out = v;
        for (int i = 0; i < static_cast<int>(j.size()); ++i) {
            float f = 0;
            if (!j[static_cast<std::size_t>(i)].is_number()) return ctx.Expected(what, j);
            if (!detail::ReadFloat(j[static_cast<std::size_t>(i)], f, ctx)) return;
            out[i] = f;
        }
        v = out;
    }
    template <class V>
    static Json Write(const V& v) {
        Json out = Json::array();
        for (int i = 0; i < N; ++i) out.push_back(detail::FloatJson(v[i]));
        return out;
    }
    static Json Schema(int minimum = N) {
        return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", minimum}, {"maxItems", N}};
    }
};

template <>
struct Codec<glm::vec2> {
    static void Read(const Json& j, glm::vec2& v, ReadContext& ctx) { VectorCodec<2>::Read(j, v, ctx); }
    static Json Write(const glm::vec2& v, WriteContext&) { return VectorCodec<2>::Write(v); }
    static Json Schema(SchemaContext&) { return VectorCodec<2>::Schema(); }
};
// A 3D vector may leave out z, which then keeps the value it had.
template <>
struct Codec<glm::vec3> {
    static void Read(const Json& j, glm::vec3& v, ReadContext& ctx) { VectorCodec<3>::Read(j, v, ctx, 2); }
    static Json Write(const glm::vec3& v, WriteContext&) { return VectorCodec<3>::Write(v); }
    static Json Schema(SchemaContext&) { return VectorCodec<3>::Schema(2); }
};
template <>
struct Codec<glm::vec4> {
    static void Read(const Json& j, glm::vec4& v, ReadContext& ctx) { VectorCodec<4>::Read(j, v, ctx); }
    static Json Write(const glm::vec4& v, WriteContext&) { return VectorCodec<4>::Write(v); }
    static Json Schema(SchemaContext&) { return VectorCodec<4>::Schema(); }
};

// A colour: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] from 0 to 1.
template <>
struct Codec<Color> {
    static void Read(const Json& j, Color& v, ReadContext& ctx) {
        if (j.is_string()) {
            if (auto c = Color::FromHex(j.get<std::string>()))
                v = *c;
            else
                ctx.Expected("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
            return;
        }
        if (!j.is_array() || j.size() < 3 || j.size() > 4) return ctx.Expected("a colour [r, g, b, a]", j);
        float parts[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!detail::ReadFloat(j[i], parts[i], ctx)) return;
        v = Color(parts[0], parts[1], parts[2], parts[3]);
    }
    static Json Write(const Color& v, WriteContext&) {
        return Json::array({detail::FloatJson(v.r), detail::FloatJson(v.g), detail::FloatJson(v.b), detail::FloatJson(v.a)});
    }
    static Json Schema(SchemaContext&) {
        return {{"anyOf", Json::array({{{"type", "string"}, {"pattern", "^#?([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                                       VectorCodec<4>::Schema(3)})}};
    }
};

template <class V>
struct Codec<std::optional<V>> {
    static void Read(const Json& j, std::optional<V>& v, ReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        V inner = v.value_or(V{});
        const int before = ctx.errorCount;
        Codec<V>::Read(j, inner, ctx);
        if (ctx.errorCount == before) v = std::move(inner);  // a wrong value keeps the default
    }
    static Json Write(const std::optional<V>& v, WriteContext& ctx) { return v ? Codec<V>::Write(*v, ctx) : Json(nullptr); }
    static void Remap(std::optional<V>& v, const CopyMap& copies)
        requires HasRemap<V>
    {
        if (v) Codec<V>::Remap(*v, copies);
    }
    static Json Schema(SchemaContext& ctx) {
        return {{"anyOf", Json::array({Codec<V>::Schema(ctx), {{"type", "null"}}})}};
    }
};

template <class V>
struct Codec<std::vector<V>> {
    static void Read(const Json& j, std::vector<V>& v, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Expected("a list", j);
        // Sized first: references resolved later point into the elements.
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.Push(i);
            Codec<V>::Read(j[i], v[i], ctx);
            ctx.Pop();
        }
    }
    static Json Write(const std::vector<V>& v, WriteContext& ctx) {
        Json out = Json::array();
        for (const V& e : v) out.push_back(Codec<V>::Write(e, ctx));
        return out;
    }
    static void Remap(std::vector<V>& v, const CopyMap& copies)
        requires HasRemap<V>
    {
        for (V& e : v) Codec<V>::Remap(e, copies);
    }
    static Json Schema(SchemaContext& ctx) { return {{"type", "array"}, {"items", Codec<V>::Schema(ctx)}}; }
};

template <class V, std::size_t N>
struct Codec<std::array<V, N>> {
    static void Read(const Json& j, std::array<V, N>& v, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N) return ctx.Expected(("a list of " + std::to_string(N)).c_str(), j);
        for (std::size_t i = 0; i < N; ++i) {
            ctx.Push(i);
            Codec<V>::Read(j[i], v[i], ctx);
            ctx.Pop();
        }
    }
    static Json Write(const std::array<V, N>& v, WriteContext& ctx) {
        Json out = Json::array();
        for (const V& e : v) out.push_back(Codec<V>::Write(e, ctx));
        return out;
    }
    static void Remap(std::array<V, N>& v, const CopyMap& copies)
        requires HasRemap<V>
    {
        for (V& e : v) Codec<V>::Remap(e, copies);
    }
    static Json Schema(SchemaContext& ctx) {
        return {{"type", "array"}, {"items", Codec<V>::Schema(ctx)}, {"minItems", N}, {"maxItems", N}};
    }
};

// Assets by name.
template <>
struct Codec<std::shared_ptr<const AudioClip>> {
    static void Read(const Json& j, std::shared_ptr<const AudioClip>& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const AudioClip>& v, WriteContext&);
    static Json Schema(SchemaContext& ctx);
};
template <>
struct Codec<std::shared_ptr<const AnimatorController>> {
    static void Read(const Json& j, std::shared_ptr<const AnimatorController>& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const AnimatorController>& v, WriteContext&);
    static Json Schema(SchemaContext& ctx);
};
template <>
struct Codec<std::shared_ptr<const SkeletonData>> {
    static void Read(const Json& j, std::shared_ptr<const SkeletonData>& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const SkeletonData>& v, WriteContext&);
    static Json Schema(SchemaContext& ctx);
};
template <>
struct Codec<std::shared_ptr<const TimelineData>> {
    static void Read(const Json& j, std::shared_ptr<const TimelineData>& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const TimelineData>& v, WriteContext&);
    static Json Schema(SchemaContext& ctx);
};
template <>
struct Codec<std::shared_ptr<const TextAsset>> {
    static void Read(const Json& j, std::shared_ptr<const TextAsset>& v, ReadContext& ctx);
    static Json Write(const std::shared_ptr<const TextAsset>& v, WriteContext&);
    static Json Schema(SchemaContext& ctx);
};

// References: an object of the file by its path, a template by name, or a component.
template <>
struct Codec<Ref<GameObject>> {
    static void Read(const Json& j, Ref<GameObject>& v, ReadContext& ctx) {
        Ref<GameObject>* into = &v;
        ctx.ReferObject(j, [into](GameObject* o) { *into = Ref<GameObject>(o); });
    }
    static Json Write(const Ref<GameObject>& v, WriteContext& ctx) { return ctx.ObjectRef(v.get()); }
    static void Remap(Ref<GameObject>& v, const CopyMap& copies) {
        if (GameObject* o = v.get())
            if (auto it = copies.find(o); it != copies.end()) v = Ref<GameObject>(static_cast<GameObject*>(it->second));
    }
    static Json Schema(SchemaContext& ctx) { return ctx.ObjectRefSchema(); }
};

template <class T>
    requires std::is_base_of_v<Component, T>
struct Codec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
        Ref<T>* into = &v;
        ctx.ReferComponent(j, typeid(T).name(), [into](Component* c) {
            if (!c) {
                *into = Ref<T>();
                return true;
            }
            T* t = dynamic_cast<T*>(c);
            if (!t) return false;
            *into = Ref<T>(t);
            return true;
        });
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) {
        return ctx.ComponentRef(v.get(), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }
    static void Remap(Ref<T>& v, const CopyMap& copies) {
        if (T* c = v.get())
            if (auto it = copies.find(c); it != copies.end()) v = Ref<T>(dynamic_cast<T*>(it->second));
    }
    static Json Schema(SchemaContext& ctx) { return ctx.ComponentRefSchema(); }
};

template <>
struct Codec<PersistentCall> {
    static void Read(const Json& j, PersistentCall& v, ReadContext& ctx) { ctx.ReferCall(j, v); }
    static Json Write(const PersistentCall& v, WriteContext& ctx) { return ctx.Call(v); }
    static void Remap(PersistentCall& v, const CopyMap& copies) {
        auto copyOf = [&copies](Object* o) -> Object* {
            auto it = o ? copies.find(o) : copies.end();
            return it == copies.end() ? o : it->second;
        };
        if (Object* t = v.target.get()) v.target = Ref<Object>(copyOf(t));
        if (auto* o = std::get_if<Ref<GameObject>>(&v.argument); o && o->get())
            *o = Ref<GameObject>(static_cast<GameObject*>(copyOf(o->get())));
        if (auto* c = std::get_if<Ref<Component>>(&v.argument); c && c->get())
            *c = Ref<Component>(dynamic_cast<Component*>(copyOf(c->get())));
    }
    static Json Schema(SchemaContext& ctx) { return ctx.CallSchema(); }
};

// A list of calls in content is the persistent part; listeners added by code are not written.
template <>
struct Codec<CallList> {
    static void Read(const Json& j, CallList& v, ReadContext& ctx) { Codec<std::vector<PersistentCall>>::Read(j, v.calls, ctx); }
    static Json Write(const CallList& v, WriteContext& ctx) { return Codec<std::vector<PersistentCall>>::Write(v.calls, ctx); }
    static void Remap(CallList& v, const CopyMap& copies) { Codec<std::vector<PersistentCall>>::Remap(v.calls, copies); }
    static Json Schema(SchemaContext& ctx) { return Codec<std::vector<PersistentCall>>::Schema(ctx); }
};

// ----------------------------------------------------------------------------------------
// Fields, operations and classes.

struct FieldInfo {
    std::string name;
    AssetKind asset = AssetKind::None;
    std::function<void(void* self, const Json&, ReadContext&)> read;
    std::function<Json(const void* self, WriteContext&)> write;
    std::function<Json(SchemaContext&)> schema;
    // Points the field's references into a copy (CopyMap); empty for a field that holds none.
    std::function<void(void* self, const CopyMap&)> remap;
};

// What a callable operation takes.
enum class ArgumentKind { None, Int, Float, Bool, String, Object, Component };

struct MethodInfo {
    std::string className;
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    // The target is checked to be of the class; a wrong one is left alone.
    std::function<void(Object& target, const CallArgument&)> invoke;

    std::string FullName() const { return className + "." + name; }
};

namespace detail {
template <class A>
struct ArgumentOf;
template <>
struct ArgumentOf<void> {
    static constexpr ArgumentKind kind = ArgumentKind::None;
};
template <>
struct ArgumentOf<int> {
    static constexpr ArgumentKind kind = ArgumentKind::Int;
    static int From(const CallArgument& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
};
template <>
struct ArgumentOf<float> {
    static constexpr ArgumentKind kind = ArgumentKind::Float;
    static float From(const CallArgument& a) { return std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f; }
};
template <>
struct ArgumentOf<bool> {
    static constexpr ArgumentKind kind = ArgumentKind::Bool;
    static bool From(const CallArgument& a) { return std::holds_alternative<bool>(a) && std::get<bool>(a); }
};
template <>
struct ArgumentOf<std::string> {
    static constexpr ArgumentKind kind = ArgumentKind::String;
    static std::string From(const CallArgument& a) {
        return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    }
};
template <>
struct ArgumentOf<GameObject*> {
    static constexpr ArgumentKind kind = ArgumentKind::Object;
    static GameObject* From(const CallArgument& a) {
        return std::holds_alternative<Ref<GameObject>>(a) ? std::get<Ref<GameObject>>(a).get() : nullptr;
    }
};
template <>
struct ArgumentOf<Ref<GameObject>> {
    static constexpr ArgumentKind kind = ArgumentKind::Object;
    static Ref<GameObject> From(const CallArgument& a) {
        return std::holds_alternative<Ref<GameObject>>(a) ? std::get<Ref<GameObject>>(a) : Ref<GameObject>();
    }
};
template <class T>
    requires std::is_base_of_v<Component, T>
struct ArgumentOf<T*> {
    static constexpr ArgumentKind kind = ArgumentKind::Component;
    static T* From(const CallArgument& a) {
        return std::holds_alternative<Ref<Component>>(a) ? dynamic_cast<T*>(std::get<Ref<Component>>(a).get()) : nullptr;
    }
};
template <class T>
using Bare = std::remove_cvref_t<T>;
}  // namespace detail

// Describes a record type (a row of a list). Records name their fields like classes do.
template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

    template <class M, class B>
        requires std::is_base_of_v<B, R>
    RecordBuilder& Field(const char* name, M B::*member, AssetKind asset = AssetKind::None) {
        fields_.push_back(MakeField<R>(name, member, asset));
        return *this;
    }

    template <class Owner, class M, class B>
    static FieldInfo MakeField(const char* name, M B::*member, AssetKind asset) {
        FieldInfo f;
        f.name = name;
        f.asset = asset;
        f.read = [member, asset](void* self, const Json& j, ReadContext& ctx) {
            const AssetKind before = ctx.hint;
            ctx.hint = asset;
            Codec<M>::Read(j, static_cast<B&>(*static_cast<Owner*>(self)).*member, ctx);
            ctx.hint = before;
        };
        f.write = [member](const void* self, WriteContext& ctx) {
            return Codec<M>::Write(static_cast<const B&>(*static_cast<const Owner*>(self)).*member, ctx);
        };
        f.schema = [asset](SchemaContext& ctx) {
            const AssetKind before = ctx.hint;
            ctx.hint = asset;
            Json s = Codec<M>::Schema(ctx);
            ctx.hint = before;
            return s;
        };
        if constexpr (HasRemap<M>)
            f.remap = [member](void* self, const CopyMap& copies) {
                Codec<M>::Remap(static_cast<B&>(*static_cast<Owner*>(self)).*member, copies);
            };
        return f;
    }

private:
    std::vector<FieldInfo>& fields_;
};

// Records: anything with a `Describe` template taking a RecordBuilder of itself.
template <class R>
    requires requires(RecordBuilder<R>& b) { R::Describe(b); }
struct Codec<R> {
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            std::vector<FieldInfo> f;
            RecordBuilder<R> b(f);
            R::Describe(b);
            return f;
        }();
        return fields;
    }
    static void Read(const Json& j, R& v, ReadContext& ctx) {
        if (!j.is_object()) return ctx.Expected("an object", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* field = nullptr;
            for (const FieldInfo& f : Fields())
                if (f.name == it.key()) field = &f;
            ctx.Push(it.key());
            if (field)
                field->read(&v, it.value(), ctx);
            else
                ctx.Error("unknown field \"" + it.key() + "\"");
            ctx.Pop();
        }
    }
    static Json Write(const R& v, WriteContext& ctx) {
        Json out = Json::object();
        static const R defaults{};
        for (const FieldInfo& f : Fields()) {
            Json value = f.write(&v, ctx);
            if (value != f.write(&defaults, ctx)) out[f.name] = std::move(value);
        }
        return out;
    }
    static void Remap(R& v, const CopyMap& copies) {
        for (const FieldInfo& f : Fields())
            if (f.remap) f.remap(&v, copies);
    }
    static Json Schema(SchemaContext& ctx) {
        return ctx.Def(typeid(R).name(), [&ctx] {
            Json props = Json::object();
            for (const FieldInfo& f : Fields()) props[f.name] = f.schema(ctx);
            return Json{{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
        });
    }
};

// What kind of thing content places: a component on an object, or a behaviour on a state of
// an animation controller. Other classes only lend their operations to calls (GameObject).
enum class ClassKind { Component, StateBehaviour, CallTarget };

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    ClassKind kind = ClassKind::Component;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::string description;

    // Components: adds one to the object, with every field at the class's default.
    std::function<Component&(GameObject&)> add;
    // State behaviours: a new one.
    std::function<std::shared_ptr<StateBehaviour>()> make;
    // The address of the class's part of an object of it (for the fields' accessors).
    std::function<void*(Object&)> self;
    // A new default instance, to leave out fields that keep their default when writing.
    std::function<std::shared_ptr<void>()> makeDefault;
    // Whether an object is of this class (or one derived from it).
    std::function<bool(const Object&)> isInstance;
    // Components: a copy can be made (Instantiate, a scene copied from its first build).
    bool copyable = false;
    // Some field holds references to scene objects (FieldInfo::remap).
    bool holdsReferences = false;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;

    std::unordered_map<std::string, std::size_t> fieldIndex;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // An authored field. `asset` says what a text (or list of texts) names.
    template <class M, class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& Field(const char* name, M B::*member, AssetKind asset = AssetKind::None) {
        info_.fields.push_back(RecordBuilder<T>::template MakeField<T>(name, member, asset));
        return *this;
    }

    // A field kept behind a getter and a setter.
    template <class V>
    ClassBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        FieldInfo f;
        f.name = name;
        f.read = [get, set](void* self, const Json& j, ReadContext& ctx) {
            T& t = *static_cast<T*>(self);
            V v = get(t);
            Codec<V>::Read(j, v, ctx);
            set(t, std::move(v));
        };
        f.write = [get](const void* self, WriteContext& ctx) { return Codec<V>::Write(get(*static_cast<const T*>(self)), ctx); };
        f.schema = [](SchemaContext& ctx) { return Codec<V>::Schema(ctx); };
        if constexpr (HasRemap<V>)
            f.remap = [get, set](void* self, const CopyMap& copies) {
                T& t = *static_cast<T*>(self);
                V v = get(t);
                Codec<V>::Remap(v, copies);
                set(t, std::move(v));
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A callable operation without an argument, or with one.
    template <class R, class B>
        requires std::is_base_of_v<B, T>
    ClassBuilder& Call(const char* name, R (B::*method)()) {
        MethodInfo m = Method(name, ArgumentKind::None);
        m.invoke = [method](Object& o, const CallArgument&) {
            if (T* t = dynamic_cast<T*>(&o)) (static_cast<B&>(*t).*method)();
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class R, class B, class A>
        requires std::is_base_of_v<B, T>
    ClassBuilder& Call(const char* name, R (B::*method)(A)) {
        using Arg = detail::ArgumentOf<detail::Bare<A>>;
        MethodInfo m = Method(name, Arg::kind);
        m.invoke = [method](Object& o, const CallArgument& a) {
            if (T* t = dynamic_cast<T*>(&o)) (static_cast<B&>(*t).*method)(Arg::From(a));
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    // An operation written as a function of the object, for what is not a member function.
    ClassBuilder& Call(const char* name, std::function<void(T&)> f) {
        MethodInfo m = Method(name, ArgumentKind::None);
        m.invoke = [f](Object& o, const CallArgument&) {
            if (T* t = dynamic_cast<T*>(&o)) f(*t);
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class A>
    ClassBuilder& Call(const char* name, std::function<void(T&, detail::Bare<A>)> f) {
        using Arg = detail::ArgumentOf<detail::Bare<A>>;
        MethodInfo m = Method(name, Arg::kind);
        m.invoke = [f](Object& o, const CallArgument& a) {
            if (T* t = dynamic_cast<T*>(&o)) f(*t, Arg::From(a));
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    ClassBuilder& Description(std::string text) {
        info_.description = std::move(text);
        return *this;
    }

private:
    MethodInfo Method(const char* name, ArgumentKind kind) const {
        MethodInfo m;
        m.className = info_.name;
        m.name = name;
        m.argument = kind;
        return m;
    }
    ClassInfo& info_;
};

// The classes content can name. One registry serves every engine (it holds no game state);
// the game's libraries fill it once at start-up.
class ComponentRegistry {
public:
    static ComponentRegistry& Global();

    template <class T>
    ClassInfo& Add(std::string name);

    const ClassInfo* Find(std::string_view name) const;
    // The registered class of an object's dynamic type (null when unregistered).
    const ClassInfo* ClassOf(const Object& object) const;
    const MethodInfo* FindMethod(std::string_view fullName) const;
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

private:
    ClassInfo& Insert(std::unique_ptr<ClassInfo> info);

    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, ClassInfo*> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
};

namespace detail {
template <class T>
concept Describable = requires(ClassBuilder<T>& b) { T::Describe(b); };
}

template <class T>
ClassInfo& ComponentRegistry::Add(std::string name) {
    // A class registered again keeps its first declaration.
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (std::is_base_of_v<StateBehaviour, T>) {
        info->kind = ClassKind::StateBehaviour;
        info->make = [] { return std::make_shared<T>(); };
    } else if constexpr (std::is_base_of_v<Component, T>) {
        info->kind = ClassKind::Component;
        info->add = [](GameObject& o) -> Component& { return o.template AddComponent<T>(); };
        info->copyable = std::is_copy_constructible_v<T>;
    } else {
        info->kind = ClassKind::CallTarget;
    }
    info->self = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    if constexpr (std::is_default_constructible_v<T>)
        info->makeDefault = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    ClassInfo& stored = Insert(std::move(info));
    if constexpr (detail::Describable<T>) {
        ClassBuilder<T> b(stored);
        T::Describe(b);
    }
    for (std::size_t i = 0; i < stored.fields.size(); ++i) {
        stored.fieldIndex[stored.fields[i].name] = i;
        if (stored.fields[i].remap) stored.holdsReferences = true;
    }
    return stored;
}

}  // namespace engine
