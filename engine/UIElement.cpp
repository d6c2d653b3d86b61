/*
 * Turns an element's size, pivot and transform into a canvas rectangle, and fits a pointer hit
 * area to it.
 */
#include "engine/UIElement.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"

namespace engine {

Canvas* UIElement::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

UIRect UIElement::rect() const {
    glm::vec2 pos(transform().position());
    glm::vec2 scaled = size * glm::abs(glm::vec2(transform().lossyScale()));
    UIRect r;
    r.min = pos - pivot * scaled;
    r.max = r.min + scaled;
    return r;
}

HitArea2D& UIElement::FitHitArea() {
    HitArea2D* h = GetComponent<HitArea2D>();
    if (!h) h = &gameObject().AddComponent<HitArea2D>();
    h->canvasSpace = true;
    h->size = size;
    // From the pivot to the centre: pivot (0, 0) and size (100, 40) give an offset of (50, 20).
    h->offset = (glm::vec2(0.5f) - pivot) * size;
    if (const Canvas* c = canvas()) h->order = c->sortingOrder;
    return *h;
}

}  // namespace engine
