#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

// The walkable floor of a place as authored (content/navigation/NAME.json), in world units on
// the plane of the 2D view: x to the right, y up. The view shows each room's floor as the
// lower band of its picture, so a point of that band is where a figure's feet stand, and
// moving up the band is walking towards the back wall.
struct NavFloorData {
    struct Shape {
        std::string name;
        std::vector<glm::vec2> points;  // a simple polygon; obstacles are convex
        std::string pointer;            // where it was authored, for the builder's reports
    };
    struct Area {
        Shape floor;
        std::vector<Shape> obstacles;  // footprints of furniture, taken out of the floor
    };
    struct Door {
        Shape shape;  // walkable, overlapping the floors of both areas
        std::string between[2];
    };
    // Two floor points joined without floor between them (a stair, a step): walked straight.
    struct Link {
        std::string name;
        glm::vec2 from{0, 0}, to{0, 0};
        bool bidirectional = true;
        std::string pointer;
    };

    float agentRadius = 0.4f;   // clearance kept from walls and furniture
    float cellSize = 0.05f;     // the grid the floor is sampled on; finer follows edges closer
    float searchRadius = 5.0f;  // how far off the floor a point may be and still find it
    std::vector<Area> areas;
    std::vector<Door> doors;
    std::vector<Link> links;

    struct Problem {
        std::string pointer;
        std::string message;
    };
    // What can be read is kept; everything else is told in `problems`.
    static NavFloorData FromJson(const nlohmann::json& j, std::vector<Problem>* problems = nullptr);
};

// A navigation mesh built from a walkable floor with Recast, queried with Detour. Queries
// share one Detour query object: use a mesh from one engine's thread only (content is per
// engine, so that is how the loader hands it out).
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null when nothing walkable is left (the reason is in `problems`); other problems (a
    // link that does not reach the floor) are told and the rest is built.
    static std::shared_ptr<NavMesh> Build(const NavFloorData& data,
                                          std::vector<NavFloorData::Problem>* problems = nullptr);

    struct Path {
        std::vector<glm::vec2> corners;  // start (on the floor) to end; empty: no path
        float length = 0;
        // False when the end could not be reached (no doorway joins them): the path then
        // ends at the reachable floor point nearest it.
        bool complete = false;
    };
    // Both ends are first taken to the nearest floor point within searchRadius.
    Path FindPath(glm::vec2 from, glm::vec2 to) const;
    std::optional<glm::vec2> NearestPoint(glm::vec2 p) const;

    const NavFloorData& data() const { return data_; }
    int polygonCount() const;
    std::string name;  // the content name, for messages

private:
    struct Detour;
    NavMesh() = default;
    bool Nearest(glm::vec2 p, unsigned int& ref, float out[3]) const;

    NavFloorData data_;
    std::unique_ptr<Detour> detour_;
};

}  // namespace engine
