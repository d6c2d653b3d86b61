/*
 * Centres a row of children by measuring it first and placing it second, running on enabling and
 * on each update.
 */
#include "engine/HorizontalLayout.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/UIElement.h"

namespace engine {

void HorizontalLayout::Arrange() {
    GameObject& self = gameObject();
    std::vector<std::pair<GameObject*, float>> row;
    float total = 0;
    for (int i = 0; i < self.childCount(); ++i) {
        GameObject* child = self.GetChild(i);
        if (!child->activeSelf() || child->IsDestroyRequested()) continue;
        const auto* element = child->GetComponent<UIElement>();
        const float width = element ? element->size.x * child->transform.localScale.x : 0.0f;
        if (!row.empty()) total += spacing;
        total += width;
        row.emplace_back(child, width);
    }
    // Starts at the row's leading edge: widths 100 and 60 with spacing 20 total 180, so right to
    // left starts at 90 and puts the centres at 40 and -60.
    float x = rightToLeft ? total * 0.5f : -total * 0.5f;
    for (auto& [child, width] : row) {
        const float centre = rightToLeft ? x - width * 0.5f : x + width * 0.5f;
        child->transform.localPosition.x = centre;
        x = rightToLeft ? x - width - spacing : x + width + spacing;
    }
}

}  // namespace engine
