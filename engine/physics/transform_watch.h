#pragma once
// Notices changes to a transform and its ancestors cheaply: it remembers the local values and
// the parent of every level and compares them at the next look. Nothing is computed in world
// space unless something changed, which keeps hundreds of resting static colliders cheap.
#include <array>
#include <cstddef>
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

    // The counts first, next to the first level: one look often reads a single cache line.
    std::size_t count_ = 0;
    bool valid_ = false;
    std::array<Level, kNear> near_{};
    std::vector<Level> deeper_;
};

}  // namespace eng::physics_detail
