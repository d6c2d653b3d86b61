#include "engine/Mirror.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

namespace engine {

namespace {
std::string Formatted(const std::string& format, const std::string& text) {
    if (format.empty()) return text;
    const auto at = format.find("{}");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + text + format.substr(at + 2);
}
}  // namespace

void Mirror::Refresh() {
    for (const Copy& c : copies) {
        GameObject* to = c.to.get();
        if (!to) continue;
        const GameObject* from = c.from.get();
        if (from && from->IsDestroyRequested()) from = nullptr;
        if (c.followActive) {
            const bool shown = from && from->activeSelf();
            if (to->activeSelf() != shown) to->SetActive(shown);
        }
        if (!from) continue;
        if (auto* image = to->GetComponent<Image>())
            if (const auto* source = from->GetComponent<Image>()) image->sprite = source->sprite;
        if (auto* label = to->GetComponent<Text>())
            if (const auto* source = from->GetComponent<Text>()) label->text = Formatted(c.format, source->text);
    }
}

}  // namespace engine
