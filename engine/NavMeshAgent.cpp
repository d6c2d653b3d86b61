/*
 * Turns a floor path into motion measured as one distance from its start. SetDestination stores
 * the corners with the running distance to each, Update adds speed times elapsed game time to the
 * distance travelled, and Place converts that distance into a position and velocity. Corners and
 * distances are filled and cleared together, so an index into one fits the other. While walking, x
 * and y come from the path alone, so a move made elsewhere is overwritten at the next step.
 */
#include "engine/NavMeshAgent.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneFile.h"

namespace engine {

const NavMesh* NavMeshAgent::navMesh() {
    // A mesh given by code wins over `floor`. Otherwise the name is looked up only when it
    // changes, so a null result is kept until then.
    if (meshGiven_ || !HasOwner()) return mesh_.get();
    if (floor != meshName_) {
        meshName_ = floor;
        mesh_ = floor.empty() ? nullptr : SceneContent::Of(engine()).NavFloor(floor);
    }
    return mesh_.get();
}

void NavMeshAgent::SetNavMesh(std::shared_ptr<const NavMesh> mesh) {
    mesh_ = std::move(mesh);
    meshGiven_ = mesh_ != nullptr;
    // With the name cleared, passing null makes the next navMesh() load `floor` again.
    meshName_.clear();
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!HasOwner() || !isActiveAndEnabled()) return false;
    const NavMesh* mesh = navMesh();
    if (!mesh) return false;
    const glm::vec3 at = transform().position();
    NavMesh::Path path = mesh->FindPath({at.x, at.y}, {target.x, target.y});
    if (path.corners.empty()) return false;
    const auto goal = mesh->NearestPoint({target.x, target.y});
    destination_ = glm::vec3(goal ? *goal : path.corners.back(), target.z);

    // Off the floor (placed by hand), it first steps onto it.
    if (glm::distance(path.corners.front(), glm::vec2(at)) > 1e-4f) path.corners.insert(path.corners.begin(), {at.x, at.y});
    corners_ = std::move(path.corners);
    // Corners (0,0), (3,4), (3,10) give distances 0, 5, 11.
    along_.assign(corners_.size(), 0);
    for (std::size_t i = 1; i < corners_.size(); ++i)
        along_[i] = along_[i - 1] + static_cast<double>(glm::distance(corners_[i - 1], corners_[i]));
    complete_ = path.complete;
    travelled_ = 0;
    segment_ = 0;
    lastTime_ = engine().time.time;
    velocity_ = glm::vec3(0);
    return true;
}

void NavMeshAgent::ResetPath() {
    corners_.clear();
    along_.clear();
    complete_ = false;
    travelled_ = 0;
    segment_ = 0;
    velocity_ = glm::vec3(0);
}

void NavMeshAgent::Stop() {
    stopped_ = true;
    velocity_ = glm::vec3(0);
}

// An agent that was not stopped keeps its clock, or the time since its last Update would be lost.
void NavMeshAgent::Resume() {
    if (stopped_ && HasOwner()) lastTime_ = engine().time.time;  // the pause is not walked off
    stopped_ = false;
}

float NavMeshAgent::remainingDistance() const {
    // Counts to the path's end, so an agent at rest with stoppingDistance 2 still reports about 2.
    if (corners_.empty()) return 0;
    return static_cast<float>(std::max(0.0, along_.back() - travelled_));
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    const NavMesh* mesh = navMesh();
    if (!mesh || !HasOwner()) return false;
    const auto p = mesh->NearestPoint({position.x, position.y});
    if (!p) return false;
    ResetPath();
    transform().SetPosition({p->x, p->y, position.z});
    return true;
}

void NavMeshAgent::OnEnable() { lastTime_ = engine().time.time; }

void NavMeshAgent::OnDisable() { ResetPath(); }

void NavMeshAgent::Update() {
    const double now = engine().time.time;
    const double dt = std::max(0.0, now - lastTime_);
    // Moved on before the early returns, so time spent idle or held is never walked later.
    lastTime_ = now;
    if (corners_.empty() || stopped_) {
        velocity_ = glm::vec3(0);
        return;
    }
    const double rest = std::max(0.0, along_.back() - static_cast<double>(std::max(0.0f, stoppingDistance)));
    // Also catches a one-corner path, whose length is 0; Place needs two corners.
    if (travelled_ >= rest) {
        velocity_ = glm::vec3(0);
        return;
    }
    // On a path of 10 with stoppingDistance 2, at 7 with speed 3.5 and dt 0.5, 8.75 is cut to 8.
    Place(std::min(rest, travelled_ + static_cast<double>(std::max(0.0f, speed)) * dt));
}

// The segment only moves forward, so `travelled` must not shrink within a path.
void NavMeshAgent::Place(double travelled) {
    travelled_ = travelled;
    while (segment_ + 1 < along_.size() - 1 && along_[segment_ + 1] <= travelled_) ++segment_;
    const glm::vec2 a = corners_[segment_], b = corners_[segment_ + 1];
    const double length = along_[segment_ + 1] - along_[segment_];
    // A zero-length segment counts as finished, avoiding a division by zero.
    const double t = length > 0 ? std::clamp((travelled_ - along_[segment_]) / length, 0.0, 1.0) : 1.0;
    const glm::vec2 p = a + (b - a) * static_cast<float>(t);
    const float z = transform().position().z;
    transform().SetPosition({p.x, p.y, z});
    const double rest = along_.back() - static_cast<double>(std::max(0.0f, stoppingDistance));
    velocity_ = (travelled_ < rest && length > 0) ? glm::vec3(glm::normalize(b - a) * speed, 0) : glm::vec3(0);
}

}  // namespace engine
