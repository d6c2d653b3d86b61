#include "board/PaperPlane.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

PaperPlane& PaperPlane::operator=(const PaperPlane& other) {
    if (this == &other) return *this;
    Component::operator=(other);
    start = other.start;
    end = other.end;
    controlPoints = other.controlPoints;
    speedModifier = other.speedModifier;
    endOnGridX = other.endOnGridX;
    endOnGridY = other.endOnGridY;
    tParam = other.tParam;
    grid = other.grid;
    routeAllowed = other.routeAllowed;
    catPosition = other.catPosition;
    gizmoPosition = other.gizmoPosition;
    startX = other.startX;
    startY = other.startY;
    endX = other.endX;
    endY = other.endY;
    piece = other.piece;
    controlPointOffsetRange = other.controlPointOffsetRange;
    landed_ = other.landed_;
    return *this;
}
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(PaperPlane) == sizeof(engine::Component) + 144, "a member was added or removed: assign it in operator= too");
#endif

void PaperPlane::SubmitProperties(int _x1, int _y1, int _x2, int _y2, MyGrid* _grid) {
    grid = _grid;
    startX = _x1;
    startY = _y1;
    endX = _x2;
    endY = _y2;
    piece = _grid ? _grid->Pieces(_x2, _y2) : nullptr;
}

float PaperPlane::Jitter() {
    return engine().random.Range(-controlPointOffsetRange, controlPointOffsetRange);
}

glm::vec2 PaperPlane::PointAt(float t) const {
    const float u = 1.0f - t;
    return u * u * u * controlPoints[0] + 3.0f * u * u * t * controlPoints[1] + 3.0f * u * t * t * controlPoints[2] +
           t * t * t * controlPoints[3];
}

void PaperPlane::OnEnable() {
    controlPoints[0] = start;
    const float p1x = Jitter();
    const float p1y = Jitter();
    controlPoints[1] = {start.x + 6.0f + p1x, start.y + 6.0f + p1y};
    controlPoints[3] = end;
    // Rows grow downward, so a larger row is below.
    const bool right = endX > startX, left = endX < startX;
    const bool below = endY > startY, above = endY < startY;
    if ((right || left) && (below || above)) {
        const float jx = Jitter();
        const float jy = Jitter();
        if (right && below)
            controlPoints[2] = {end.x - 6.0f + jx, end.y + 6.0f + jy};
        else if (right)
            controlPoints[2] = {end.x - 6.0f + jx, end.y - 6.0f + jy};
        else if (above)
            controlPoints[2] = {end.x + 6.0f + jx, end.y - 6.0f + jy};
        else
            controlPoints[2] = {end.x + jx, end.y - 6.0f + jy};
    }
    if (controlPoints[2].x <= controlPoints[1].x) controlPoints[2].x += 12.0f;
    tParam = 0;
    if (engine::GameObject* first = gameObject().GetChild(0))
        if (auto* animator = first->GetComponent<engine::Animator>();
            animator && animator->enabled() && animator->controller())
            animator->Play(kTakeOffState);
    StartRoutine(TakeOff());
}

engine::Routine PaperPlane::TakeOff() {
    co_await engine::WaitForSeconds(kTakeOffSeconds);
    routeAllowed = true;
}

void PaperPlane::Update() {
    if (!routeAllowed) return;
    routeAllowed = false;
    StartRoutine(Flight());
}

engine::Routine PaperPlane::Flight() {
    for (;;) {
        // One step a frame, at its end: the first wait keeps the frame that started the flight
        // from stepping twice.
        co_await engine::WaitForEndOfFrame();
        if (tParam < 1.0f) {
            tParam += engine().time.deltaTime * speedModifier;
            engine::Transform& t = transform();
            // Where the plane stands is read once: the step keeps its depth and moves it on.
            const glm::vec3 was = t.position();
            catPosition = PointAt(tParam);
            const glm::vec3 to(catPosition, was.z);
            const glm::vec2 moved = catPosition - glm::vec2(was);
            if (glm::length(moved) > 1e-5f) {
                // Up along the displacement: the angle of the move less a quarter turn.
                const float angle = std::atan2(moved.y, moved.x) - glm::pi<float>() / 2.0f;
                t.SetPositionAndRotation(to, glm::angleAxis(angle, glm::vec3(0, 0, 1)));
            } else {
                t.SetPosition(to);
            }
            continue;
        }
        tParam = 0;
        landed_ = true;
        // The look's piece is no board piece: its destruction must count toward nothing.
        if (auto* look = GetComponent<MyGamePiece>()) look->grid.reset();
        if (MyGrid* g = grid.get()) g->ClearPaperplaneTarget(endOnGridX, endOnGridY, piece);
        engine().Destroy(gameObject());
        co_return;
    }
}

void PaperPlane::OnDestroy() {
    if (landed_) return;
    if (MyGrid* g = grid.get()) g->canEnableGamePlayAfterFill = true;
}

}  // namespace game
