// The scene reader under libFuzzer: any text as a scene file (and as two templates it may
// place or name) must neither crash nor hang, and what the loader builds must write back as
// content that builds to the same content again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace {

using nlohmann::json;

// Equal, numbers within a float's rounding (rotations go through a quaternion).
bool Same(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 1e-3 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
    }
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !Same(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

// Builds `text` as scene "S" (also templates "T" and "U") in a fresh engine and writes it back.
json BuildAndWrite(const std::string& text) {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.contentDir = "/nonexistent-content";
    engine::Engine e(s);
    engine::SceneContent& content = engine::SceneContent::Of(e);
    content.SetDocument("scenes/S.json", text);
    content.SetDocument("templates/T.json", text);
    content.SetDocument("templates/U.json", R"({"name": "U", "children": [{"template": "T"}]})");
    engine::Scene scene(e, "S", -1, engine::Scene::Kind::Regular);
    content.BuildScene(scene, "S");
    engine::ContentWriter writer;
    writer.templateName = [&content](const engine::GameObject& o) { return content.TemplateName(o); };
    return writer.Scene(scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::RegisterEngineClasses(engine::ComponentRegistry::Global());
        return true;
    }();
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const json first = BuildAndWrite(text);
    const json second = BuildAndWrite(first.dump());
    if (!Same(first, second)) std::abort();
    return 0;
}
