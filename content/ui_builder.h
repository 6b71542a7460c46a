/*
 * Declares makers that attach one interface element to a parent and return a reference to it, so a
 * tree is built from a canvas downwards.
 */
#pragma once
// Small helpers for building interface trees in scene builders.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {

// Callers fill this by position in braces, so the field order is part of the interface. {{0, 0.5},
// {0, 0.5}, {75, 0}, {112, 112}} pins a 112-unit square to the middle of the parent's left edge,
// 75 units in.
struct Anchor {
    glm::vec2 min{0.5f, 0.5f};
    glm::vec2 max{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
};

eng::GameObject& MakeCanvas(eng::Engine& engine, std::string name, int sortingOrder = 0);
eng::GameObject& MakePanel(eng::GameObject& parent, std::string name, const Anchor& a);
eng::ui::Image& MakeImage(eng::GameObject& parent, std::string name, const Anchor& a,
                          glm::vec4 color = {1, 1, 1, 1});
eng::ui::Text& MakeText(eng::GameObject& parent, std::string name, const Anchor& a,
                        std::string text, float fontSize = 36.0f);
eng::ui::Button& MakeButton(eng::GameObject& parent, std::string name, const Anchor& a,
                            std::string label, glm::vec4 color = {1, 1, 1, 1});
Anchor Stretch();

}  // namespace content
