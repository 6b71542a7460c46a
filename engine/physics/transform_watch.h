#pragma once
// Notices changes to a transform and its ancestors cheaply: the transform's change stamp says
// whether anything in the chain changed at all, which keeps hundreds of resting static
// colliders to one read each; only then are the local values and the parent of every level
// compared with the last look, to tell what changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
class Transform;
}

namespace eng::physics_detail {

class TransformWatch {
public:
    enum : unsigned { kMoved = 1u, kScaled = 2u, kReparented = 4u, kAll = 7u };

    // Compares `t` and its ancestors below `stop` (the whole chain when null) with the last
    // look and remembers them. Only pointers read from the live hierarchy are followed, never a
    // remembered one. Reaching the root without meeting a given `stop` reads as kReparented.
    unsigned Check(const Transform& t, const Transform* stop);
    void Reset() {
        count_ = 0;
        deeper_.clear();
        valid_ = false;
    }
    // Whether a Check with the same `stop` would compare anything: false while nothing in the
    // chain changed since the last look.
    bool MayHaveChanged(const Transform& t, const Transform* stop) const;

private:
    struct Level {
        const Transform* self;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    // Most chains are short: they stay inside the watch, next to the record that owns it.
    static constexpr std::size_t kNear = 3;
    Level& At(std::size_t i) { return i < kNear ? near_[i] : deeper_[i - kNear]; }
    void Append(const Level& level);

    // What the quick look reads comes first: it shares a cache line with the record's key.
    bool valid_ = false;
    bool reparented_ = false;          // the last look did not meet its stop
    std::uint64_t stamp_ = 0;          // the transform's change stamp at the last look
    const Transform* stop_ = nullptr;  // the last look's stop
    std::size_t count_ = 0;
    std::array<Level, kNear> near_{};
    std::vector<Level> deeper_;
};

}  // namespace eng::physics_detail
