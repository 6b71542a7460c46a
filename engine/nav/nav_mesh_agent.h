#pragma once
// A navigation agent: walks its object over the navigation mesh to a destination.
//
// Every frame (scaled time: nothing happens at time scale 0) it follows its path at up to
// `speed`, speeding up and braking by `acceleration`, turns the object about the vertical to
// face its motion at up to `angularSpeed`, and stops at the destination: `stoppingDistance`
// short of it, or exactly on it when that is 0. It writes its object's world position and,
// while moving, its rotation; it does not steer around other agents.
//
// enabled() is the on/off switch. Switched on, the agent takes its place on the mesh nearest
// to where its object stands, moving the object there, or reports that it is off the mesh and
// stays put. Switched off it does nothing and forgets its path. When the object is moved by
// someone else while the agent is on (a push, a script), the agent carries on from there, kept
// on the mesh; a move farther than its reach counts as a jump to a new place.
//
// Sizes are in the object's own units and follow its world scale: `baseOffset` is the height
// of the object's origin above the mesh (so that its collider stands on the floor at any size),
// `radius` and `height` set how far from the mesh the agent and its destinations may be found.
//
// A moving rigid body on the same object: while the agent is on the mesh it owns the body's
// motion, and clears the body's velocities every frame so that gravity, contacts and earlier
// impulses do not carry it off between frames; the physics step still takes the written
// position (and pushes from other bodies, which the agent then follows). Switch the agent off
// to let the body fly (jumps, knock-backs, slides).
#include <memory>

#include <DetourNavMesh.h>
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class dtPathCorridor;

namespace eng {

class NavMeshSurface;
class NavMeshWorld;
class Rigidbody;

class NavMeshAgent : public Component {
    ENG_COMPONENT(NavMeshAgent)
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;           // units per second
    float angularSpeed = 720.0f;  // degrees per second
    float acceleration = 8.0f;    // units per second squared
    float stoppingDistance = 0.0f;
    float radius = 0.4f;
    float height = 1.3f;
    float baseOffset = 0.0f;
    // Holds the agent where it is; its path is kept.
    bool isStopped = false;

    // Plans a path to the mesh point nearest to `target`. False, and no path, when the agent is
    // off or off the mesh, when no mesh lies near the target, or when the target is on another
    // island.
    bool SetDestination(glm::vec3 target);
    // Where the agent is heading: the goal on the mesh while it has a path, else where it is.
    glm::vec3 destination() const;
    bool hasPath() const { return has_path_; }
    // Along the path; 0 without one.
    float remainingDistance() const { return has_path_ ? remaining_ : 0.0f; }
    bool isOnNavMesh() const;
    // Places the object on the mesh near `p` at once, keeping the destination when it can still
    // be reached from there. False, and nothing moved, when the agent is off or no mesh is near.
    bool Warp(glm::vec3 p);
    void ResetPath();
    glm::vec3 velocity() const { return velocity_; }

    Json Describe() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class NavMeshWorld;

    // The mesh changed under the agent: find its place again and plan anew.
    void MeshChanged();
    // Takes the agent's place on the mesh nearest to `foot`, moving the object there.
    bool Locate(const glm::vec3& foot);
    // Follows what moved the object since the agent last wrote it.
    void Follow();
    bool Plan();
    struct Corners;  // the next corners of the path, as Detour hands them out
    void Walk(float dt);
    // `ahead` holds the corners from where the agent is; on return, from where it got to.
    void Advance(float distance, Corners& ahead);
    // Along the path from where the agent is, noting the corners on the way in `ahead`.
    float Remaining(Corners& ahead) const;
    float Remaining() const;
    // The rigid body on the object, looked up again only once the one found has gone.
    Rigidbody* Body() const;
    void Turn(float dt);
    void HoldBody();
    void Forget();

    glm::vec3 Foot() const;  // the mesh-level point under the object's origin
    void Place(const glm::vec3& foot);
    glm::vec3 Reach() const;  // half-extents of the box where the mesh is looked for
    glm::vec3 CorridorPosition() const;
    glm::vec3 CorridorTarget() const;

    std::unique_ptr<dtPathCorridor> corridor_;
    Ref<NavMeshSurface> surface_;
    mutable Ref<Rigidbody> body_;
    bool on_mesh_ = false;
    bool has_path_ = false;
    glm::vec3 target_{0.0f};  // as asked
    glm::vec3 goal_{0.0f};    // on the mesh
    dtPolyRef goal_poly_ = 0;
    glm::vec3 written_{0.0f};  // the object's position as the agent last left it
    glm::vec3 tried_{0.0f};    // where a search for the mesh last failed
    glm::vec3 velocity_{0.0f};
    float current_speed_ = 0.0f;
    float remaining_ = 0.0f;
};

}  // namespace eng
