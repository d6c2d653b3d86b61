#pragma once

#include <array>
#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace game {

class MyGamePiece;
class MyGrid;

// The flight of a paper plane: the object made from the board's paperplanePragmatic, flying a
// cubic Bezier route from the launch cell to the target cell, where it hands over to
// MyGrid::ClearPaperplaneTarget and removes itself. The component starts disabled in the
// template; enabling it builds the route and starts the take-off.
//
// World y points up here, while board rows grow downward. Where the end lies from the start
// (which line of the P2 table applies) is read from the two cells: start is a cell's corner
// and end a cell's centre, so comparing the two points would never find a shared row or
// column, and a target in the launch row must keep the template's third point.
class PaperPlane : public engine::Component {
  public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = PaperPlane;
    PaperPlane() = default;
    PaperPlane(const PaperPlane&) = default;
    PaperPlane& operator=(const PaperPlane& other);

    glm::vec2 start{0.0f};
    glm::vec2 end{0.0f};
    std::array<glm::vec2, 4> controlPoints{};  // P0..P3; the template's P2 serves a shared row or column
    float speedModifier = 1.0f;                // route parameter per second of game time
    int endOnGridX = 0, endOnGridY = 0;
    float tParam = 0;
    engine::Ref<MyGrid> grid;
    bool routeAllowed = false;
    glm::vec2 catPosition{0.0f};
    glm::vec2 gizmoPosition{0.0f};
    int startX = 0, startY = 0, endX = 0, endY = 0;
    engine::Ref<MyGamePiece> piece;      // what stood in the target cell at launch
    float controlPointOffsetRange = 0;   // R of the jitter of P1 and P2

    // The template's values; the rest is the flight's state.
    template <class C>
    static void Describe(C& c) {
        c.Field("controlPoints", &PaperPlane::controlPoints);
        c.Field("speedModifier", &PaperPlane::speedModifier);
        c.Field("controlPointOffsetRange", &PaperPlane::controlPointOffsetRange);
    }

    // Seconds from enabling to the start of the route.
    static constexpr double kTakeOffSeconds = 0.7;
    static constexpr const char* kTakeOffState = "PaperPlaneTakeOff";

    void SubmitProperties(int _x1, int _y1, int _x2, int _y2, MyGrid* _grid);
    // The route's point at t.
    glm::vec2 PointAt(float t) const;

    void OnEnable() override;
    void Update() override;
    // A plane taken away before it lands (the board torn down or rebuilt) must not leave the
    // board's refills unable to open play.
    void OnDestroy() override;

  private:
    bool landed_ = false;
    float Jitter();
    engine::Routine TakeOff();
    engine::Routine Flight();
};

}  // namespace game
