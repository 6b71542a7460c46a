/*
 * Builds canvases, panels, pictures, texts and buttons as game objects, each placed by an Anchor.
 * The element helpers go through MakePanel, which adds a child under the given parent and has
 * Place copy the anchor into its RectTransform. The richer helpers then set up what the plain ones
 * return: Rounded and Icon start from MakeImage, FittedLabel from MakeText, and BigButton stacks
 * them on one panel. The returned references point at components owned by the tree, so callers can
 * go on adjusting them.
 */
#include "content/ui_builder.h"

#include "engine/core/engine.h"

namespace content {
namespace {
// With equal min and max anchors, `size` is the rectangle's own size; with spread anchors it is
// added to the span between them, so zero fits the span exactly.
eng::ui::RectTransform& Place(eng::GameObject& o, const Anchor& a) {
    auto& rt = o.AddComponent<eng::ui::RectTransform>();
    rt.anchorMin = a.min;
    rt.anchorMax = a.max;
    rt.anchoredPosition = a.position;
    rt.sizeDelta = a.size;
    return rt;
}
}  // namespace

Anchor Stretch() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; }

eng::GameObject& MakeCanvas(eng::Engine& engine, std::string name, int sortingOrder) {
    auto& o = engine.CreateObject(std::move(name));
    o.SetLayer(5);
    o.AddComponent<eng::ui::Canvas>().sortingOrder = sortingOrder;
    o.AddComponent<eng::ui::RectTransform>();
    o.AddComponent<eng::ui::GraphicRaycaster>();
    return o;
}

eng::GameObject& MakePanel(eng::GameObject& parent, std::string name, const Anchor& a) {
    auto& o = parent.AddChild(std::move(name));
    o.SetLayer(5);
    Place(o, a);
    return o;
}

eng::ui::Image& MakeImage(eng::GameObject& parent, std::string name, const Anchor& a,
                          glm::vec4 color) {
    auto& img = MakePanel(parent, std::move(name), a).AddComponent<eng::ui::Image>();
    img.color = color;
    return img;
}

eng::ui::Text& MakeText(eng::GameObject& parent, std::string name, const Anchor& a,
                        std::string text, float fontSize) {
    auto& t = MakePanel(parent, std::move(name), a).AddComponent<eng::ui::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
}

// The image and the button share one object, and the label is a child stretched over it.
eng::ui::Button& MakeButton(eng::GameObject& parent, std::string name, const Anchor& a,
                            std::string label, glm::vec4 color) {
    auto& o = MakePanel(parent, std::move(name), a);
    o.AddComponent<eng::ui::Image>().color = color;
    auto& button = o.AddComponent<eng::ui::Button>();
    MakeText(o, "Label", Stretch(), std::move(label), 40.0f);
    return button;
}

eng::ui::Image& Rounded(eng::GameObject& parent, const std::string& name, const Anchor& a,
                        glm::vec4 color) {
    auto& img = MakeImage(parent, name, a, color);
    img.sprite = "RoundedRect";
    img.type = eng::ui::ImageType::Sliced;
    // Left on, a decoration laid over a button could take the tap meant for it.
    img.raycastTarget = false;
    return img;
}

eng::ui::Image& Icon(eng::GameObject& parent, const std::string& name, const Anchor& a,
                     const std::string& sprite, glm::vec4 color) {
    auto& img = MakeImage(parent, name, a, color);
    img.sprite = sprite;
    img.raycastTarget = false;
    return img;
}

eng::ui::Text& FittedLabel(eng::GameObject& parent, const std::string& name, const Anchor& a,
                           const std::string& text, float size, glm::vec4 color) {
    constexpr glm::vec4 kInk{20 / 255.0f, 48 / 255.0f, 92 / 255.0f, 1.0f};
    auto& t = MakeText(parent, name, a, text, size);
    t.color = color;
    t.outlineColor = kInk;
    t.outlineWidth = 0.25f;
    t.wordWrapping = false;
    // The font size is fitted between 1 and `size`: a roomy box never enlarges the text beyond
    // what was asked.
    t.enableAutoSizing = true;
    t.fontSizeMin = 1.0f;
    t.fontSizeMax = size;
    return t;
}

eng::ui::Button& BigButton(eng::GameObject& parent, const std::string& name, const Anchor& a,
                           const std::string& label, glm::vec4 bottom, glm::vec4 top,
                           float fontSize) {
    auto& o = MakePanel(parent, name, a);
    auto& face = o.AddComponent<eng::ui::Image>();
    face.sprite = "RoundedRect";
    face.type = eng::ui::ImageType::Sliced;
    // Darkens the colour only; the alpha factor is 1, so a translucent `bottom` stays as
    // translucent.
    face.color = bottom * glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
    auto& button = o.AddComponent<eng::ui::Button>();
    // Siblings draw in order, so face, shine and label must be added in this sequence. The uneven
    // inset makes the rim thicker below: on a button 100 high, 7 at the bottom and 3 at the top.
    Rounded(o, "Face", Frac(0.01f, 0.07f, 0.99f, 0.97f), bottom);
    Rounded(o, "Shine", Frac(0.01f, 0.52f, 0.99f, 0.97f), top);
    // Inset by anchors, so the label shrinks to nothing with its button.
    FittedLabel(o, "Label", Frac(0.04f, 0.1f, 0.96f, 0.9f), label, fontSize);
    return button;
}

void VideoMark(eng::GameObject& parent, const Anchor& a) {
    constexpr glm::vec4 kRed{235 / 255.0f, 70 / 255.0f, 90 / 255.0f, 1.0f};
    auto& plate = Rounded(parent, "VideoMark", a, kRed);
    // On a plate 100 wide the sign spans 20 to 85, a little right of centre.
    Icon(plate.gameObject(), "Play", {{0.2f, 0.15f}, {0.85f, 0.85f}, {0, 0}, {0, 0}}, "Arrow");
}

}  // namespace content
