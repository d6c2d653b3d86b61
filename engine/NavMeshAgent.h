#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/NavMesh.h"

namespace engine {

// Walks its object over a walkable floor (content/navigation/NAME.json) to a destination,
// around the furniture, at `speed` world units per second of game time, and comes to rest
// `stoppingDistance` short of the destination along the path.
//
// The object's position is its feet on the floor plane (x, y of the view; z is left as it
// is). Motion is the point at distance speed x time along the path, so where the agent is
// after some game time does not depend on how that time was cut into frames; it starts from
// the game time of the call that gave it the path (a call during a frame adds nothing to
// that frame). The agent does not turn its object: the figure picks its look from velocity().
//
// Disabling the agent drops its path, and a disabled agent takes no destination; enabling it
// again leaves it where it stands until it is given one.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;            // authored: world units per second
    float stoppingDistance = 0;    // authored: world units short of the destination
    std::string floor;             // authored: the walkable floor's name (content/navigation/NAME.json)

    template <class C>
    static void Describe(C& c) {
        c.Field("speed", &NavMeshAgent::speed);
        c.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
        c.Field("floor", &NavMeshAgent::floor, AssetKind::Navigation);
        c.Call("Stop", &NavMeshAgent::Stop);
        c.Call("Resume", &NavMeshAgent::Resume);
    }

    // A path from where the object stands to the floor point nearest `target`. False, and
    // nothing changes, when the agent is disabled, has no floor, or neither end is near it.
    // A stopped agent stays stopped with its new path until Resume.
    bool SetDestination(glm::vec3 target);
    // The floor point the agent is going to (the destination as taken onto the floor).
    glm::vec3 destination() const { return destination_; }
    void ResetPath();

    bool isStopped() const { return stopped_; }
    // Holds the agent where it is, keeping its path; Resume walks on from there.
    void Stop();
    void Resume();

    bool hasPath() const { return !corners_.empty(); }
    // False while the path ends short of the destination because no doorway reaches it.
    bool pathComplete() const { return complete_; }
    // Along the path from where the agent is to its end; 0 without a path.
    float remainingDistance() const;
    // Where it is heading now, at speed; zero when stopped, arrived or without a path.
    glm::vec3 velocity() const { return velocity_; }
    const std::vector<glm::vec2>& pathCorners() const { return corners_; }

    // Places the object on the floor point nearest `position` without walking, dropping the
    // path. False (the object stays) when there is no floor near it.
    bool Warp(glm::vec3 position);

    // The floor this agent walks on: named by `floor`, or given by code.
    const NavMesh* navMesh();
    void SetNavMesh(std::shared_ptr<const NavMesh> mesh);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Place(double travelled);

    std::shared_ptr<const NavMesh> mesh_;
    std::string meshName_;  // the `floor` mesh_ was taken for; empty for a mesh given by code
    bool meshGiven_ = false;

    std::vector<glm::vec2> corners_;
    std::vector<double> along_;  // the distance along the path to each corner
    bool complete_ = false;
    double travelled_ = 0;
    std::size_t segment_ = 0;  // the corner the agent last passed
    double lastTime_ = 0;      // game time motion has been counted to
    bool stopped_ = false;
    glm::vec3 destination_{0, 0, 0};
    glm::vec3 velocity_{0, 0, 0};
};

}  // namespace engine
