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

// A rectangle of `size` at `position` from one anchor point of the parent.
inline Anchor At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {anchor, anchor, position, size};
}
// A share of the parent's rectangle: grows and shrinks with it.
inline Anchor Frac(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y1}, {0, 0}, {0, 0}};
}
// A rounded, nine-sliced panel that lets taps through.
eng::ui::Image& Rounded(eng::GameObject& parent, const std::string& name, const Anchor& a,
                        glm::vec4 color);
// A one-line text with an ink outline that shrinks with its box, so it follows the pop-in
// scale of the panel part it sits in.
eng::ui::Text& FittedLabel(eng::GameObject& parent, const std::string& name, const Anchor& a,
                           const std::string& text, float size, glm::vec4 color = {1, 1, 1, 1});
// A big rounded button: a darker rim, a lighter upper half and a label that shrinks with it.
eng::ui::Button& BigButton(eng::GameObject& parent, const std::string& name, const Anchor& a,
                           const std::string& label, glm::vec4 bottom, glm::vec4 top,
                           float fontSize = 56.0f);
// The mark of an offer paid by watching a video: a play sign on a red plate.
void VideoMark(eng::GameObject& parent, const Anchor& a);
// A picture that lets taps through.
eng::ui::Image& Icon(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& sprite, glm::vec4 color = {1, 1, 1, 1});

}  // namespace content
