/*
 * Brings each copy's sprite, text and visibility in line with its source. found_ runs parallel to
 * copies, so both are indexed together and resized first.
 */
#include "engine/Mirror.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

namespace engine {

namespace {
std::string Formatted(const std::string& format, const std::string& text) {
    if (format.empty()) return text;
    const auto at = format.find("{}");
    // A format without "{}" replaces the text altogether; otherwise the first "{}" is filled in,
    // so "x{}" with "5" gives "x5".
    if (at == std::string::npos) return format;
    return format.substr(0, at) + text + format.substr(at + 2);
}
}  // namespace

void Mirror::Refresh() {
    if (found_.size() != copies.size()) found_.resize(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const Copy& c = copies[i];
        Found& f = found_[i];
        GameObject* to = c.to.get();
        if (!to) continue;
        const GameObject* from = c.from.get();
        // A source about to be destroyed already counts as gone, so a following copy hides in this
        // same refresh.
        if (from && from->IsDestroyRequested()) from = nullptr;
        if (c.followActive) {
            const bool shown = from && from->activeSelf();
            if (to->activeSelf() != shown) to->SetActive(shown);
        }
        if (!from) continue;
        if (auto* image = f.toImage.Of(*to))
            if (const auto* source = f.fromImage.Of(*from)) image->sprite = source->sprite;
        if (auto* label = f.toText.Of(*to))
            if (const auto* source = f.fromText.Of(*from)) label->text = Formatted(c.format, source->text);
    }
}

}  // namespace engine
