#include "engine/nav/nav_mesh_agent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <DetourPathCorridor.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {
namespace {

constexpr int kMaxPath = 512;
constexpr int kMaxCorners = 8;
// Reach never shrinks below this, however small the agent.
constexpr float kMinReach = 1.0f;
// Moves smaller than this are the float noise of writing and reading a transform.
constexpr float kNoise = 1e-4f;
constexpr float kRestingSlack = 0.1f;  // how far a resting body may sit from the mesh

glm::vec3 Vec(const float* p) { return {p[0], p[1], p[2]}; }
float HorizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

struct NavMeshAgent::Corners {
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int count = 0;
};

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
    corridor_->init(kMaxPath);
}

NavMeshAgent::~NavMeshAgent() = default;

glm::vec3 NavMeshAgent::Foot() const {
    const float up = baseOffset * std::abs(transform().LossyScale().y);
    return transform().Position() - glm::vec3(0.0f, up, 0.0f);
}

void NavMeshAgent::Place(const glm::vec3& foot) {
    const float up = baseOffset * std::abs(transform().LossyScale().y);
    glm::vec3 position = foot + glm::vec3(0.0f, up, 0.0f);
    // The mesh's heights are a few centimetres off the real floor: a body resting on that floor
    // under gravity keeps its own height, or every frame it would be lifted off its floor or
    // pushed into it and its contact with the floor would flicker.
    const Rigidbody* body = Body();
    const glm::vec3 now = transform().Position();
    if (body && body->IsActiveAndEnabled() && !body->isKinematic() && body->useGravity() &&
        std::abs(position.y - now.y) < kRestingSlack) {
        position.y = now.y;
    }
    if (glm::distance(position, now) > kNoise) transform().SetPosition(position);
    written_ = transform().Position();
}

glm::vec3 NavMeshAgent::Reach() const {
    const glm::vec3 s = glm::abs(transform().LossyScale());
    const float across = std::max(2.0f * radius * std::max(s.x, s.z), kMinReach);
    const float up = std::max(height * s.y, kMinReach);
    return {across, up, across};
}

glm::vec3 NavMeshAgent::CorridorPosition() const { return Vec(corridor_->getPos()); }
glm::vec3 NavMeshAgent::CorridorTarget() const { return Vec(corridor_->getTarget()); }

bool NavMeshAgent::isOnNavMesh() const { return on_mesh_ && surface_ && surface_->navMesh(); }

glm::vec3 NavMeshAgent::destination() const {
    if (has_path_) return goal_;
    return on_mesh_ ? CorridorPosition() : Foot();
}

void NavMeshAgent::Forget() {
    has_path_ = false;
    remaining_ = 0.0f;
    current_speed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

bool NavMeshAgent::Locate(const glm::vec3& foot) {
    const NavMeshWorld* world = NavMeshWorld::Find(engine());
    const auto hit = world ? world->Nearest(foot, Reach()) : std::nullopt;
    if (!hit) {
        on_mesh_ = false;
        surface_.Reset();
        tried_ = foot;
        Forget();
        return false;
    }
    surface_.Reset(hit->surface);
    const glm::vec3& p = hit->location.point;
    const float pos[3] = {p.x, p.y, p.z};
    corridor_->reset(hit->location.poly, pos);
    on_mesh_ = true;
    Place(p);
    HoldBody();  // from now on, not at the end of the first frame
    return true;
}

void NavMeshAgent::OnEnable() {
    NavMeshWorld::Of(engine()).Add(*this);
    Forget();
    Locate(Foot());
}

void NavMeshAgent::OnDisable() {
    if (NavMeshWorld* world = NavMeshWorld::Find(engine())) world->Remove(*this);
    on_mesh_ = false;
    surface_.Reset();
    Forget();
}

void NavMeshAgent::MeshChanged() {
    if (!IsActiveAndEnabled()) return;
    const bool hadPath = has_path_;
    if (Locate(Foot()) && hadPath && !Plan()) ResetPath();
}

void NavMeshAgent::Follow() {
    const glm::vec3 foot = Foot();
    if (!isOnNavMesh()) {
        // Off the mesh: look again only once the object has been moved.
        if (glm::distance(foot, tried_) > kNoise || on_mesh_) Locate(foot);
        return;
    }
    if (glm::distance(transform().Position(), written_) <= kNoise) return;
    const glm::vec3 reach = Reach();
    if (HorizontalDistance(foot, CorridorPosition()) > reach.x) {
        // Too far to have walked: a jump to a new place, which may even be another island.
        const bool hadPath = has_path_;
        if (Locate(foot) && hadPath && !Plan()) ResetPath();
        return;
    }
    NavMesh& mesh = *surface_->navMesh();
    const float pos[3] = {foot.x, foot.y, foot.z};
    if (!corridor_->movePosition(pos, &mesh.query(), &mesh.filter())) {
        const bool hadPath = has_path_;
        if (Locate(foot) && hadPath && !Plan()) ResetPath();
        return;
    }
    Place(CorridorPosition());
}

bool NavMeshAgent::Plan() {
    NavMesh& mesh = *surface_->navMesh();
    const auto goal = mesh.Nearest(target_, Reach());
    const dtPolyRef start = corridor_->getFirstPoly();
    if (!goal || mesh.IslandOf(goal->poly) != mesh.IslandOf(start)) return false;
    const glm::vec3 from = CorridorPosition();
    const float startPos[3] = {from.x, from.y, from.z};
    const float endPos[3] = {goal->point.x, goal->point.y, goal->point.z};
    dtPolyRef path[kMaxPath];
    int count = 0;
    if (dtStatusFailed(mesh.query().findPath(start, goal->poly, startPos, endPos, &mesh.filter(),
                                             path, &count, kMaxPath)) ||
        count == 0) {
        return false;
    }
    // A path cut short by the search's limits ends on the way; the agent plans again there.
    float end[3] = {endPos[0], endPos[1], endPos[2]};
    if (path[count - 1] != goal->poly) {
        mesh.query().closestPointOnPoly(path[count - 1], endPos, end, nullptr);
    }
    corridor_->setCorridor(end, path, count);
    goal_ = goal->point;
    goal_poly_ = goal->poly;
    has_path_ = true;
    remaining_ = Remaining();
    return true;
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!IsActiveAndEnabled()) return false;
    Follow();
    if (!isOnNavMesh()) {
        Forget();
        return false;
    }
    // Asked again for the same place (callers often ask every frame): keep going.
    if (has_path_ && glm::distance(target, target_) <= kNoise &&
        corridor_->getLastPoly() == goal_poly_) {
        return true;
    }
    target_ = target;
    if (Plan()) return true;
    ResetPath();
    return false;
}

void NavMeshAgent::ResetPath() {
    has_path_ = false;
    remaining_ = 0.0f;
    current_speed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
    if (isOnNavMesh()) {
        const glm::vec3 p = CorridorPosition();
        const float pos[3] = {p.x, p.y, p.z};
        corridor_->reset(corridor_->getFirstPoly(), pos);
    }
}

bool NavMeshAgent::Warp(glm::vec3 p) {
    if (!IsActiveAndEnabled()) return false;
    const NavMeshWorld* world = NavMeshWorld::Find(engine());
    if (!world || !world->Nearest(p, Reach())) return false;
    const bool hadPath = has_path_;
    current_speed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
    if (Locate(p) && hadPath && !Plan()) ResetPath();
    return true;
}

float NavMeshAgent::Remaining() const {
    Corners ahead;
    return Remaining(ahead);
}

float NavMeshAgent::Remaining(Corners& ahead) const {
    ahead.count = 0;
    NavMesh* mesh = surface_ ? surface_->navMesh() : nullptr;
    if (!mesh) return 0.0f;
    // Detour counts the agent's own position among the corners it hands out, then drops it:
    // asking for one corner would always give none.
    const int n = ahead.count = corridor_->findCorners(
        ahead.verts, ahead.flags, ahead.polys, kMaxCorners, &mesh->query(), &mesh->filter());
    glm::vec3 at = CorridorPosition();
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
        const glm::vec3 corner = Vec(ahead.verts + 3 * i);
        total += glm::distance(at, corner);
        at = corner;
    }
    // Beyond the corners looked at, at least the straight line is left.
    if (n == 0 || !(ahead.flags[n - 1] & DT_STRAIGHTPATH_END))
        total += glm::distance(at, CorridorTarget());
    return total;
}

void NavMeshAgent::Advance(float distance, Corners& ahead) {
    NavMesh& mesh = *surface_->navMesh();
    // Corner by corner, so that the agent never cuts across what lies off the mesh.
    for (int leg = 0; leg < kMaxCorners && distance > 0.0f; ++leg) {
        if (leg > 0) {
            ahead.count = corridor_->findCorners(ahead.verts, ahead.flags, ahead.polys, kMaxCorners,
                                                 &mesh.query(), &mesh.filter());
        }
        const int n = ahead.count;
        const glm::vec3 at = CorridorPosition();
        // Corners within a hair of the agent are dropped by Detour: the target is what is left.
        const bool last = n == 0 || (ahead.flags[0] & DT_STRAIGHTPATH_END);
        const glm::vec3 corner = n == 0 ? CorridorTarget() : Vec(ahead.verts);
        const float d = glm::distance(at, corner);
        const glm::vec3 next = d <= distance ? corner : at + (corner - at) * (distance / d);
        distance -= std::min(d, distance);
        const float pos[3] = {next.x, next.y, next.z};
        corridor_->movePosition(pos, &mesh.query(), &mesh.filter());
        if (last && distance > 0.0f) break;
    }
}

void NavMeshAgent::Walk(float dt) {
    const float stop = std::max(stoppingDistance, 0.0f);
    // The corners found for the path's length are the first leg's of the walk.
    Corners ahead;
    remaining_ = Remaining(ahead);
    const float left = remaining_ - stop;
    if (left <= 0.0f) {
        current_speed_ = 0.0f;
        return;
    }
    // Speed up towards `speed`, and brake so as to come to rest where the path ends.
    const float accel = std::max(acceleration, 0.0f);
    current_speed_ = std::min(
        {std::max(speed, 0.0f), current_speed_ + accel * dt, std::sqrt(2.0f * accel * left)});
    Advance(std::min(current_speed_ * dt, left), ahead);
    remaining_ = Remaining(ahead);
    // At the end of a path cut short: the rest of the way from here.
    if (remaining_ <= stop + kNoise && corridor_->getLastPoly() != goal_poly_ && !Plan()) {
        ResetPath();
    }
}

void NavMeshAgent::Turn(float dt) {
    const glm::vec2 motion(velocity_.x, velocity_.z);
    if (glm::length(motion) < 1e-3f) return;
    const glm::vec3 forward = transform().Forward();
    const float want = std::atan2(motion.x, motion.y);
    float yaw = want;
    if (glm::length(glm::vec2(forward.x, forward.z)) > 1e-4f) {
        const float have = std::atan2(forward.x, forward.z);
        float delta = std::remainder(want - have, 2.0f * std::numbers::pi_v<float>);
        const float most = glm::radians(std::max(angularSpeed, 0.0f)) * dt;
        delta = std::clamp(delta, -most, most);
        yaw = have + delta;
    }
    transform().SetRotation(LookRotation({std::sin(yaw), 0.0f, std::cos(yaw)}));
}

Rigidbody* NavMeshAgent::Body() const {
    if (Rigidbody* body = body_.get()) return body;
    Rigidbody* found = GetComponent<Rigidbody>();
    body_.Reset(found);
    return found;
}

void NavMeshAgent::HoldBody() {
    Rigidbody* body = Body();
    if (!body || !body->IsActiveAndEnabled() || body->isKinematic()) return;
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
}

void NavMeshAgent::Update() {
    const float dt = time().DeltaTime();
    if (!(dt > 0.0f)) return;
    Follow();
    if (!isOnNavMesh()) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const glm::vec3 before = CorridorPosition();
    if (has_path_ && !isStopped) {
        Walk(dt);
    } else {
        current_speed_ = 0.0f;
    }
    if (!isOnNavMesh()) return;
    const glm::vec3 after = CorridorPosition();
    velocity_ = (after - before) / dt;
    Place(after);
    Turn(dt);
    HoldBody();
}

Json NavMeshAgent::Describe() const {
    auto vec = [](const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); };
    Json j = Json::object();
    j["speed"] = speed;
    j["onNavMesh"] = isOnNavMesh();
    j["hasPath"] = has_path_;
    j["isStopped"] = isStopped;
    if (has_path_) {
        j["destination"] = vec(goal_);
        j["remainingDistance"] = remaining_;
    }
    j["velocity"] = vec(velocity_);
    return j;
}

}  // namespace eng
