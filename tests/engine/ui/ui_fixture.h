/*
 * Gives UI tests an engine whose screen matches the canvas, with helpers that place elements and
 * feed touches. SetUp clears process-wide state before it builds the canvas, so a derived fixture
 * calls it first and then adds its own objects. Each injected touch is followed by one engine
 * step, so a test can check the result as soon as the helper returns.
 */
#pragma once
// A canvas at the reference size (one canvas unit is one pixel) with its event system.
#include <gtest/gtest.h>

#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        engine.screen().SetResolution(828, 1792);
        events = &eng::ui::EventSystem::Of(engine);
        canvas = &engine.CreateObject("Canvas");
        canvas->AddComponent<eng::ui::Canvas>();
        canvas->AddComponent<eng::ui::RectTransform>();
        canvas->AddComponent<eng::ui::GraphicRaycaster>();
    }
    // An element with its bottom-left corner at `pos` (canvas units from the bottom-left).
    eng::GameObject& Element(eng::GameObject& parent, const char* name, glm::vec2 pos,
                             glm::vec2 size, bool graphic = true) {
        auto& o = parent.AddChild(name);
        auto& rt = o.AddComponent<eng::ui::RectTransform>();
        // With anchors and pivot all at zero, anchoredPosition is the bottom-left corner: `pos`
        // {300, 300} with `size` {200, 100} covers 300 to 500 across and 300 to 400 up.
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        if (graphic) o.AddComponent<eng::ui::Image>();
        return o;
    }
    void Touch(eng::TouchPhase phase, glm::vec2 at, int finger = 0) {
        engine.input().InjectTouch(finger, phase, at);
        engine.Step(0.02f);
    }
    void Tap(glm::vec2 at) {
        Touch(eng::TouchPhase::Began, at);
        Touch(eng::TouchPhase::Ended, at);
    }

    eng::Engine engine;
    eng::ui::EventSystem* events = nullptr;
    eng::GameObject* canvas = nullptr;
};
