#include "content/ui_builder.h"

#include "engine/core/engine.h"

namespace content {
namespace {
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

}  // namespace content
