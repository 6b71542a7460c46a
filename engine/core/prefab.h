#pragma once
// A template object tree. Prefabs are functions that build the tree under a fresh root, so
// every instance is built the same way, references inside the tree included.
#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
    glm::vec3 position{0.0f};  // where an instance lands by default
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace eng
